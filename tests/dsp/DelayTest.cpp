/*
 * Checks a 20 ms interpolating delay line by feeding it signals whose delayed form is known in
 * advance: impulses, ramps, constants and sines. Samples go through process, which overwrites its
 * argument with the delayed value, and the tests also read the line's public state to check
 * buffer, rate and fraction. The delay time may be set before or after prepare and survives it,
 * while the sample history is cleared. Rates and times out of range and non-finite samples are
 * included, because the output must stay finite and the indices inside the buffer.
 */
#include "Delay/Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Line = AudioDev::Delay::Delay<20>;

namespace
{

constexpr double inf = std::numeric_limits<double>::infinity();

// The loop variable is a copy, so the in-place process leaves the input vector unchanged. The line
// keeps its state between calls: a second run on the same line continues from the first one's
// history.
std::vector<double> run (Line& d, const std::vector<double>& in)
{
    std::vector<double> out;
    for (double x : in)
    {
        d.process (x);
        out.push_back (x);
    }
    return out;
}

TEST (Delay, ImpulseAtFiveMsSplitsAcrossTwoSamples)
{
    Line d;
    d.setDelayTime (5.0);
    d.prepare (44100.0);
    // 5 ms at 44.1 samples per ms is 220.5 samples: 220 whole ones and a fraction of 0.5. The
    // impulse is therefore shared by outputs 220 and 221, and weights of 0.5 are exact in binary,
    // which permits the equality checks below.
    EXPECT_EQ (d.fraction, 0.5);

    std::vector<double> in (400, 0.0);
    in[0] = 1.0;
    const auto out = run (d, in);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i], (i == 220 || i == 221) ? 0.5 : 0.0) << i;
}

TEST (Delay, BufferIsTwentyMillisecondsAndAlwaysHoldsASample)
{
    struct Case
    {
        double fs;
        int size;
    };
    // The size is 0.02 × the rate, but at least one sample: 44100 gives 882, while 49 gives 0.98
    // and is raised to 1.
    for (const auto c : {Case{44100.0, 882},
                         Case{48000.0, 960},
                         Case{96000.0, 1920},
                         Case{8000.0, 160},
                         Case{384000.0, 7680},
                         Case{50.0, 1},
                         Case{49.0, 1},
                         Case{1.0, 1},
                         // Above 768 kHz the buffer keeps the length 768 kHz needs.
                         Case{768000.0, 15360},
                         Case{1.0e9, 15360},
                         // Rates that are not finite and positive are refused: the line keeps
                         // its rate (44100 Hz from construction).
                         Case{0.0, 882},
                         Case{-48000.0, 882},
                         Case{std::nan (""), 882},
                         Case{inf, 882}})
    {
        Line d;
        d.prepare (c.fs);
        EXPECT_EQ (d.size, c.size) << c.fs;
        EXPECT_EQ (d.buffer.size(), (size_t)c.size) << c.fs;
    }

    Line unprepared;
    EXPECT_EQ (unprepared.size, 882) << "a line has a buffer from construction";
}

struct RampCase
{
    double fs, delaySamples, expectedSamples;
};

class DelayRamp : public ::testing::TestWithParam<RampCase>
{
};

TEST_P (DelayRamp, RampProbeShowsTheDelayInSamples)
{
    // For a ramp x[n] = n the interpolated output is n minus the delay, so the difference reads
    // the delay directly.
    const auto c = GetParam();
    Line d;
    d.prepare (c.fs);
    d.setDelayTime (c.delaySamples / c.fs * 1000.0);
    // Three buffer lengths carry the indices past the wrap more than once, so a mistake at the
    // buffer's end would show up as a jump in the delay.
    const int n = 3 * d.size + 10;
    for (int i = 0; i < n; ++i)
    {
        double x = i;
        d.process (x);
        // Until the buffer has filled, delayed reads can still fall on the zeros from before the
        // ramp, and the difference would not be the delay.
        if (i > d.size + 2)
        {
            ASSERT_NEAR (i - x, c.expectedSamples, 1e-6) << i;
        }
    }
}

// Whole and fractional delays, one under a sample (read between input and previous), the
// longest the line serves, and requests it cannot serve (held inside the buffer).
INSTANTIATE_TEST_SUITE_P (Table,
                          DelayRamp,
                          ::testing::Values (RampCase{44100.0, 220.5, 220.5},
                                             RampCase{48000.0, 240.0, 240.0},
                                             RampCase{48000.0, 0.3, 0.3},
                                             RampCase{48000.0, 959.5, 959.5},
                                             RampCase{48000.0, 960.5, 959.0},
                                             RampCase{48000.0, 5000.0, 959.0},
                                             RampCase{48000.0, -3.0, 0.0},
                                             RampCase{100.0, 1.0, 1.0},
                                             RampCase{100.0, 2.5, 1.0},
                                             RampCase{20.0, 0.2, 0.2}));

TEST (Delay, VeryLowRatesAndBadTimesStayInsideTheBuffer)
{
    // Run under the address sanitizer: nothing here may read or write outside the buffer.
    for (const double fs : {0.0, 10.0, 49.0, 50.0, 99.0})
        for (const double ms : {0.0, 5.0, 10.0, 1e9, -1e9, std::nan ("")})
        {
            Line d;
            // 0.0 is refused, so that pass keeps the 882 samples from construction; 10 and 49 Hz
            // leave a buffer of a single sample.
            d.prepare (fs);
            d.setDelayTime (ms);
            for (int i = 0; i < 64; ++i)
            {
                double x = std::sin (i * 0.5);
                d.process (x);
                ASSERT_TRUE (std::isfinite (x));
            }
        }
}

TEST (Delay, ProcessBeforePrepareIsSafe)
{
    Line d;
    d.setDelayTime (10.0);
    std::vector<double> in (2000, 1.0);
    const auto out = run (d, in);
    // 10 ms at the 44100 Hz from construction is 441 samples, so the first input appears at index
    // 441 and silence comes before it.
    EXPECT_EQ (out[440], 0.0);
    EXPECT_EQ (out[441], 1.0);
}

TEST (Delay, SecondPrepareClearsTheHistory)
{
    Line d;
    d.setDelayTime (1.0);
    d.prepare (48000.0);
    run (d, std::vector<double> (500, 1.0));
    d.prepare (48000.0);
    // 1 ms at 48 kHz is 48 samples, so these 48 outputs are exactly the ones that would replay the
    // earlier ones if prepare kept the history.
    const auto out = run (d, std::vector<double> (48, 0.0));
    for (double y : out)
        ASSERT_EQ (y, 0.0);
    EXPECT_EQ (d.delayTimeMs, 1.0);
}

TEST (Delay, FeedbackZeroStoresTheInputHistory)
{
    Line d;
    d.setDelayTime (2.0);
    // 8000 Hz gives 160 slots, so the 100 writes below do not wrap and slot i still holds input i.
    d.prepare (8000.0);
    for (int i = 0; i < 100; ++i)
    {
        double x = 0.01 * i - 0.3;
        d.process (x);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (d.buffer[(size_t)i], 0.01 * i - 0.3);
}

TEST (Delay, NonFiniteInputOrHistoryDoesNotCirculate)
{
    for (const double bad : {std::nan (""), inf, -inf})
    {
        Line d;
        d.setDelayTime (1.0);
        d.prepare (48000.0);
        for (int i = 0; i < 2000; ++i)
        {
            double x = i == 100 ? bad : std::sin (i * 0.01);
            d.process (x);
            // The bad sample must neither pass straight through at i = 100 nor come out 48 samples
            // later, at 148.
            ASSERT_TRUE (std::isfinite (x)) << i;
        }

        // History that went bad by other means is cleared when it is read.
        d.buffer[(size_t)d.readIndex] = bad;
        for (int i = 0; i < 2000; ++i)
        {
            double x = 0.5;
            d.process (x);
            ASSERT_TRUE (std::isfinite (x)) << i;
        }
    }
}

TEST (Delay, RefusedRateKeepsTheRateAndStillClearsTheHistory)
{
    Line d;
    d.setDelayTime (5.0);
    d.prepare (48000.0);
    std::vector<double> in (300, 1.0);
    run (d, in);

    // A refused rate must not return early without clearing: the line is full of ones, and the
    // first 240 outputs of the silent run would repeat them.
    d.prepare (0.0);
    EXPECT_EQ (d.sampleRate, 48000.0);
    EXPECT_EQ (d.size, 960);
    EXPECT_EQ (d.fraction, 0.0) << "5 ms at 48 kHz is 240 whole samples";

    std::vector<double> silence (300, 0.0);
    for (const double x : run (d, silence))
        ASSERT_EQ (x, 0.0);
}

} // namespace
