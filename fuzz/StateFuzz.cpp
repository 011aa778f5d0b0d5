// Fuzzes the processor's state restore with arbitrary blobs. After each restore every parameter
// holds a finite value inside its range, the restored values reach the effect without making
// its output non-finite, and the state saved then reads back and restores.
//
// With ORVANTA_FUZZ_SEED_DIR set, the first run writes seeds there: a valid state blob and the
// hostile shapes (deep nesting, entities, many references, attributes and elements, invalid
// UTF-8, values that would not save readably), each small and near the reader's limits.

#include "HostileStates.h"
#include "TemplateEffectAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct Harness
{
    Harness() { processor.prepareToPlay (48000.0, 64); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TemplateEffectAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzz check failed: %s\n", what);
        std::abort();
    }
}

void checkParameters (TemplateEffectAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
               "normalised value in 0..1");
    }

    for (const auto* spec : {&processor.powerSpec,
                             &processor.mixSpec,
                             &processor.speedSpec,
                             &processor.depthSpec,
                             &processor.freqLoSpec,
                             &processor.freqHiSpec,
                             &processor.freqModeSpec,
                             &processor.driveSpec,
                             &processor.muteSourceSpec})
    {
        const auto value = processor.parameters.getValue (spec->paramID);
        check (std::isfinite (value) && value >= spec->range.start && value <= spec->range.end,
               "value in range");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& h = harness();

    if (const auto* folder = std::getenv ("ORVANTA_FUZZ_SEED_DIR"))
    {
        juce::MemoryBlock blob;
        h.processor.getStateInformation (blob);
        const juce::File dir (juce::String::fromUTF8 (folder));
        dir.createDirectory();
        dir.getChildFile ("default-state.bin").replaceWithData (blob.getData(), blob.getSize());

        for (const auto size : {512, 8192, 65536})
            for (const auto& shape : HostileStates::shapes ((std::size_t)size))
                dir.getChildFile ("hostile-" + juce::String (shape.name) + "-" + juce::String (size)
                                  + ".bin")
                    .replaceWithData (shape.blob.data(), shape.blob.size());
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;

    auto& h = harness();
    auto& processor = h.processor;

    processor.setStateInformation (data, (int)size);
    checkParameters (processor);

    // The restored values reach the effect at the next block.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            h.buffer.setSample (channel, i, (float)std::sin (i * 0.2 + channel));

    processor.processBlock (h.buffer, h.midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < h.buffer.getNumSamples(); ++i)
            check (std::isfinite (h.buffer.getSample (channel, i)), "finite output");

    // What was restored saves as a blob that reads back. (Values need not survive that round
    // trip exactly: the framework attaches a parameter to any child element with its ID, not
    // only to "PARAM" children, and takes the last of duplicate attributes.)
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    check (xml != nullptr && xml->getTagName().equalsIgnoreCase ("Wyvern_1"),
           "the saved state reads back");

    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    checkParameters (processor);

    return 0;
}
