#include "ParameterManager.h"

#include <atomic>
#include <cmath>
#include <functional>

namespace
{
/** The parameter the manager registers: the framework's tree parameter (same range, default,
    number of steps, flags and text functions) with the host's value checked first. A value that
    is not a finite number leaves the parameter as it was, and one outside 0..1 is limited to
    it. (The framework's own tree parameter, which cannot be derived from, stores a NaN from a
    host as its value, asserting in debug builds, and turns an infinity into an end of the
    range.) The same holds for the value a host asks a text for.

    The framework's tree is told about each change through the parameter's listeners, that is
    by setValueNotifyingHost, which the format clients, the tree itself and the manager use. */
class HostValueParameter final : public juce::RangedAudioParameter
{
public:
    using ToText = std::function<juce::String (float, int)>;
    using FromText = std::function<float (const juce::String&)>;

    HostValueParameter (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        juce::NormalisableRange<float> valueRange,
                        float defaultValue,
                        const juce::String& label,
                        ToText toText,
                        FromText fromText)
        : RangedAudioParameter (parameterID,
                                parameterName,
                                juce::AudioProcessorParameterWithIDAttributes().withLabel (label)),
          range (std::move (valueRange)), unsnappedDefault (range.convertTo0to1 (defaultValue)),
          value (defaultValue), valueToText (std::move (toText)), textToValue (std::move (fromText))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override { return convertTo0to1 (value.load()); }

    void setValue (float newValue) override
    {
        if (std::isfinite (newValue))
            value = convertFrom0to1 (juce::jlimit (0.0f, 1.0f, newValue));
    }

    // As the framework's tree parameter: the default as given, not snapped to the interval.
    float getDefaultValue() const override { return unsnappedDefault; }

    juce::String getText (float normalisedValue, int maximumLength) const override
    {
        const auto proportion = std::isfinite (normalisedValue)
                                    ? juce::jlimit (0.0f, 1.0f, normalisedValue)
                                    : getValue();
        return valueToText (convertFrom0to1 (proportion), maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        return convertTo0to1 (textToValue (text));
    }

private:
    const juce::NormalisableRange<float> range;
    const float unsnappedDefault;
    std::atomic<float> value; // in real units, limited to the range and snapped
    const ToText valueToText;
    const FromText textToValue;
};
} // namespace

//==============================================================================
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

    treeState.createAndAddParameter (
        std::make_unique<HostValueParameter> (juce::ParameterID{spec.paramID},
                                              spec.name,
                                              spec.range,
                                              spec.defaultValue,
                                              spec.label,
                                              std::move (format),
                                              std::move (parse)));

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
