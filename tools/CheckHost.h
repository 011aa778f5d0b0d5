#pragma once

// Shared pieces of the check host's commands: the report of passed and failed checks, and
// loading a built plug-in (VST3 bundle or VST2 binary) through the framework's hosting.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace CheckHost
{
/** Counts failed checks and prints each one; passing checks print one line only with
    verbose output. */
class Report
{
public:
    bool check (bool condition, const juce::String& what);
    void note (const juce::String& text);

    template <typename A, typename B>
    bool expectEqual (const A& actual, const B& expected, const juce::String& what)
    {
        return check (actual == expected,
                      what + ": got \"" + juce::String (actual) + "\", expected \""
                          + juce::String (expected) + "\"");
    }

    int getFailures() const { return failures; }
    /** 0 when every check passed, 1 otherwise (the process's exit code). */
    int finish (const juce::String& commandName) const;

private:
    int failures = 0;
    int passes = 0;
};

enum class Format
{
    vst3,
    vst2
};

/** VST3 for a ".vst3" bundle or file, VST2 otherwise. */
Format formatOf (const juce::File& plugin);
juce::String formatName (Format format);

/** Owns the hosting formats; one per command. */
struct Host
{
    Host();

    /** Loads the plug-in's first (only) type and creates an instance, prepared for nothing yet. */
    std::unique_ptr<juce::AudioPluginInstance>
    load (const juce::File& plugin, double sampleRate, int blockSize, juce::String& error);

    /** The plug-in's description as a host's scan sees it. */
    bool describe (const juce::File& plugin, juce::PluginDescription& result, juce::String& error);

    juce::AudioPluginFormatManager formats;
};

/** A stereo or mono layout with one input and one output bus. */
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in,
                                              const juce::AudioChannelSet& out);

/** True when every sample of the buffer is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** Makes the heap calls inside the plug-in's module countable (AllocationCounter.h); keeps
    the module open in keepOpen while counting. False when they cannot be counted. */
bool watchAllocations (const juce::File& plugin, juce::DynamicLibrary& keepOpen);

/** The plug-in's own state as it saved it: the XML inside the state blob, read from the VST2
    bank the framework's VST2 host saves or from the VST3 component's state. Null when the
    state is not of that form or its XML does not read. */
std::unique_ptr<juce::XmlElement> readPluginStateXml (juce::AudioPluginInstance& instance,
                                                      Format format);

/** The command line after the command name. */
using Arguments = juce::StringArray;

int runIdentity (const Arguments& args);
int runBuses (const Arguments& args);
int runParameters (const Arguments& args);
int runAudio (const Arguments& args);
int runState (const Arguments& args);
int runStress (const Arguments& args);
int runRender (const Arguments& args);
int runHostile (const Arguments& args);
} // namespace CheckHost
