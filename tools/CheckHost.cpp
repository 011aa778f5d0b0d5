#include "AllocationCounter.h"
#include "CheckHost.h"
#include "IdentityChecks.h"
#include "PluginModule.h"

#include <cmath>
#include <iostream>

namespace CheckHost
{
bool Report::check (bool condition, const juce::String& what)
{
    if (condition)
    {
        // Passes are counted silently; the result is handed back so that callers can stop when
        // later steps depend on this check.
        ++passes;
        return true;
    }

    ++failures;
    std::cout << "FAIL: " << what << std::endl;
    return false;
}

void Report::note (const juce::String& text)
{
    std::cout << "note: " << text << std::endl;
}

int Report::finish (const juce::String& commandName) const
{
    std::cout << commandName << ": " << passes << " checks passed, " << failures << " failed"
              << std::endl;
    // Five passes and one failure give 1; a report with no checks at all gives 0.
    return failures == 0 ? 0 : 1;
}

//==============================================================================
Format formatOf (const juce::File& plugin)
{
    return plugin.hasFileExtension ("vst3") ? Format::vst3 : Format::vst2;
}

juce::String formatName (Format format)
{
    // These strings must equal what JUCE's format classes return from getName(), because
    // describe() matches on them.
    return format == Format::vst3 ? "VST3" : "VST";
}

Host::Host()
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());
}

bool Host::describe (const juce::File& plugin, juce::PluginDescription& result, juce::String& error)
{
    const auto name = formatName (formatOf (plugin));

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != name)
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
#if JUCE_WINDOWS
        // JUCE 7.0.5 hosts a Windows VST3 plug-in from the DLL inside the bundle, not the bundle.
        const auto file = name == "VST3" ? PluginModule::getVst3Binary (plugin) : plugin;
        format->findAllTypesForFile (found, file.getFullPathName());
#else
        format->findAllTypesForFile (found, plugin.getFullPathName());
#endif

        if (found.isEmpty())
        {
            error = "no " + name + " plug-in found in " + plugin.getFullPathName();
            return false;
        }

        // Copied out because the array deletes its descriptions on return; further types in the
        // file are ignored.
        result = *found.getFirst();
        return true;
    }

    error = "no hosting format " + name;
    return false;
}

std::unique_ptr<juce::AudioPluginInstance>
Host::load (const juce::File& plugin, double sampleRate, int blockSize, juce::String& error)
{
    juce::PluginDescription description;

    // On failure error is already filled in and the caller gets null.
    if (! describe (plugin, description, error))
        return {};

    return formats.createPluginInstance (description, sampleRate, blockSize, error);
}

juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in,
                                              const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

bool watchAllocations (const juce::File& plugin, juce::DynamicLibrary& keepOpen)
{
    const auto binary =
        formatOf (plugin) == Format::vst3 ? PluginModule::getVst3Binary (plugin) : plugin;

    if (! keepOpen.open (binary.getFullPathName()))
        return false;

    return AllocationCounter::watchModule (keepOpen.getNativeHandle());
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return false;
    }

    return true;
}
//==============================================================================
void* getRawVst3Component (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        void* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

void* getRawVst2Effect (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }

        void* effect = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.effect;
}
} // namespace CheckHost
