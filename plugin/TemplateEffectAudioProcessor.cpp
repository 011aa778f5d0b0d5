#include "TemplateEffectAudioProcessor.h"

#include "StateText.h"
#include "TemplateEffectAudioProcessorEditor.h"

#include <cmath>
#include <cstring>

namespace
{
void fillLinearSpec (ParameterSpec& spec,
                     const char* id,
                     const char* name,
                     const char* label,
                     float end,
                     float defaultValue)
{
    spec.paramID = id;
    spec.name = name;
    spec.label = label;
    spec.range = juce::NormalisableRange<float> (0.0f, end, 1.0f, 1.0f);
    spec.defaultValue = defaultValue;
}

/** Prepares a restored tree for the framework, which takes a parameter's value from every child
    of the root (of whatever type) whose "id" is the parameter's: such a "value" that is not a
    finite number is removed (the parameter takes its default), and one outside the parameter's
    range is set to the nearest end (the framework's range conversion expects values inside
    it). Other children stay as they are. */
void sanitiseRestoredValues (juce::ValueTree& tree, ParameterManager& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : tree)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        const auto id = child.getProperty (idProperty).toString();

        if (parameters.treeState.getParameter (id) == nullptr)
            continue;

        const auto range = parameters.getParameterRange (id);
        const auto& stored = child.getProperty (valueProperty);
        const auto value =
            stored.isString() ? stored.toString().getDoubleValue() : static_cast<double> (stored);

        if (! std::isfinite (value))
            child.removeProperty (valueProperty, nullptr);
        else if (value < static_cast<double> (range.start))
            child.setProperty (valueProperty, range.start, nullptr);
        else if (value > static_cast<double> (range.end))
            child.setProperty (valueProperty, range.end, nullptr);
    }
}
} // namespace

//==============================================================================
TemplateEffectAudioProcessor::TemplateEffectAudioProcessor()
    : parameters (*this, this), stateType ("Wyvern_1")
{
    const juce::NormalisableRange<float> frequencyRange (
        20.0f, 20000.0f, logConvertFrom0To1, logConvertTo0To1);

    fillLinearSpec (powerSpec, "powerId", "Power", "", 1.0f, 1.0f);
    powerSpec.valueToText = onOffToText;
    powerSpec.textToValue = textToOnOff;

    fillLinearSpec (mixSpec, "mixId", "Mix", "%", 100.0f, 75.0f);
    fillLinearSpec (speedSpec, "speedId", "Speed", "%", 100.0f, 50.0f);
    fillLinearSpec (depthSpec, "depthId", "Depth", "%", 100.0f, 50.0f);

    freqLoSpec.paramID = "freqLoId";
    freqLoSpec.name = "Low frequency";
    freqLoSpec.label = "hz";
    freqLoSpec.range = frequencyRange;
    freqLoSpec.defaultValue = 80.0f;
    freqLoSpec.valueToText = frequencyToText;
    freqLoSpec.textToValue = textToFrequency;

    freqHiSpec.paramID = "freqHiId";
    freqHiSpec.name = "Hi frequency";
    freqHiSpec.label = "hz";
    freqHiSpec.range = frequencyRange;
    freqHiSpec.defaultValue = 5000.0f;
    freqHiSpec.valueToText = frequencyToText;
    freqHiSpec.textToValue = textToFrequency;

    fillLinearSpec (freqModeSpec, "freqModeId", "Mode frequency", "", 1.0f, 0.0f);
    fillLinearSpec (driveSpec, "driveId", "Drive", "%", 100.0f, 25.0f);

    fillLinearSpec (muteSourceSpec, "muteSourceId", "Mute source", "", 1.0f, 0.0f);
    muteSourceSpec.valueToText = onOffToText;
    muteSourceSpec.textToValue = textToOnOff;

    // Registration order is the hosts' parameter order and the order of preset files.
    const ParameterSpec* const registrationOrder[] = {&powerSpec,
                                                      &mixSpec,
                                                      &speedSpec,
                                                      &depthSpec,
                                                      &freqLoSpec,
                                                      &freqHiSpec,
                                                      &freqModeSpec,
                                                      &driveSpec,
                                                      &muteSourceSpec};

    for (const auto* spec : registrationOrder)
        parameters.addParameter (*spec);

    // The tree gets its "PARAM" children in registration order here: left to itself, the
    // framework would add them in the order of its ID lookup table (alphabetical), and the
    // saved state lists them in the tree's order.
    juce::ValueTree tree{juce::Identifier (stateType)};

    for (const auto* spec : registrationOrder)
    {
        juce::ValueTree child{"PARAM"};
        child.setProperty ("id", spec->paramID, nullptr);
        child.setProperty ("value", parameters.getValue (spec->paramID), nullptr);
        tree.appendChild (child, nullptr);
    }

    parameters.treeState.state = tree;
}

TemplateEffectAudioProcessor::~TemplateEffectAudioProcessor() = default;

//==============================================================================
const juce::String TemplateEffectAudioProcessor::getName() const
{
    return "Orvanta Dravel";
}

void TemplateEffectAudioProcessor::prepareToPlay (double sampleRate, int)
{
    parameters.processPendingChanges();
    effect.prepare (sampleRate);
}

void TemplateEffectAudioProcessor::releaseResources() {}

void TemplateEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                                 juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    parameters.processPendingChanges();
    effect.processBuffer (buffer);
}

double TemplateEffectAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool TemplateEffectAudioProcessor::acceptsMidi() const
{
    return false;
}
bool TemplateEffectAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* TemplateEffectAudioProcessor::createEditor()
{
    return new TemplateEffectAudioProcessorEditor (*this);
}

bool TemplateEffectAudioProcessor::hasEditor() const
{
    return true;
}

int TemplateEffectAudioProcessor::getNumPrograms()
{
    return 1;
}
int TemplateEffectAudioProcessor::getCurrentProgram()
{
    return 0;
}
void TemplateEffectAudioProcessor::setCurrentProgram (int) {}
const juce::String TemplateEffectAudioProcessor::getProgramName (int)
{
    return {};
}
void TemplateEffectAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void TemplateEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState first writes the parameters' current values into the tree; the live tree
    // is only refreshed by a message-thread timer.
    const auto text = StateText::toXmlText (parameters.treeState.copyState());

    if (text.isEmpty())
        return;

    const auto numBytes = text.getNumBytesAsUTF8();

    destData.setSize (8 + numBytes + 1, true);
    auto* bytes = static_cast<char*> (destData.getData());

    const auto writeLittleEndian = [] (char* dest, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            dest[i] = static_cast<char> ((value >> (8 * i)) & 0xffu);
    };

    writeLittleEndian (bytes, StateText::blobMagic);
    writeLittleEndian (bytes + 4, static_cast<juce::uint32> (numBytes));
    std::memcpy (bytes + 8, text.toRawUTF8(), numBytes);
    bytes[8 + numBytes] = 0;
}

void TemplateEffectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob from a host is untrusted: it is read within fixed bounds (either form, as written
    // above or with an XML declaration), and any blob that is refused leaves the state as it was.
    // Nothing thrown while reading it (an allocation that fails, above all) may reach the host,
    // which would end the process: such a blob is refused too.
    try
    {
        auto tree = readRestoredState (data, sizeInBytes);

        if (! tree.isValid())
            return;

        const auto previous = parameters.treeState.copyState();

        try
        {
            parameters.treeState.replaceState (tree);
        }
        catch (...)
        {
            // Taking the new tree failed part way: every parameter goes back to where it was.
            parameters.treeState.replaceState (previous);
        }
    }
    catch (...)
    {
    }
}

juce::ValueTree TemplateEffectAudioProcessor::readRestoredState (const void* data, int sizeInBytes)
{
    const auto xml = StateText::parseBlob (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return {};

    sanitiseRestoredValues (tree, parameters);

    // The tree is kept and saved again: take it only when that save would be read back.
    if (! StateText::readsBack (tree))
        return {};

    return tree;
}

//==============================================================================
double TemplateEffectAudioProcessor::effectValue (const ParameterSpec& spec)
{
    const auto value = parameters.getValue (spec.paramID);

    // At its default position a parameter gives the registered default exactly: the value the
    // framework keeps went through the normalised form and back in single precision (5000 Hz
    // comes back as 4999.9976 on the logarithmic range).
    if (auto* parameter = parameters.treeState.getParameter (spec.paramID))
        if (value == parameter->convertFrom0to1 (parameter->getDefaultValue()))
            return static_cast<double> (spec.defaultValue);

    // Whatever the parameter holds, the effect is given a finite value inside the range.
    if (! std::isfinite (value))
        return static_cast<double> (spec.defaultValue);

    return static_cast<double> (juce::jlimit (spec.range.start, spec.range.end, value));
}

void TemplateEffectAudioProcessor::parameterUpdated (juce::String parameterID)
{
    if (parameterID == powerSpec.paramID)
        effect.setEnabled (effectValue (powerSpec) >= 0.5);
    else if (parameterID == mixSpec.paramID)
        effect.setMix (effectValue (mixSpec));
    else if (parameterID == speedSpec.paramID)
        effect.setSpeed (effectValue (speedSpec));
    else if (parameterID == depthSpec.paramID)
        effect.setDepth (effectValue (depthSpec));
    else if (parameterID == freqLoSpec.paramID)
        effect.setHpfFrequency (effectValue (freqLoSpec));
    else if (parameterID == freqHiSpec.paramID)
        effect.setLpfFrequency (effectValue (freqHiSpec));
    else if (parameterID == driveSpec.paramID)
        effect.setDrive (effectValue (driveSpec));
    else if (parameterID == muteSourceSpec.paramID)
        effect.setMuteSource (effectValue (muteSourceSpec) >= 0.5);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TemplateEffectAudioProcessor();
}
