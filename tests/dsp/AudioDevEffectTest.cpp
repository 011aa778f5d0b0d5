/*
 * Drives AudioDevEffect with seeded noise, a sine or a constant and holds its output against
 * something known independently: the input itself, a formula, a second instance given the same
 * calls, or ReferenceChain. Bit-exact checks go through sameBits, while checks that depend on
 * smoothers or filters coming to rest use a tolerance. Because processing works in place, each
 * comparison needs a copy of the block taken before the call. Two instances stay comparable as
 * long as they receive the same settings, prepare calls and samples in the same order, so the
 * tests advance them side by side. The tables at the end of the parameterised tests choose rates,
 * channel counts and odd values.
 */
#include "AudioDevEffect.h"
#include "Biquad/computeBiquadCoefficients.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

// The generator is taken by reference, so successive calls continue one sequence instead of
// repeating a block. Samples are drawn channel after channel, so the values depend on the channel
// count and the block length as well as on the seed.
void fillNoise (juce::AudioBuffer<float>& b, std::mt19937& rng, float level = 0.5f)
{
    std::uniform_real_distribution<float> u (-level, level);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, u (rng));
}

// Runs `seconds` of quiet noise so that every smoother has snapped onto its target (a smoother
// heading for 0 needs about 3 s at 44.1 kHz).
void settle (AudioDevEffect& fx, double fs, double seconds = 4.0)
{
    // The generator is local with a constant seed, so two instances settled at the same rate hear
    // identical noise and end in the same state. Whole blocks are run: 4 s at 44.1 kHz is 176400
    // samples, which becomes 345 blocks or 176640 samples.
    juce::AudioBuffer<float> b (2, 512);
    std::mt19937 rng (1);
    for (int done = 0; done < (int)(seconds * fs); done += 512)
    {
        fillNoise (b, rng, 0.01f);
        fx.processBuffer (b);
    }
}

// Compares representations instead of values: 0.0f and -0.0f count as different here although ==
// calls them equal, and a NaN matches itself if its bits are unchanged, which == would deny.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

TEST (AudioDevEffect, PowerOffSettledGivesTheInputExactly)
{
    for (const double fs : {44100.0, 96000.0})
    {
        auto fx = std::make_unique<AudioDevEffect>();
        fx->prepare (fs);
        // Drive and Mix are set high so that a remainder of the processed path leaking through
        // with power off would change the output bits.
        fx->setDrive (80.0);
        fx->setMix (100.0);
        fx->setEnabled (false);
        settle (*fx, fs);

        std::mt19937 rng (2);
        juce::AudioBuffer<float> b (2, 4096);
        fillNoise (b, rng, 1.0f);
        // Two values that arithmetic easily changes: -0.0f + 0.0f gives +0.0f, and the smallest
        // denormal becomes 0 when denormals are flushed. They survive only if the input reaches
        // the output unaltered.
        b.setSample (0, 10, -0.0f);
        b.setSample (1, 11, std::numeric_limits<float>::denorm_min());
        juce::AudioBuffer<float> in (b);
        fx->processBuffer (b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                ASSERT_TRUE (sameBits (b.getSample (c, i), in.getSample (c, i))) << c << " " << i;
    }
}

// |H| of the two filters at f, from their designs.
double bandGain (double f, double hpf, double lpf, double fs)
{
    double g = 1.0;
    for (const auto& c : {computeBiquadCoefficients (4, hpf, 0.5, 0.0, fs),
                          computeBiquadCoefficients (3, lpf, 0.5, 0.0, fs)})
    {
        // z1 is one sample of delay at frequency f, a point on the unit circle. For 1000 Hz at 48
        // kHz the angle is -2π/48, or -7.5 degrees. The denominator starts with 1.0, so the
        // coefficients are taken as already divided by a0.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / fs);
        const std::complex<double> z2 = z1 * z1;
        g *= std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
    }
    return g;
}

// A Mix setting and the linear gain expected from it. In decibels the table's gains are about -48,
// +6 and +24, which lie on the line -48 + 0.72 × percent: 75 gives -48 + 54 = +6.
struct MixCase
{
    double percent, gain;
};

class EffectMix : public ::testing::TestWithParam<MixCase>
{
};

TEST_P (EffectMix, BandGainFollowsMix)
{
    // Source muted, Drive 0, Depth 0: the output is the band alone, delayed 5 ms, times g.
    const auto c = GetParam();
    const double fs = 48000.0, f = 1000.0;
    auto fx = std::make_unique<AudioDevEffect>();
    fx->prepare (fs);
    fx->setMuteSource (true);
    fx->setDrive (0.0);
    fx->setDepth (0.0);
    fx->setMix (c.percent);
    settle (*fx, fs);

    const int n = 48000;
    double inPower = 0.0, outPower = 0.0;
    // The first half of the second is discarded, so what settle left in the delays and filters has
    // died away before measuring. The second half holds 24000 samples, or 500 whole periods of 48
    // samples, so the phase shift from delay and filters does not bias the power ratio.
    for (int i = 0; i < n; ++i)
    {
        const double x = 0.25 * std::sin (2.0 * pi * f * i / fs);
        double l = x, r = x;
        fx->processSample (l, r, 2);
        if (i >= n / 2)
        {
            inPower += x * x;
            outPower += l * l;
        }
    }
    // Dividing by the filters' own response leaves the gain g alone. No corner is set in this
    // test, so the expected response uses 20 Hz and 20 kHz, the corners the effect must start
    // with.
    const double measured = std::sqrt (outPower / inPower) / bandGain (f, 20.0, 20000.0, fs);
    // The ratio is tested against 1, which makes the tolerance relative: 0.1 % applies equally to
    // a gain of 0.004 and to one of 15.8.
    EXPECT_NEAR (measured / c.gain, 1.0, 1e-3) << c.percent;
}

INSTANTIATE_TEST_SUITE_P (Table,
                          EffectMix,
                          ::testing::Values (MixCase{0.0, 0.0039810717},
                                             MixCase{75.0, 1.9952623},
                                             MixCase{100.0, 15.848932}));

TEST (AudioDevEffect, FadesInAfterConstruction)
{
    // Power and dry gain rise as 1 - (1 - k)^n; the band is still silent inside the 5 ms delay,
    // so the output of a constant 1 is (1 - w) + w × d.
    for (const double fs : {44100.0, 48000.0})
    {
        auto fx = std::make_unique<AudioDevEffect>();
        fx->prepare (fs);
        // One-pole step size: after 0.02 × fs samples the remaining distance is exp(-4.605), about
        // 1 %. At 44.1 kHz that is 882 samples and k is about 0.0052.
        const double k = 1.0 - std::exp (-4.605 / (0.02 * fs));
        // 200 samples stay inside the 5 ms delay at both rates, which is 220.5 samples at 44.1 kHz
        // and 240 at 48 kHz. A longer loop would let the band sound and the formula would no
        // longer hold.
        for (int n = 1; n <= 200; ++n)
        {
            double l = 1.0, r = 1.0;
            fx->processSample (l, r, 2);
            // Counting from n = 1 means the smoothers step before the first sample is computed, so
            // that sample already uses w = k. Power and dry gain share this curve, hence w * w
            // below: at w = 0.5 the output dips to 0.75.
            const double w = 1.0 - std::pow (1.0 - k, n);
            ASSERT_NEAR (l, (1.0 - w) + w * w, 1e-12) << n;
            ASSERT_NEAR (r, (1.0 - w) + w * w, 1e-12) << n;
        }
    }
}

TEST (AudioDevEffect, MonoBuffersTouchChannelZeroOnly)
{
    // One and three channels both take the mono route, so a buffer with more than two channels
    // must leave the extra ones untouched.
    for (const int channels : {1, 3})
    {
        auto fx = std::make_unique<AudioDevEffect>();
        auto twin = std::make_unique<AudioDevEffect>();
        for (auto* e : {fx.get(), twin.get()})
        {
            e->prepare (44100.0);
            e->setDrive (60.0);
            e->setMix (80.0);
            e->setDepth (50.0);
        }

        std::mt19937 rng (4);
        juce::AudioBuffer<float> b (channels, 3000);
        fillNoise (b, rng);
        const juce::AudioBuffer<float> in (b);
        fx->processBuffer (b);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            double l = in.getSample (0, i), r = 0.0;
            // The twin runs sample by sample in double and is rounded to float afterwards.
            // Equality therefore also shows that processBuffer gives the same result as a loop
            // over processSample, however the block is handled inside.
            twin->processSample (l, r, channels);
            ASSERT_TRUE (sameBits (b.getSample (0, i), (float)l)) << i;
            for (int c = 1; c < channels; ++c)
                ASSERT_TRUE (sameBits (b.getSample (c, i), in.getSample (c, i))) << c << " " << i;
        }
    }
}

TEST (AudioDevEffect, MonoFeedsBothSidesFromChannelZero)
{
    // In mono the left side is the same as in stereo with the left sample copied to the right.
    auto mono = std::make_unique<AudioDevEffect>();
    auto stereo = std::make_unique<AudioDevEffect>();
    for (auto* e : {mono.get(), stereo.get()})
    {
        e->prepare (48000.0);
        e->setDrive (100.0);
    }
    std::mt19937 rng (6);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    for (int i = 0; i < 20000; ++i)
    {
        const double x = u (rng);
        // The mono call gets 0.0 on the right while the stereo call gets a copy of the left. The
        // left outputs must agree exactly as doubles, without rounding to float first.
        double ml = x, mr = 0.0, sl = x, sr = x;
        mono->processSample (ml, mr, 1);
        stereo->processSample (sl, sr, 2);
        ASSERT_EQ (ml, sl) << i;
    }
}

// Drive, Mix and Depth are at 100 so that any crosstalk would be at its most audible. The right
// input is cleared after the noise is drawn, and its output must stay zero through about 2.1 s;
// the comparison accepts either sign of zero.
TEST (AudioDevEffect, SignalOnTheLeftNeverReachesTheRight)
{
    auto fx = std::make_unique<AudioDevEffect>();
    fx->prepare (48000.0);
    fx->setDrive (100.0);
    fx->setMix (100.0);
    fx->setDepth (100.0);
    std::mt19937 rng (8);
    juce::AudioBuffer<float> b (2, 512);
    for (int block = 0; block < 200; ++block)
    {
        fillNoise (b, rng);
        b.clear (1, 0, 512);
        fx->processBuffer (b);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (b.getSample (1, i), 0.0f) << block << " " << i;
    }
}

TEST (AudioDevEffect, BufferWithoutChannelsIsLeftAlone)
{
    AudioDevEffect fx;
    fx.prepare (48000.0);
    juce::AudioBuffer<float> empty;
    fx.processBuffer (empty);
    // No channels but 64 samples: a guard that looked at the sample count alone would go on to
    // fetch a channel pointer that does not exist. The default buffer before it has neither
    // channels nor samples.
    juce::AudioBuffer<float> noChannels (0, 64);
    fx.processBuffer (noChannels);
    EXPECT_EQ (noChannels.getNumChannels(), 0);
}

struct BadInputCase
{
    float bad;
    int channels;
    bool powerOn;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter.
// Without it a failing case would be printed as raw bytes.
void PrintTo (const BadInputCase& c, std::ostream* os)
{
    *os << c.bad << "_" << c.channels << "ch_power" << (c.powerOn ? "On" : "Off");
}

class EffectBadInput : public ::testing::TestWithParam<BadInputCase>
{
};

TEST_P (EffectBadInput, RecoversToFiniteOutput)
{
    const auto c = GetParam();
    const double fs = 48000.0;
    auto fx = std::make_unique<AudioDevEffect>();
    auto twin = std::make_unique<AudioDevEffect>(); // sees the same input without the bad sample
    for (auto* e : {fx.get(), twin.get()})
    {
        e->prepare (fs);
        e->setDrive (50.0);
        e->setDepth (70.0);
        e->setMix (90.0);
        e->setEnabled (c.powerOn);
        // Both instances are settled with the same noise, so they start the comparison in the same
        // state, and the power smoother is at rest before the bad sample arrives. Settling is in
        // stereo even for the mono cases.
        settle (*e, fs);
    }

    std::mt19937 rng (10);
    juce::AudioBuffer<float> b (c.channels, 512), t (c.channels, 512);
    for (int block = 0; block < 100; ++block)
    {
        fillNoise (b, rng);
        // The twin's copy must be taken before the bad sample is written into b, otherwise both
        // instances would be upset alike and the comparison would show nothing.
        t.makeCopyOf (b);
        const bool hit = block == 3;
        if (hit)
            b.setSample (0, 100, c.bad);
        // Copied after the bad sample is placed, because with power off that very sample has to
        // come back with its bits unchanged, NaN included.
        const juce::AudioBuffer<float> in (b);
        fx->processBuffer (b);
        twin->processBuffer (t);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                // With power on, this one output sample may itself be non-finite. Its neighbours
                // must already be finite, starting with the sample directly after it.
                const bool badSample = hit && ch == 0 && i == 100;
                if (! c.powerOn)
                {
                    ASSERT_TRUE (sameBits (b.getSample (ch, i), in.getSample (ch, i)))
                        << "power off passes the input, " << block << " " << i;
                }
                else if (! badSample)
                {
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << block << " " << i;
                }

                // A bad sample on the left leaves the right side's results as they were.
                if (ch == 1)
                {
                    ASSERT_TRUE (sameBits (b.getSample (1, i), t.getSample (1, i)))
                        << block << " " << i;
                }

                // A second later the chain works as if nothing had happened (the band is alive
                // again, not stuck at silence).
                if (block >= 90)
                {
                    // The bad sample is number 3 × 512 + 100 = 1636 and block 90 begins at 46080,
                    // about 0.93 s later at 48 kHz. A tolerance is used because the recovered
                    // filters and smoothers approach the twin's state without having to match it
                    // to the bit.
                    ASSERT_NEAR (b.getSample (ch, i), t.getSample (ch, i), 1e-5)
                        << block << " " << i;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          EffectBadInput,
                          ::testing::Values (BadInputCase{NAN, 2, true},
                                             BadInputCase{INFINITY, 2, true},
                                             BadInputCase{-INFINITY, 1, true},
                                             BadInputCase{NAN, 1, true},
                                             BadInputCase{NAN, 2, false},
                                             BadInputCase{INFINITY, 1, false}));

// The name becomes part of the test's name, which GoogleTest limits to letters, digits and
// underscores, so the rate itself could not serve there.
struct BadRateCase
{
    const char* name;
    double rate;
    bool refused; // not finite and positive: the effect keeps its rate
};

class EffectBadRate : public ::testing::TestWithParam<BadRateCase>
{
};

void setUpForRates (AudioDevEffect& fx)
{
    // Depth 0 holds the delays at 5 ms, so the sweep's phase, which runs on through every
    // prepare, cannot tell two instances apart.
    fx.setDrive (50.0);
    fx.setMix (90.0);
    fx.setSpeed (70.0);
    fx.setDepth (0.0);
    fx.setLpfFrequency (5000.0);
    fx.setHpfFrequency (80.0);
}

TEST_P (EffectBadRate, ProcessesBoundedAndAValidPrepareRestoresIt)
{
    const auto c = GetParam();
    auto fx = std::make_unique<AudioDevEffect>();
    auto twin = std::make_unique<AudioDevEffect>(); // prepared with the rate the effect kept
    auto fresh = std::make_unique<AudioDevEffect>();
    for (auto* e : {fx.get(), twin.get(), fresh.get()})
        setUpForRates (*e);

    ASSERT_NO_THROW (fx->prepare (c.rate));
    // The effect under test has had no valid prepare yet, so a refused rate must leave it at the
    // rate it was constructed with. Comparing with this twin pins that rate to 44100.
    twin->prepare (44100.0);
    fresh->prepare (48000.0);

    std::mt19937 rng (21);
    juce::AudioBuffer<float> b (2, 512), t (2, 512), f (2, 512);
    for (int block = 0; block < 60; ++block)
    {
        fillNoise (b, rng);
        t.makeCopyOf (b);
        fx->processBuffer (b);
        twin->processBuffer (t);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const auto x = b.getSample (ch, i);
                // The finite and bounded check covers the accepted 1 GHz rate too, where there is
                // no twin to compare with.
                ASSERT_TRUE (std::isfinite (x) && std::fabs (x) < 20.0f) << block << " " << i;
                if (c.refused)
                {
                    ASSERT_TRUE (sameBits (x, t.getSample (ch, i))) << block << " " << i;
                }
            }
    }

    // A valid prepare later: once the smoothers have come to rest, the effect sounds like a fresh
    // instance at that rate.
    fx->prepare (48000.0);
    for (int block = 0; block < 200; ++block)
    {
        fillNoise (b, rng);
        f.makeCopyOf (b);
        fx->processBuffer (b);
        fresh->processBuffer (f);
        // The fresh instance begins fading in at the first of these blocks while the other carries
        // earlier state. Comparison waits for 150 blocks, 76800 samples or 1.6 s, and then allows
        // a small tolerance.
        if (block < 150)
            continue;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (b.getSample (ch, i), f.getSample (ch, i), 1e-5) << block << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          EffectBadRate,
                          ::testing::Values (BadRateCase{"Zero", 0.0, true},
                                             BadRateCase{"Negative", -48000.0, true},
                                             BadRateCase{"NaN", std::nan (""), true},
                                             BadRateCase{"PlusInfinity", HUGE_VAL, true},
                                             BadRateCase{"MinusInfinity", -HUGE_VAL, true},
                                             BadRateCase{"OneGigahertz", 1.0e9, false}),
                          [] (const ::testing::TestParamInfo<BadRateCase>& info)
                          { return std::string (info.param.name); });

TEST (AudioDevEffect, SettersIgnoreValuesThatAreNotFinite)
{
    auto fx = std::make_unique<AudioDevEffect>();
    auto twin = std::make_unique<AudioDevEffect>();
    for (auto* e : {fx.get(), twin.get()})
    {
        setUpForRates (*e);
        e->prepare (48000.0);
    }
    // The valid settings are already in place, so ignoring a value means keeping the earlier one.
    // Falling back to a default or clamping infinity to the end of a range would separate the two
    // outputs.
    for (const double bad : {std::nan (""), HUGE_VAL, -HUGE_VAL})
    {
        fx->setHpfFrequency (bad);
        fx->setLpfFrequency (bad);
        fx->setDepth (bad);
        fx->setSpeed (bad);
        fx->setMix (bad);
        fx->setDrive (bad);
    }

    std::mt19937 rng (23);
    juce::AudioBuffer<float> b (2, 512), t (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        fillNoise (b, rng);
        t.makeCopyOf (b);
        fx->processBuffer (b);
        twin->processBuffer (t);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (sameBits (b.getSample (ch, i), t.getSample (ch, i)))
                    << block << " " << i;
    }
}

struct Settings
{
    bool power, mute;
    double hpf, lpf, depth, speed, mix, drive;
};

Settings randomSettings (std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    // Picks the exact ends of the range one time in ten each, since a plain uniform draw would
    // practically not hit them. Otherwise a second draw places the value: for 0 to 100, a first
    // draw of 0.5 and a second of 0.25 give 25.
    auto pick = [&] (double lo, double hi)
    {
        const double u = unit (rng);
        return u < 0.1 ? lo : u > 0.9 ? hi : lo + (hi - lo) * unit (rng);
    };
    // Spreads frequencies evenly per octave from 20 Hz to 20 kHz: a draw of 0.5 gives 20 × √1000,
    // about 632 Hz. One time in ten the top value is taken exactly.
    auto logHz = [&] { return unit (rng) < 0.1 ? 20000.0 : 20.0 * std::pow (1000.0, unit (rng)); };
    // A braced list is evaluated from left to right, so the draws reach the fields in a fixed
    // order and a seed reproduces the same settings. The two corners are independent, so the
    // high-pass may lie above the low-pass.
    return {unit (rng) > 0.15,
            unit (rng) > 0.7,
            logHz(),
            logHz(),
            pick (0.0, 100.0),
            pick (0.0, 100.0),
            pick (0.0, 100.0),
            pick (0.0, 100.0)};
}

// A template lets the effect and the reference chain take the same settings in the same order
// without sharing a base class.
template <typename Fx>
void apply (Fx& fx, const Settings& s)
{
    fx.setEnabled (s.power);
    fx.setMuteSource (s.mute);
    fx.setHpfFrequency (s.hpf);
    fx.setLpfFrequency (s.lpf);
    fx.setDepth (s.depth);
    fx.setSpeed (s.speed);
    fx.setMix (s.mix);
    fx.setDrive (s.drive);
}

class EffectRates : public ::testing::TestWithParam<double>
{
};

TEST_P (EffectRates, StayFiniteWithAnySettings)
{
    const double fs = GetParam();
    auto fx = std::make_unique<AudioDevEffect>();
    fx->prepare (fs);
    std::mt19937 rng (12);
    juce::AudioBuffer<float> b (2, 512);
    for (int done = 0; done < (int)(3.0 * fs); done += 512)
    {
        // New settings arrive at the first block and then every 4096 samples, which is about half
        // a second at 8 kHz but only 11 ms at 384 kHz, so smoothers are often redirected while
        // still moving. At the low rates the corners can exceed half the sample rate.
        if ((done / 512) % 8 == 0)
            apply (*fx, randomSettings (rng));
        fillNoise (b, rng, 1.0f);
        fx->processBuffer (b);
        // Comparisons with NaN are false, so this single bound rejects NaN and infinity as well as
        // runaway levels.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_LT (std::fabs (b.getSample (c, i)), 200.0f) << fs << " at " << done + i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates,
    EffectRates,
    ::testing::Values (
        8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0));

struct IdentityCase
{
    double fs;
    int channels;
    double reprepareAt;  // sample rate of a second prepare halfway, 0 for none
    // Blocks average about 512 samples. At 44.1 kHz a chance of 0.05 brings a change roughly every
    // 0.23 s, mostly in mid-glide, while 0.003 leaves nearly 4 s on average, enough for smoothers
    // to land.
    double changeChance; // chance of new settings at a block start
    double seconds;
    double cornerChance; // chance of new corner frequencies alone (automation)
};

void PrintTo (const IdentityCase& c, std::ostream* os)
{
    *os << c.fs << "Hz_" << c.channels << "ch_reprepare" << c.reprepareAt << "_change"
        << c.changeChance << "_corners" << c.cornerChance;
}

class EffectIdentity : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P (EffectIdentity, MatchesTheStraightChainBitForBit)
{
    // Seconds of noise with settings changed at random block starts, blocks of random length:
    // the optimised chain must give the straight chain's output to the bit. Rare changes leave
    // time for every smoother to come to rest (seconds for one heading to 0), which the chain
    // handles on a path of its own.
    const auto c = GetParam();
    auto fx = std::make_unique<AudioDevEffect>();
    auto ref = std::make_unique<ReferenceChain>();
    fx->prepare (c.fs);
    ref->prepare (c.fs);

    // The seed follows from rate and channel count, so a failing case repeats identically.
    std::mt19937 rng (13 + (unsigned)c.fs + (unsigned)c.channels);
    std::uniform_int_distribution<int> blockLength (1, 1024);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    juce::AudioBuffer<float> b (c.channels, 1024), r (c.channels, 1024);
    const int total = (int)(c.seconds * c.fs);
    bool reprepared = false;
    long long compared = 0;

    for (int done = 0; done < total;)
    {
        // The draw is made even when the chance is 0. Since unit yields values from 0 up to but
        // not including 1, a chance of 0 is then reliably off.
        if (unit (rng) < c.changeChance)
        {
            // Drawn once and applied to both chains; drawing separately would advance the
            // generator and give them different settings.
            const auto s = randomSettings (rng);
            apply (*fx, s);
            apply (*ref, s);
        }
        if (unit (rng) < c.cornerChance)
        {
            const double hpf = 20.0 * std::pow (1000.0, unit (rng));
            const double lpf = 20.0 * std::pow (1000.0, unit (rng));
            fx->setHpfFrequency (hpf);
            ref->setHpfFrequency (hpf);
            fx->setLpfFrequency (lpf);
            ref->setLpfFrequency (lpf);
        }
        // Happens once, at the first block start past the middle, with audio and settings already
        // in flight. The total is still counted in samples of the first rate: from 22050 to 96000
        // Hz, the remaining 88200 samples last about 0.9 s.
        if (c.reprepareAt > 0.0 && ! reprepared && done > total / 2)
        {
            fx->prepare (c.reprepareAt);
            ref->prepare (c.reprepareAt);
            reprepared = true;
        }

        const int n = blockLength (rng);
        // The last argument keeps the existing allocation. The buffers start at 1024 samples, the
        // longest block, so shorter blocks fit without allocating again.
        b.setSize (c.channels, n, false, false, true);
        fillNoise (b, rng, 0.8f);
        r.makeCopyOf (b, true);
        fx->processBuffer (b);
        // A null right pointer tells the reference chain to run in mono. It works on its own copy,
        // because the effect has already overwritten b.
        ref->processBlock (
            r.getWritePointer (0), c.channels == 2 ? r.getWritePointer (1) : nullptr, n);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (b.getSample (ch, i), r.getSample (ch, i)))
                    << "channel " << ch << " sample " << done + i;
        compared += n;
        done += n;
    }
    // The last block may run past the total, so the count can exceed it by up to 1023 samples.
    EXPECT_GE (compared, total);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          EffectIdentity,
                          ::testing::Values (IdentityCase{44100.0, 2, 0.0, 0.05, 8.0, 0.0},
                                             IdentityCase{48000.0, 2, 48000.0, 0.05, 8.0, 0.0},
                                             IdentityCase{48000.0, 1, 0.0, 0.05, 8.0, 0.0},
                                             IdentityCase{22050.0, 2, 96000.0, 0.05, 8.0, 0.0},
                                             IdentityCase{96000.0, 2, 44100.0, 0.05, 8.0, 0.0},
                                             IdentityCase{44100.0, 2, 0.0, 0.003, 30.0, 0.0},
                                             IdentityCase{48000.0, 1, 32000.0, 0.003, 30.0, 0.0},
                                             IdentityCase{48000.0, 2, 0.0, 0.003, 30.0, 0.3}));

} // namespace
