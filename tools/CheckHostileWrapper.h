#pragma once

// The hostile-host cases that talk to the plug-in's format wrapper directly, past the
// framework's host (which would slice long blocks and check states itself): raw VST3
// IAudioProcessor::process and setupProcessing, raw 2.x processReplacing and dispatcher calls,
// and states given straight to the VST3 component's setState.

#include "CheckHost.h"

#include <functional>

namespace CheckHost
{
/** Runs the wrapper cases that wanted names. cleanState is the plug-in's own default state
    as applied by the hostile command, freshOutput a fresh instance's output of the command's
    comparison signal. */
void runHostileWrapperCases (Report& report,
                             Host& host,
                             const juce::File& plugin,
                             const juce::MemoryBlock& cleanState,
                             const juce::AudioBuffer<float>& freshOutput,
                             const std::function<bool (const juce::String&)>& wanted);
} // namespace CheckHost
