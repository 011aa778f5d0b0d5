/*
 * Loads a plug-in binary and pairs the platform's module entry call with its exit call over the
 * object's lifetime. openVst3 finds the binary, opens it and runs the entry function; getFunction
 * then looks up exports, and the destructor undoes the work in reverse. Pointers obtained from the
 * module must not be used after that.
 */
#include "PluginModule.h"

namespace
{
#if JUCE_WINDOWS
using EntryFunction = bool (*)();
constexpr const char* entryName = "InitDll";
constexpr const char* exitName = "ExitDll";
#else
using EntryFunction = bool (*) (void*);
constexpr const char* entryName = "ModuleEntry";
constexpr const char* exitName = "ModuleExit";
#endif
using ExitFunction = bool (*)();

juce::String vst3ArchitectureFolder()
{
#if JUCE_WINDOWS
    return sizeof (void*) == 8 ? "x86_64-win" : "x86-win";
#else
    return sizeof (void*) == 8 ? "x86_64-linux" : "i386-linux";
#endif
}
} // namespace

PluginModule::~PluginModule()
{
    // The exit function runs only after a successful entry call, and before the library is closed,
    // since its code lives there.
    if (entered)
        if (auto exitFunction = reinterpret_cast<ExitFunction> (library.getFunction (exitName)))
            exitFunction();

    library.close();
}

juce::File PluginModule::getVst3Binary (const juce::File& bundle)
{
    if (! bundle.isDirectory())
        return bundle;

#if JUCE_WINDOWS
    const auto binaryName = bundle.getFileName();
#else
    // On 64-bit Linux, Name.vst3 leads to Name.vst3/Contents/x86_64-linux/Name.so; Windows keeps
    // the bundle's full name for the binary.
    const auto binaryName = bundle.getFileNameWithoutExtension() + ".so";
#endif
    return bundle.getChildFile ("Contents")
        .getChildFile (vst3ArchitectureFolder())
        .getChildFile (binaryName);
}

bool PluginModule::openVst3 (const juce::File& bundleOrBinary, juce::String& error)
{
    const auto binary = getVst3Binary (bundleOrBinary);

    if (! library.open (binary.getFullPathName()))
    {
        error = "cannot open " + binary.getFullPathName();
        return false;
    }

    // A binary without an entry function still counts as opened, and entered stays false.
    if (auto entry = reinterpret_cast<EntryFunction> (library.getFunction (entryName)))
    {
#if JUCE_WINDOWS
        entered = entry();
#else
        entered = entry (library.getNativeHandle());
#endif
        if (! entered)
        {
            error = juce::String (entryName) + " failed";
            return false;
        }
    }

    return true;
}

void* PluginModule::getFunction (const char* name)
{
    return library.getFunction (name);
}
