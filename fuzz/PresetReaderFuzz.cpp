// libFuzzer target for the preset reader: any bytes, read as a preset file into the nine
// parameters, must leave every parameter finite and inside its range, without a crash, a hang
// or unbounded memory.

#include "PresetManager.h"
#include "TemplateEffectAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

/** The reader is private to the manager; this harness reaches it as the unit tests do. */
struct PresetManagerTestAccess
{
    static void read (PresetManager& manager, std::istream& in, const std::string& path)
    {
        manager.readPreset (in, path);
    }
};

namespace
{
struct Harness
{
    Harness()
        : manager (&processor.parameters,
                   "Orvanta Dravel",
                   "QNT",
                   "qnt2",
                   juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvanta-fuzz-no-presets")
                       .getFullPathName()
                       .toStdString())
    {
        manager.setMessageBoxForTesting ([] (const juce::String&, const juce::String&) {});
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TemplateEffectAudioProcessor processor;
    PresetManager manager;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();

    std::istringstream in (std::string (reinterpret_cast<const char*> (data), size));
    PresetManagerTestAccess::read (h.manager, in, "Fuzz.qnt2");

    for (auto* parameter : h.processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            std::abort();

        const auto value = h.processor.parameters.getValue (withId->paramID);
        const auto range = h.processor.parameters.getParameterRange (withId->paramID);

        if (! std::isfinite (value) || value < range.start || value > range.end)
            std::abort();
    }

    // What the audio thread would do with the queued changes.
    h.processor.parameters.processPendingChanges();
    return 0;
}
