// libFuzzer target for the preset reader: any bytes, read as a preset file into the nine
// parameters, must leave every parameter finite and inside its range, without a crash, a hang
// or unbounded memory.
//
// With ORVANTA_FUZZ_SEED_DIR set, the first run writes the default preset file there as a seed.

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

        if (const auto* seedFolder = std::getenv ("ORVANTA_FUZZ_SEED_DIR"))
        {
            // The file every parameter at its default gives.
            std::string seed = "Orvanta Dravel\r\n9\r\n";
            for (const char* entry : {"powerId\r\n1",
                                      "mixId\r\n0.75",
                                      "speedId\r\n0.5",
                                      "depthId\r\n0.5",
                                      "freqLoId\r\n0.200687",
                                      "freqHiId\r\n0.799313",
                                      "freqModeId\r\n0",
                                      "driveId\r\n0.25",
                                      "muteSourceId\r\n0"})
                seed += std::string (entry) + "\r\n";

            juce::File (juce::String::fromUTF8 (seedFolder))
                .getChildFile ("default-preset")
                .replaceWithData (seed.data(), seed.size());
        }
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

        const auto normalised = parameter->getValue();

        if (! std::isfinite (value) || value < range.start || value > range.end
            || ! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            std::abort();
    }

    // What the audio thread would do with the queued changes.
    h.processor.parameters.processPendingChanges();
    return 0;
}
