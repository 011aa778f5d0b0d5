#pragma once

// Opens a plug-in binary directly (beside the framework's hosting) to read what a host reads
// before it creates an instance: the VST3 factory and its classes. The platform-specific
// parts (where the binary lies inside a VST3 bundle, the module entry and exit calls) are
// all in PluginModule.cpp.

#include <juce_core/juce_core.h>

class PluginModule
{
public:
    PluginModule() = default;
    ~PluginModule();

    /** Opens the binary of a VST3 bundle (or a plain binary) and calls the platform's module
        entry function when there is one. */
    bool openVst3 (const juce::File& bundleOrBinary, juce::String& error);

    void* getFunction (const char* name);

    /** The binary inside a VST3 bundle for this platform and architecture. */
    static juce::File getVst3Binary (const juce::File& bundle);

private:
    juce::DynamicLibrary library;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (PluginModule)
};
