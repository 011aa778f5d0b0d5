/*
 * Tests a stereo half-wave rectifier that blends the input with a shaped and amplified copy. The
 * amount sets both blend and makeup gain and is smoothed, so the gain tests first run silence
 * until the smoothers have settled. Left keeps positive halves and right keeps negative ones. One
 * test rebuilds the whole calculation with separate smoothers and requires identical bits.
 */
#include "AudioDevEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Rectifier = AudioDevEffect::Rectifier;

namespace
{

// Silence still advances the smoothers, since they move once per processed sample whatever the
// input.
void settle (Rectifier& r, int samples)
{
    for (int i = 0; i < samples; ++i)
    {
        double l = 0.0, rr = 0.0;
        r.process (l, rr);
    }
}

TEST (Rectifier, ShapeKeepsPositiveHalfWavesLeftAndNegativeRight)
{
    struct Case
    {
        double inL, inR, outL, outR;
    };
    for (const auto c :
         {Case{0.3, 0.3, 0.3, 0.0}, Case{-0.3, -0.3, 0.0, -0.3}, Case{0.0, 0.0, 0.0, 0.0}})
    {
        Rectifier r;
        double l = c.inL, rr = c.inR;
        r.shape (l, rr);
        EXPECT_EQ (l, c.outL);
        EXPECT_EQ (rr, c.outR);
    }
    Rectifier r;
    EXPECT_EQ (r.getMaxGainDb(), 12.0);
}

struct GainCase
{
    double drivePercent;
    // With a the amount, the kept half has gain (1 - sqrt a) + sqrt a x 10^(12a / 20) and the
    // other half 1 - sqrt a. Drive 50 gives a = 0.25, so 0.5 + 0.5 x 1.41254 = 1.20627 and 0.5.
    double positiveGain, negativeGain; // left channel; the right mirrors with the sign reversed
    bool noMakeupGain;
};

class RectifierGain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P (RectifierGain, SettledGainsByDrive)
{
    const auto c = GetParam();
    Rectifier r;
    r.setSampleRate (44100.0);
    r.amount = c.drivePercent * 0.5 / 100.0; // as the effect's Drive setter writes it
    r.noMakeupGain = c.noMakeupGain;
    settle (r, 3 * 44100);

    // The right input is the inverse of the left, so both channels are in their kept half, or both
    // in their removed half, at the same time.
    for (const double x : {0.5, -0.5, 0.01, -0.8})
    {
        double l = x, rr = -x;
        r.process (l, rr);
        const double expected = x > 0.0 ? c.positiveGain * x : c.negativeGain * x;
        EXPECT_NEAR (l, expected, 1e-7) << "left, x " << x;
        EXPECT_NEAR (rr, -expected, 1e-7) << "right, x " << -x;
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          RectifierGain,
                          ::testing::Values (GainCase{0.0, 1.0, 1.0, false},
                                             GainCase{50.0, 1.2062688, 0.5, false},
                                             GainCase{100.0, 1.7037567, 0.2928932, false},
                                             GainCase{100.0, 1.0, 0.2928932, true}));

TEST (Rectifier, NothingMovesBetweenChannels)
{
    Rectifier r;
    r.setSampleRate (48000.0);
    r.amount = 0.5;
    std::mt19937 rng (5);
    std::normal_distribution<double> noise;
    for (int i = 0; i < 48000; ++i)
    {
        double l = noise (rng), rr = 0.0;
        r.process (l, rr);
        // Each call silences the other channel in turn, so leakage is looked for in both
        // directions.
        ASSERT_EQ (rr, 0.0) << i;
        double l2 = 0.0, r2 = noise (rng);
        r.process (l2, r2);
        ASSERT_EQ (l2, 0.0) << i;
    }
}

TEST (Rectifier, ReusedPowersGiveTheStraightResultBitForBit)
{
    // The two powers are recomputed only when the smoothed amount moves; compare with a straight
    // per-sample evaluation while the amount jumps around and settles.
    Rectifier r;
    AudioDev::Smoothing::SmootherGeneric<double> amountS, gainS;
    amountS.init (20.0, 0.0);
    gainS.init (20.0, 0.0);
    r.setSampleRate (48000.0);
    amountS.setSampleRate (48000.0);
    gainS.setSampleRate (48000.0);

    std::mt19937 rng (9);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    for (int i = 0; i < 48000 * 6; ++i)
    {
        // Picks a new target between 0 and 0.5 every half second, long enough to settle in
        // between, so both the moving and the resting path are compared.
        if (i % 24000 == 0)
            r.amount = (unit (rng) + 1.0) * 0.25;
        double l = unit (rng), rr = unit (rng);
        const double inL = l, inR = rr;
        r.process (l, rr);

        amountS.process (r.amount);
        const double a = amountS.current;
        const double mix = std::pow (a, 0.5);
        // The gain smoother must be ticked even when the amount stands still, because it is still
        // catching up with the last power. Keep the order of operations here, as regrouping can
        // change the last bits.
        gainS.process (std::pow (10.0, (a * 12.0) / 20.0));
        const double g = gainS.current;
        const double eL = (1.0 - mix) * inL + mix * ((inL >= 0.0 ? inL : 0.0) * g);
        const double eR = (1.0 - mix) * inR + mix * ((inR <= 0.0 ? inR : 0.0) * g);
        ASSERT_EQ (l, eL) << i;
        ASSERT_EQ (rr, eR) << i;
    }
}

TEST (Rectifier, AmountRisesOverTwentyMilliseconds)
{
    Rectifier r;
    r.setSampleRate (44100.0);
    r.amount = 0.5;
    settle (r, 882);
    // 882 samples are 20 ms at 44100 Hz, by which time 99 % of the step is covered. The gain
    // follows the already smoothed amount, so it trails its final value of about 1.995.
    EXPECT_NEAR (r.amountSmoother.current, 0.99 * 0.5, 1e-4);
    EXPECT_LT (r.gainSmoother.current, std::pow (10.0, 6.0 / 20.0)); // still behind
}

} // namespace
