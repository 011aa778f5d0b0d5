#pragma once

// The audio scenario that the check host runs through a loaded plug-in and the reference
// renderer runs through the in-process processor: the same generated signal, the same
// parameter settings through the parameters' normalised values, the same block sizes. Both
// must produce the same samples.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace CheckScenario
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 160;
constexpr int secondSettingsBlock = 80; // a second group of changes arrives here

struct Setting
{
    const char* parameterName;
    float normalisedValue;
};

constexpr Setting firstSettings[] = {
    {"Mix", 0.6f},
    {"Speed", 0.3f},
    {"Depth", 0.8f},
    {"Low frequency", 0.3f},
    {"Hi frequency", 0.75f},
    {"Drive", 0.7f},
};

constexpr Setting secondSettings[] = {
    {"Drive", 0.2f},
    {"Mute source", 1.0f},
    {"Hi frequency", 0.5f},
    {"Speed", 0.9f},
};

/** The parameter whose name (as the host sees it) is exactly the given one, or null. */
inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor,
                                                     const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

/** A deterministic test signal: two sines a little apart per channel plus a small amount of
    pseudo-random noise (a fixed linear congruential generator), about -6 dBFS peak. */
inline void
fillSignal (juce::AudioBuffer<float>& buffer, std::int64_t startFrame, std::uint32_t& noiseState)
{
    for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
    {
        const auto t = static_cast<double> (startFrame + frame) / sampleRate;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            noiseState = noiseState * 1664525u + 1013904223u;
            const auto noise = (static_cast<double> (noiseState >> 8) / 16777216.0 - 0.5) * 0.05;
            const auto f1 = 110.0 * (channel + 1);
            const auto f2 = 1730.0 + 40.0 * channel;
            const auto value = 0.3 * std::sin (juce::MathConstants<double>::twoPi * f1 * t)
                               + 0.15 * std::sin (juce::MathConstants<double>::twoPi * f2 * t)
                               + noise;
            buffer.setSample (channel, frame, static_cast<float> (value));
        }
    }
}

/** Applies one group of settings through the host's normalised parameter values.
    Returns false when a parameter is missing. */
template <size_t N>
bool apply (juce::AudioProcessor& processor, const Setting (&settings)[N])
{
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (processor, setting.parameterName);

        if (parameter == nullptr)
            return false;

        // As the format clients pass a host's value on: set, then notify the listeners.
        parameter->setValueNotifyingHost (setting.normalisedValue);
    }

    return true;
}

/** Runs the scenario on a processor with the given channel count (1 or 2, the same number
    in and out) and returns the whole output, or an empty buffer when the processor refuses
    the layout or lacks a parameter. */
inline juce::AudioBuffer<float> run (juce::AudioProcessor& processor, int numChannels)
{
    const auto set =
        numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return {};

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (numChannels, blockSize * numBlocks);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    std::uint32_t noiseState = 12345u;

    if (! apply (processor, firstSettings))
        return {};

    for (int index = 0; index < numBlocks; ++index)
    {
        if (index == secondSettingsBlock && ! apply (processor, secondSettings))
            return {};

        fillSignal (block, static_cast<std::int64_t> (index) * blockSize, noiseState);
        processor.processBlock (block, midi);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, index * blockSize, block, channel, 0, blockSize);
    }

    processor.releaseResources();
    return output;
}

/** The test signal, in stereo blocks of framesPerBlock frames from its start (the noise seeded
    with noiseSeed), through a processor that is already prepared; the whole output. */
inline juce::AudioBuffer<float> processSignal (juce::AudioProcessor& processor,
                                               int numBlocksToRun,
                                               int framesPerBlock,
                                               std::uint32_t noiseSeed)
{
    juce::AudioBuffer<float> output (2, numBlocksToRun * framesPerBlock), block (2, framesPerBlock);
    juce::MidiBuffer midi;

    for (int i = 0; i < numBlocksToRun; ++i)
    {
        fillSignal (block, (std::int64_t)i * framesPerBlock, noiseSeed);
        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, i * framesPerBlock, block, channel, 0, framesPerBlock);
    }

    return output;
}

/** Raw float samples, channel after channel, in the machine's byte order. */
inline bool writeRaw (const juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        if (! out.write (buffer.getReadPointer (channel),
                         sizeof (float) * (size_t)buffer.getNumSamples()))
            return false;

    return true;
}

inline bool readRaw (juce::AudioBuffer<float>& buffer, const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data)
        || data.getSize()
               != sizeof (float) * (size_t)(buffer.getNumChannels() * buffer.getNumSamples()))
        return false;

    const auto* samples = static_cast<const float*> (data.getData());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (
            channel, 0, samples + channel * buffer.getNumSamples(), buffer.getNumSamples());

    return true;
}
} // namespace CheckScenario
