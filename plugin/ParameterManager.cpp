#include "ParameterManager.h"

#include <cmath>

ParameterManager::ParameterManager (juce::AudioProcessor& processor,
                                    CallbackListener* listenerToUse)
    : treeState (processor, nullptr), listener (listenerToUse)
{
    jassert (listener != nullptr);
}

ParameterManager::~ParameterManager() = default;

//==============================================================================
void ParameterManager::addParameter (ParameterSpec spec)
{
    if (! spec.valueToText)
        spec.valueToText = defaultValueToText;

    if (! spec.textToValue)
        spec.textToValue = defaultTextToValue;

    // A host's text entry must not hand the range a value outside it (the framework's range
    // asserts on that) nor a non-finite one: limit the parsed value to the range here.
    const auto start = spec.range.start;
    const auto end = spec.range.end;
    auto parse = [textToValue = spec.textToValue, start, end] (const juce::String& text)
    {
        const auto value = textToValue (text);
        return std::isnan (value) ? start : juce::jlimit (start, end, value);
    };

    auto format = [valueToText = spec.valueToText] (float value, int /*maximumLength*/)
    { return valueToText (value); };

    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    treeState.createAndAddParameter (
        std::make_unique<Parameter> (juce::ParameterID{spec.paramID},
                                     spec.name,
                                     spec.range,
                                     spec.defaultValue,
                                     Attributes()
                                         .withLabel (spec.label)
                                         .withStringFromValueFunction (std::move (format))
                                         .withValueFromStringFunction (std::move (parse))));

    treeState.addParameterListener (spec.paramID, this);

    // Constructor time: no other thread can reach the list yet.
    pendingIDs.add (spec.paramID);
}

void ParameterManager::parameterChanged (const juce::String& parameterID, float)
{
    const juce::ScopedLock lock (pendingLock);

    if (! pendingIDs.contains (parameterID))
        pendingIDs.add (parameterID);
}

void ParameterManager::processPendingChanges()
{
    const juce::ScopedTryLock lock (pendingLock);

    if (! lock.isLocked())
        return;

    const auto count = pendingIDs.size();

    for (int i = 0; i < count; ++i)
        listener->parameterUpdated (pendingIDs[i]);

    // Keep the storage: the next append may come from host automation on the audio thread.
    // The list never holds more than one entry per registered parameter, all appended in the
    // constructor first, so it never has to grow again.
    pendingIDs.clearQuick();
}

//==============================================================================
float ParameterManager::getValue (juce::String parameterID)
{
    if (auto* value = treeState.getRawParameterValue (parameterID))
        return value->load();

    return 0.0f;
}

float ParameterManager::getNormalisedValue (juce::String parameterID)
{
    if (treeState.getParameter (parameterID) == nullptr)
        return 0.0f;

    return getParameterRange (parameterID).convertTo0to1 (getValue (parameterID));
}

void ParameterManager::setValue (juce::String parameterID, float value)
{
    auto* parameter = treeState.getParameter (parameterID);

    if (parameter == nullptr || ! std::isfinite (value))
        return;

    // Limit in real units first: the range's conversion asserts on values outside it.
    const auto range = getParameterRange (parameterID);
    const auto normalised = range.convertTo0to1 (juce::jlimit (range.start, range.end, value));
    parameter->setValueNotifyingHost (normalised);
}

float ParameterManager::getMinimum (juce::String parameterID)
{
    return getParameterRange (parameterID).start;
}

float ParameterManager::getMaximum (juce::String parameterID)
{
    return getParameterRange (parameterID).end;
}

float ParameterManager::getInterval (juce::String parameterID)
{
    return getParameterRange (parameterID).interval;
}

float ParameterManager::getRangeLength (juce::String parameterID)
{
    return getParameterRange (parameterID).getRange().getLength();
}

juce::String ParameterManager::getLabel (juce::String parameterID)
{
    if (auto* parameter = treeState.getParameter (parameterID))
        return parameter->getLabel();

    return {};
}

float ParameterManager::getDefaultValue (juce::String parameterID)
{
    if (auto* parameter = treeState.getParameter (parameterID))
        return getParameterRange (parameterID).convertFrom0to1 (parameter->getDefaultValue());

    return 0.0f;
}

juce::NormalisableRange<float> ParameterManager::getParameterRange (juce::String parameterID)
{
    return treeState.getParameterRange (parameterID);
}
