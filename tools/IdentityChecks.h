#pragma once

// What a host reads of the plug-in before and right after creating it, per format.

#include "CheckHost.h"

namespace CheckHost
{
/** The VST3 factory and its two classes, read straight from the module. */
void checkVst3Factory (Report& report,
                       const juce::File& bundle,
                       const juce::String& website,
                       const juce::String& email);

/** The VST2 effect record and the dispatcher's answers, read from a created instance. */
void checkVst2Effect (Report& report, juce::AudioPluginInstance& instance);
} // namespace CheckHost

namespace CheckHost
{
/** The VST3 component's own state (IComponent::getState) of a created VST3 instance. */
bool getVst3ComponentState (juce::AudioPluginInstance& instance, juce::MemoryBlock& state);
} // namespace CheckHost

namespace CheckHost
{
/** Asks a VST2 instance's dispatcher directly whether it takes a speaker arrangement (mono,
    stereo or 5.1 on each side); the framework's VST2 host only compares channel counts. */
bool vst2AcceptsArrangement (juce::AudioPluginInstance& instance,
                             const juce::AudioChannelSet& in,
                             const juce::AudioChannelSet& out);
} // namespace CheckHost
