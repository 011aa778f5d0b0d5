/*
 * Tests a two-channel biquad that redesigns itself when its parameters change. Setters and prepare
 * are called in turn, then either the coefficients of both channels are compared exactly with the
 * design function or audio is run through process, which overwrites left and right in place. A
 * parameter change must keep the filter history, whereas prepare must clear it. Sweeps with seeded
 * random input check that fast corner changes keep the output finite and bounded.
 */
#include "Biquad/BiquadStereo.h"
#include "Biquad/computeBiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// ASSERT macros return from this helper alone, not from the calling test. Callers wrap it in
// ASSERT_NO_FATAL_FAILURE so that the first mismatch ends their sweep too.
void expectDesign (const BiquadStereo& f, const BiquadCoefficients& c)
{
    for (const auto& ch : f.channels)
    {
        ASSERT_EQ (ch.a0, c.a0);
        ASSERT_EQ (ch.a1, c.a1);
        ASSERT_EQ (ch.a2, c.a2);
        ASSERT_EQ (ch.b0, c.b0);
        ASSERT_EQ (ch.b1, c.b1);
        ASSERT_EQ (ch.b2, c.b2);
    }
}

TEST (BiquadStereo, OutputsZeroUntilItIsDesigned)
{
    BiquadStereo f;
    double l = 0.7, r = -0.2;
    f.process (l, r);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 0.0);
}

TEST (BiquadStereo, SweptDesignsAreTheDesignFunctionsBitForBit)
{
    // The coefficient update shares work between samples (2 Qr per q, b0 from b1); every result
    // must still be exactly the design function's, here over sweeps of frequency and q.
    std::mt19937 rng (7);
    // Drawing the logarithm gives each octave the same share of the samples, so very low corners
    // are covered as densely as high ones. The top of 20 kHz stays under 0.49 x 44100 = 21609 Hz,
    // so the frequency limit does not interfere at these rates.
    std::uniform_real_distribution<double> logF (std::log (0.05), std::log (20000.0));
    for (const double fs : {44100.0, 48000.0, 96000.0, 384000.0})
        for (const int type : {3, 4, 0, 1, 2})
        {
            BiquadStereo f;
            f.setType (type);
            f.setGainDb (type < 3 ? 4.5 : 0.0);
            f.prepare (fs);
            for (const double q : {0.5, 0.3, 2.0})
            {
                // Comparison waits for the following setFrequency, so a value shared between
                // updates that was left over from the old q would show up in the first result.
                f.setQ (q);
                for (int i = 0; i < 2000; ++i)
                {
                    const double hz = std::exp (logF (rng));
                    f.setFrequency (hz);
                    ASSERT_NO_FATAL_FAILURE (
                        expectDesign (f, computeBiquadCoefficients (type, hz, q, f.gainDb, fs)))
                        << "fs " << fs << " type " << type << " q " << q << " f " << hz;
                }
            }
        }
}

TEST (BiquadStereo, DesignFrequencyIsLimitedBelowNyquist)
{
    struct Case
    {
        double fs, requested, designed;
    };
    // The limit is 0.49 of the sample rate: 22050 Hz gives 10804.5 Hz and 8000 Hz gives 3920 Hz.
    // At 44100 Hz it is 21609 Hz, so a request for 20 kHz is used as it is.
    for (const auto c : {Case{22050.0, 20000.0, 0.49 * 22050.0},
                         Case{32000.0, 20000.0, 0.49 * 32000.0},
                         Case{8000.0, 4000.0, 0.49 * 8000.0},
                         Case{44100.0, 20000.0, 20000.0},
                         Case{48000.0, 20000.0, 20000.0}})
        for (const int type : {3, 4})
        {
            BiquadStereo f;
            f.setType (type);
            f.prepare (c.fs);
            f.setFrequency (c.requested);
            // The stored frequency remains the requested one; the limit affects just the design. A
            // later prepare at a higher rate can then still reach the full request.
            EXPECT_EQ (f.frequency, c.requested);
            ASSERT_NO_FATAL_FAILURE (
                expectDesign (f, computeBiquadCoefficients (type, c.designed, 0.5, 0.0, c.fs)))
                << c.fs;
        }
}

class BiquadSweep : public ::testing::TestWithParam<double>
{
};

TEST_P (BiquadSweep, StaysFiniteAndBoundedWithBothCornersSwept)
{
    const double fs = GetParam();
    BiquadStereo hp, lp;
    hp.setType (4);
    lp.setType (3);
    hp.prepare (fs);
    lp.prepare (fs);

    std::mt19937 rng (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    const int sweep = (int)(2.0 * fs);
    double peak = 0.0;
    // Up and down 20 Hz - 20 kHz over two seconds each (the corners moving opposite ways), then
    // one second held at the top.
    for (int i = 0; i < 3 * sweep; ++i)
    {
        // At 44100 Hz sweep is 88200, so t falls from 1 to 0 by that sample and is back near 1 at
        // 176400. The high-pass goes from 20 Hz to 20 kHz and back while the low-pass does the
        // reverse. When the hold begins, t becomes 0 and the high-pass corner jumps from about 20
        // Hz to 20 kHz in one sample.
        const double t = i < 2 * sweep ? std::fabs (1.0 - (double)i / sweep) : 0.0;
        const double up = 20.0 * std::pow (1000.0, 1.0 - t);
        const double down = 20.0 * std::pow (1000.0, t);
        hp.setFrequency (up);
        lp.setFrequency (i < 2 * sweep ? down : 20000.0);
        double l = noise (rng), r = noise (rng);
        hp.process (l, r);
        lp.process (l, r);
        // Needed besides the peak check, because fmax ignores a NaN when its other argument is a
        // number.
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i;
        peak = std::fmax (peak, std::fmax (std::fabs (l), std::fabs (r)));
    }
    EXPECT_LT (peak, 4.0);
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          BiquadSweep,
                          ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0));

TEST (BiquadStereo, FrequencyChangeKeepsStateAndPrepareClearsIt)
{
    BiquadStereo f;
    f.setType (3);
    f.prepare (44100.0);
    for (int i = 0; i < 50; ++i)
    {
        double l = 1.0, r = -1.0;
        f.process (l, r);
    }
    // A copy taken after 50 constant samples, so the history compared below is not just zeros.
    const BiquadChannel before = f.channels[0];
    f.setFrequency (3000.0);
    EXPECT_EQ (f.channels[0].x1, before.x1);
    EXPECT_EQ (f.channels[0].x2, before.x2);
    EXPECT_EQ (f.channels[0].y1, before.y1);
    EXPECT_EQ (f.channels[0].y2, before.y2);
    // Proves that the new frequency reached the coefficients; otherwise the unchanged history
    // would show nothing.
    EXPECT_NE (f.channels[0].b0, before.b0);

    f.prepare (44100.0); // same rate: still cleared
    for (const auto& ch : f.channels)
    {
        EXPECT_EQ (ch.x1, 0.0);
        EXPECT_EQ (ch.x2, 0.0);
        EXPECT_EQ (ch.y1, 0.0);
        EXPECT_EQ (ch.y2, 0.0);
    }
}

TEST (BiquadStereo, UnknownTypePassesTheSignalThrough)
{
    BiquadStereo f;
    // Type 9 has no design, and the output must equal the input exactly, without rounding. The
    // inverted right input would also expose swapped channels.
    f.setType (9);
    f.prepare (48000.0);
    for (int i = 0; i < 100; ++i)
    {
        const double x = std::sin (0.3 * i) + 0.25;
        double l = x, r = -x;
        f.process (l, r);
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, -x);
    }
}

} // namespace
