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

/** The raw interfaces behind a created instance, null for the other format: the VST3
    component (a Steinberg::Vst::IComponent) and the VST2 effect record (an AEffect). Untyped,
    since the two formats' headers cannot meet in one source file. */
void* getRawVst3Component (juce::AudioPluginInstance& instance);
void* getRawVst2Effect (juce::AudioPluginInstance& instance);
} // namespace CheckHost

namespace Steinberg::Vst
{
class IEditController;
} // namespace Steinberg::Vst

namespace CheckHost
{
/** The VST3 component's own state (IComponent::getState) of a created VST3 instance. */
bool getVst3ComponentState (juce::AudioPluginInstance& instance, juce::MemoryBlock& state);

/** Gives a created VST3 instance's component a state, as a host restoring a session does
    (IComponent::setState). False when the component refuses it. */
bool setVst3ComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

/** An edit controller of a created VST3 instance, made from the module's own factory and
    connected to the instance's component, as a host holds one to set values from its own
    threads (automation, a control surface) while the audio thread runs. The framework's
    host would queue such values to the audio thread; through this controller they reach the
    plug-in from the calling thread. Parameters are numbered in the controller's order. */
class Vst3EditController
{
public:
    Vst3EditController (juce::AudioPluginInstance& instance, const juce::File& bundle);
    ~Vst3EditController();

    bool isValid() const;
    const juce::String& getError() const { return error; }

    int getNumParameters() const;
    bool setNormalized (int index, double value);
    double getNormalized (int index) const;
    /** The controller's own interface, for calls the framework's host never makes; null when
        the controller is not valid. */
    Steinberg::Vst::IEditController* getInterface() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (Vst3EditController)
};
} // namespace CheckHost

namespace CheckHost
{
/** Asks a VST2 instance's dispatcher directly whether it takes a speaker arrangement (mono,
    stereo or 5.1 on each side); the framework's VST2 host only compares channel counts. */
bool vst2AcceptsArrangement (juce::AudioPluginInstance& instance,
                             const juce::AudioChannelSet& in,
                             const juce::AudioChannelSet& out);
} // namespace CheckHost
