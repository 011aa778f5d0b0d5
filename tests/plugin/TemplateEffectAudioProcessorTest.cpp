/*
 * Runs the processor the way a host does and compares its output, sample for sample, with an
 * AudioDevEffect that is set up by hand. Both sides get equal blocks from makeSignal, a change is
 * made between two blocks, and expectSameSamples then demands exact equality, so a missed or late
 * setter call can show up as a differing sample. For this the two sides must be prepared at the
 * same rate and fed the same blocks in the same order from the start. Further tests cover the
 * identity reported to hosts, unusable host values and sample rates, heap use, and the
 * floating-point control register.
 */
#include "TemplateEffectAudioProcessor.h"
#include "AllocationCounter.h"
#include "AudioDevEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
// Stays undefined on processors without this register. An undefined name counts as 0 in the
// condition further down, which then leaves the register test out.
#define ORVANTA_TEST_HAS_MXCSR 1
#endif

namespace
{
constexpr double sampleRate = 48000.0;
// At 48000 Hz a block lasts about 2.7 ms, so a run of 12 blocks covers 32 ms.
constexpr int blockSize = 128;

/** A repeatable test signal (two sines and a click) for 1 or 2 channels. */
juce::AudioBuffer<float> makeSignal (int channels, int block)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            // Counts samples over the whole run, so the sines continue across block borders:
            // sample 5 of block 2 is number 261.
            const auto n = (double)(block * blockSize + i);
            // The factor (c + 1) doubles the first sine's frequency on the second channel, so
            // swapped channels would not pass as equal. The click adds 0.5 to the first sample of
            // each block; the sum stays within 1.1.
            buffer.setSample (c,
                              i,
                              (float)(0.4 * std::sin (n * 0.031 * (c + 1))
                                      + 0.2 * std::sin (n * 0.27) + (i == 0 ? 0.5 : 0.0)));
        }

    return buffer;
}

/** The bare effect driven by hand, with the processor's ScopedNoDenormals, to compare with. */
struct BareEffect
{
    /** The defaults reach the effect exactly, although the frequencies the parameters hold
        went through the logarithmic normalisation and back (5000 Hz as 4999.9976). */
    explicit BareEffect (TemplateEffectAudioProcessor& processor)
    {
        // Guards the literal 5000 passed to the setter below: if the default moves, this fails and
        // names the cause. The tolerance of 0.01 covers the 0.0024 lost in the conversion.
        EXPECT_NEAR (processor.parameters.getValue ("freqHiId"), 5000.0f, 1.0e-2f);

        // The nine defaults, in registration order (Mode frequency reaches no setter).
        effect.setEnabled (true);
        // These literals repeat the processor's defaults by hand and have to be changed together
        // with them.
        effect.setMix (75.0);
        effect.setSpeed (50.0);
        effect.setDepth (50.0);
        effect.setHpfFrequency (80.0);
        effect.setLpfFrequency (5000.0);
        effect.setDrive (25.0);
        effect.setMuteSource (false);
        // Comes after the setters, which is the order the processor follows in its first prepare.
        effect.prepare (sampleRate);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        // Flushing denormals to zero alters very small samples, so exact equality needs the same
        // mode on both sides.
        const juce::ScopedNoDenormals noDenormals;
        effect.processBuffer (buffer);
    }

    // Public so that a test can apply the expected change to it directly.
    AudioDevEffect effect;
};

// Compares without a tolerance. A NaN on either side fails, since it is unequal even to itself.
void expectSameSamples (const juce::AudioBuffer<float>& actual,
                        const juce::AudioBuffer<float>& expected,
                        int block)
{
    // A failed ASSERT leaves just this helper; the calling test goes on with its next block.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());

    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << "block " << block << ", channel " << c << ", sample " << i;
}

//==============================================================================
TEST (TemplateEffectAudioProcessor, IdentityProgramsAndBuses)
{
    TemplateEffectAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Orvanta Dravel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Neither call may have an effect: there is a single program, it stays at index 0 and its name
    // stays empty.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Indexes outside the single program, -1 included, must also be answered with an empty name.
    for (const auto index : {0, 1, -1, 100})
        EXPECT_EQ (processor.getProgramName (index), "") << index;

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    // (The framework leaves both buses disabled until a host or format client enables them.)
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    // The order counts as well as the names, because a host can address a parameter by its
    // position.
    const juce::StringArray names{"Power",
                                  "Mix",
                                  "Speed",
                                  "Depth",
                                  "Low frequency",
                                  "Hi frequency",
                                  "Mode frequency",
                                  "Drive",
                                  "Mute source"};
    const auto parameters = processor.getParameters();
    // Must hold before the loop, which indexes the parameters by the number of names.
    ASSERT_EQ (parameters.size(), names.size());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]);

    // This type is also the name of the root element in a saved state.
    EXPECT_EQ (processor.parameters.treeState.state.getType().toString(), "Wyvern_1");
}

TEST (TemplateEffectAudioProcessor, RecordsKeepTheirOwnEmptyTextFunctions)
{
    TemplateEffectAudioProcessor processor;

    // These five must still have no conversion functions of their own once the processor has been
    // built. An empty std::function converts to false.
    for (const auto* spec : {&processor.mixSpec,
                             &processor.speedSpec,
                             &processor.depthSpec,
                             &processor.freqModeSpec,
                             &processor.driveSpec})
    {
        EXPECT_FALSE (spec->valueToText) << spec->paramID;
        EXPECT_FALSE (spec->textToValue) << spec->paramID;
    }

    // The two switches and the two frequencies bring their own conversions in both directions.
    for (const auto* spec : {&processor.powerSpec,
                             &processor.muteSourceSpec,
                             &processor.freqLoSpec,
                             &processor.freqHiSpec})
    {
        EXPECT_TRUE (spec->valueToText) << spec->paramID;
        EXPECT_TRUE (spec->textToValue) << spec->paramID;
    }
}

//==============================================================================
/** A change made between blocks, what the processor must then do to the effect, and the
    channel count of the run. */
struct ChangeCase
{
    const char* name;
    // The parameter's ID as the processor registers it; the test passes it to setValue and
    // getValue.
    const char* id;
    float value;                                         // in real units, through setValue
    // Left null where the effect must not change, either because the value equals the default or
    // because the parameter has no setter.
    std::function<void (AudioDevEffect&, float)> expect; // given the parameter's value afterwards
    int channels;
};

class ProcessorMatchesTheBareEffect : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P (ProcessorMatchesTheBareEffect, AfterAChangeAtABlockStart)
{
    const auto& c = GetParam();
    TemplateEffectAudioProcessor processor;
    // Built before the processor is prepared, while the parameters still hold their defaults.
    BareEffect bare (processor);
    juce::MidiBuffer midi;

    // The first prepare applies the nine defaults before preparing the effect.
    processor.prepareToPlay (sampleRate, blockSize);

    for (int block = 0; block < 12; ++block)
    {
        // Four blocks with the defaults come first, so the change meets a running effect, and
        // eight blocks follow in which a difference can appear.
        if (block == 4)
        {
            processor.parameters.setValue (c.id, c.value);

            // The expected setter gets the value read back from the parameter, not the one in the
            // row. A frequency such as 1234.5 may return slightly altered from the logarithmic
            // range, and the exact comparison would then fail for the wrong reason.
            if (c.expect)
                c.expect (bare.effect, processor.parameters.getValue (c.id));
        }

        // Processing works in place, so each side needs its own copy of the input.
        auto processed = makeSignal (c.channels, block);
        auto expected = makeSignal (c.channels, block);
        processor.processBlock (processed, midi);
        bare.process (expected);
        expectSameSamples (processed, expected, block);
    }
}

// Switches turn on at 0.5 itself: the row with 0.5 is on, the one with 0.49 is off.
const auto setEnabled = [] (AudioDevEffect& e, float v) { e.setEnabled (v >= 0.5f); };
const auto setMuteSource = [] (AudioDevEffect& e, float v) { e.setMuteSource (v >= 0.5f); };

// The two Defaults rows set mix to the 75 it already has and so compare plain default processing
// in stereo and mono. The last row does change a parameter, yet the output must match a bare
// effect that was left alone.
INSTANTIATE_TEST_SUITE_P (
    Changes,
    ProcessorMatchesTheBareEffect,
    ::testing::Values (
        ChangeCase{"DefaultsStereo", "mixId", 75.0f, nullptr, 2},
        ChangeCase{"DefaultsMono", "mixId", 75.0f, nullptr, 1},
        ChangeCase{"PowerOff", "powerId", 0.0f, setEnabled, 2},
        ChangeCase{"PowerHalfIsOn", "powerId", 0.5f, setEnabled, 2},
        ChangeCase{"PowerJustBelowHalfIsOff", "powerId", 0.49f, setEnabled, 2},
        ChangeCase{"MuteSourceHalfIsOn", "muteSourceId", 0.5f, setMuteSource, 2},
        ChangeCase{"MuteSourceMono", "muteSourceId", 1.0f, setMuteSource, 1},
        ChangeCase{"Mix", "mixId", 42.0f, [] (AudioDevEffect& e, float v) { e.setMix (v); }, 2},
        ChangeCase{
            "Speed", "speedId", 90.0f, [] (AudioDevEffect& e, float v) { e.setSpeed (v); }, 2},
        ChangeCase{
            "Depth", "depthId", 10.0f, [] (AudioDevEffect& e, float v) { e.setDepth (v); }, 1},
        ChangeCase{"LowFrequency",
                   "freqLoId",
                   632.46f,
                   [] (AudioDevEffect& e, float v) { e.setHpfFrequency (v); },
                   2},
        ChangeCase{"HiFrequency",
                   "freqHiId",
                   1234.5f,
                   [] (AudioDevEffect& e, float v) { e.setLpfFrequency (v); },
                   1},
        ChangeCase{
            "Drive", "driveId", 100.0f, [] (AudioDevEffect& e, float v) { e.setDrive (v); }, 2},
        ChangeCase{"ModeFrequencyChangesNothing", "freqModeId", 1.0f, nullptr, 2}),
    [] (const ::testing::TestParamInfo<ChangeCase>& info)
    { return std::string (info.param.name); });

TEST (TemplateEffectAudioProcessor, SeveralChangesBetweenBlocksApplyTheLatestValue)
{
    TemplateEffectAudioProcessor processor;
    BareEffect bare (processor);
    juce::MidiBuffer midi;
    processor.prepareToPlay (sampleRate, blockSize);

    for (int block = 0; block < 8; ++block)
    {
        if (block == 2)
        {
            // No block runs between these three calls, so 10 and 90 must leave no trace in the
            // output.
            for (const auto mix : {10.0f, 90.0f, 30.0f})
                processor.parameters.setValue ("mixId", mix);

            // The bare effect gets the last value alone.
            bare.effect.setMix (30.0);
        }

        auto processed = makeSignal (2, block);
        auto expected = makeSignal (2, block);
        processor.processBlock (processed, midi);
        bare.process (expected);
        expectSameSamples (processed, expected, block);
    }
}

TEST (TemplateEffectAudioProcessor, ChangesBeforePrepareAreAppliedByPrepare)
{
    TemplateEffectAudioProcessor processor;
    BareEffect bare (processor); // defaults, then the change below, then prepare again
    juce::MidiBuffer midi;

    // Set before the first prepare, so no block has run that could have applied it.
    processor.parameters.setValue ("driveId", 80.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    bare.effect.setDrive (80.0);
    // The constructor already prepared the bare effect with a drive of 25. Preparing it again puts
    // the new drive before the preparation, as on the processor's side.
    bare.effect.prepare (sampleRate);

    for (int block = 0; block < 4; ++block)
    {
        auto processed = makeSignal (2, block);
        auto expected = makeSignal (2, block);
        processor.processBlock (processed, midi);
        bare.process (expected);
        expectSameSamples (processed, expected, block);
    }
}

//==============================================================================
struct HostValueCase
{
    const char* name;
    // On the 0 to 1 scale that hosts use, not in the parameter's real units.
    float normalised;
};

class ProcessorHostValue : public ::testing::TestWithParam<HostValueCase>
{
};

TEST_P (ProcessorHostValue, NonFiniteValueLeavesEveryParameterAsItWas)
{
    const auto c = GetParam();
    TemplateEffectAudioProcessor processor;
    // Keeps the defaults for the whole run, as none of the values may get through.
    BareEffect bare (processor);
    juce::MidiBuffer midi;
    processor.prepareToPlay (sampleRate, blockSize);

    for (int block = 0; block < 12; ++block)
    {
        if (block == 4)
        {
            // As the format clients pass a host's value on (VST2 setParameter, a VST3 change).
            for (auto* parameter : processor.getParameters())
            {
                // Value and text are both taken before the attempt, to compare with afterwards.
                const auto before = parameter->getValue();
                const auto text = parameter->getCurrentValueAsText();
                // Tries both entrances: this one also informs the listeners of the parameter,
                // while setValue on its own does not.
                parameter->setValueNotifyingHost (c.normalised);
                parameter->setValue (c.normalised);
                EXPECT_EQ (parameter->getValue(), before) << parameter->getName (100);
                EXPECT_EQ (parameter->getText (c.normalised, 100), text)
                    << "a text is asked for the current value instead";
            }
        }

        auto processed = makeSignal (2, block);
        auto expected = makeSignal (2, block);
        processor.processBlock (processed, midi);
        bare.process (expected);
        // Equal output in the blocks after the attempt shows that no non-finite value reached the
        // effect by way of the listeners either.
        expectSameSamples (processed, expected, block);
    }
}

INSTANTIATE_TEST_SUITE_P (
    NonFinite,
    ProcessorHostValue,
    ::testing::Values (HostValueCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                       HostValueCase{"PlusInfinity", std::numeric_limits<float>::infinity()},
                       HostValueCase{"MinusInfinity", -std::numeric_limits<float>::infinity()}),
    [] (const ::testing::TestParamInfo<HostValueCase>& info)
    { return std::string (info.param.name); });

TEST (TemplateEffectAudioProcessor, HostValuesOutsideZeroToOneAreLimited)
{
    TemplateEffectAudioProcessor processor;
    auto* mix = processor.parameters.treeState.getParameter ("mixId");
    ASSERT_NE (mix, nullptr);

    // 7 is treated as 1, the top of the range, which is 100 in real units; -3 below is treated as
    // 0.
    mix->setValueNotifyingHost (7.0f);
    EXPECT_EQ (processor.parameters.getValue ("mixId"), 100.0f);
    mix->setValueNotifyingHost (-3.0f);
    EXPECT_EQ (processor.parameters.getValue ("mixId"), 0.0f);
}

struct PrepareRateCase
{
    const char* name;
    double rate;
    // Decides whether the output is compared with the twin's. An accepted rate, however extreme,
    // has no twin to match in the first round.
    bool refused; // not finite and positive: the processor keeps its rate
};

class ProcessorPrepareRate : public ::testing::TestWithParam<PrepareRateCase>
{
};

TEST_P (ProcessorPrepareRate, BadRateNeitherThrowsNorDamagesTheInstance)
{
    const auto c = GetParam();
    // The twin is prepared with usable rates throughout and shows what a processor sounds like
    // that ignored the bad one.
    TemplateEffectAudioProcessor processor, twin;
    juce::MidiBuffer midi;

    ASSERT_NO_THROW (processor.prepareToPlay (c.rate, blockSize));
    twin.prepareToPlay (44100.0, blockSize); // the rate a fresh effect has

    // The first round runs straight after the rate under test, the second after a normal prepare
    // on the same instance.
    for (int phase = 0; phase < 2; ++phase)
    {
        // The second round follows a valid prepare, which always gives a working effect.
        if (phase == 1)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            twin.prepareToPlay (sampleRate, blockSize);
        }

        // Sum of the squared samples of one round: 40 blocks of 128 samples on two channels, 10240
        // in all.
        double power = 0.0;

        for (int block = 0; block < 40; ++block)
        {
            auto processed = makeSignal (2, block);
            auto expected = makeSignal (2, block);
            processor.processBlock (processed, midi);
            twin.processBlock (expected, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = processed.getSample (ch, i);
                    // The limit of 20 is far above the input's peak of about 1.1, so it catches a
                    // runaway effect without judging its gain.
                    ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 20.0f)
                        << phase << " " << block << " " << i;
                    power += (double)x * x;
                }

            if (c.refused)
                expectSameSamples (processed, expected, block);
        }

        // A sum of 1 over 10240 samples is an average level of about 0.01. The check rules out a
        // silent output, which would pass the finite check above.
        EXPECT_GT (power, 1.0) << "the effect still sounds, round " << phase;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          ProcessorPrepareRate,
                          ::testing::Values (PrepareRateCase{"Zero", 0.0, true},
                                             PrepareRateCase{"Negative", -48000.0, true},
                                             PrepareRateCase{"NaN", std::nan (""), true},
                                             PrepareRateCase{"PlusInfinity", HUGE_VAL, true},
                                             PrepareRateCase{"OneGigahertz", 1.0e9, false}),
                          [] (const ::testing::TestParamInfo<PrepareRateCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
TEST (TemplateEffectAudioProcessor, ProcessingWithHostAutomationAllocatesNothing)
{
    TemplateEffectAudioProcessor processor;
    juce::MidiBuffer midi;
    processor.prepareToPlay (sampleRate, blockSize);
    auto buffer = makeSignal (2, 0);
    // One block runs before counting starts, so that one-time work in the first block is left out.
    processor.processBlock (buffer, midi);

    const auto parameters = processor.getParameters();
    // The fixed seed picks the same parameters and values on each run.
    juce::Random random (7);

    for (int block = 0; block < 50; ++block)
    {
        // A new counter per turn covers both the parameter changes and the block. The buffer is
        // made outside the loop because creating it allocates.
        const AllocationCounter counter;

        // A host sets parameters on the audio thread, between blocks.
        for (int i = 0; i < 3; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (
                random.nextFloat());

        processor.processBlock (buffer, midi);
        ASSERT_EQ (counter.getCount(), 0u) << "block " << block;
    }
}

#if ORVANTA_TEST_HAS_MXCSR
TEST (TemplateEffectAudioProcessor, ProcessBlockRestoresTheFloatingPointControlRegister)
{
    TemplateEffectAudioProcessor processor;
    juce::MidiBuffer midi;
    processor.prepareToPlay (sampleRate, blockSize);
    // Kept so that the thread can be put back after each turn.
    const auto original = _mm_getcsr();

    // Flush-to-zero (0x8000) and denormals-are-zero (0x0040), clear and set.
    for (const auto bits : {0x0000u, 0x8040u, 0x8000u, 0x0040u})
    {
        // Clears both mode bits and then sets those of this turn: 0x1f80 with 0x8040 becomes
        // 0x9fc0.
        const auto before = (original & ~0x8040u) | bits;
        _mm_setcsr (before);
        auto buffer = makeSignal (2, 1);
        processor.processBlock (buffer, midi);
        const auto after = _mm_getcsr();
        // Goes back to the original mode before the comparison, so the test framework and the next
        // turn do not run in the changed one.
        _mm_setcsr (original);
        EXPECT_EQ (after & ~0x3fu, before & ~0x3fu)
            << std::hex << bits; // ignoring the exception flags
    }
}
#endif
} // namespace
