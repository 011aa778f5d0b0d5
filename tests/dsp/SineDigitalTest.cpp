/*
 * Pins down a sine oscillator driven by a phase counted in cycles: each call reads the sine at
 * phase plus offset, then advances the phase by increment. The rate and frequency setters derive
 * the increment, though tests also write increment and phase directly to reach exact positions.
 * Many comparisons are bit-exact, so the expected values must use the same truncated constant and
 * the same order of operations as the oscillator.
 */
#include "Osc/SineDigital.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using AudioDev::Osc::SineDigital;

namespace
{

// The short constant is deliberate in effect: with full precision the sine of a whole cycle would
// be about -2.4e-16, and the 4.1e-13 expected below would not match.
constexpr double twoPi = 6.28318530718;

TEST (SineDigital, QuarterStepsReadThePhaseBeforeTheAdvanceAndWrapOnce)
{
    SineDigital osc;
    osc.increment = 0.25;
    // The fifth call reads phase exactly 1.0, which does not wrap: sin (6.28318530718) ≈ 4.1e-13.
    // The arguments pass through volatile so that the expected values come from the same
    // run-time sin as the oscillator's, not from the compiler's constant folding (correctly
    // rounded, which a C library's sin need not be in the last bit).
    volatile double arguments[] = {
        0.0, 0.25 * twoPi, 0.5 * twoPi, 0.75 * twoPi, twoPi, 0.25 * twoPi};
    double expected[6];
    for (int i = 0; i < 6; ++i)
        expected[i] = std::sin (arguments[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (osc.getNextSample(), expected[i]) << i;

    EXPECT_NEAR (expected[4], 4.1e-13, 0.1e-13);
    EXPECT_EQ (osc.phase, 0.5); // 1.25 wrapped to 0.25 after the fifth call, then + 0.25
}

TEST (SineDigital, OffsetReversePolarityAndAmplitude)
{
    struct Case
    {
        double offset;
        bool reverse;
        int polarity;
        double amplitude, first;
    };
    // With phase 0 the first sample depends on the offset alone: a quarter cycle gives 1 and three
    // quarters give -1. Polarity 1 moves the range from -1..1 to 0..1, so those two become 1 and
    // 0.
    for (const auto c : {Case{0.0, false, 0, 1.0, 0.0},
                         Case{0.25, false, 0, 1.0, 1.0},
                         Case{0.25, true, 0, 1.0, -1.0},
                         Case{0.25, false, 1, 1.0, 1.0},
                         Case{0.75, false, 1, 1.0, 0.0},
                         Case{0.25, false, 0, 0.5, 0.5}})
    {
        SineDigital osc;
        osc.phaseOffset = c.offset;
        osc.reverse = c.reverse;
        osc.polarity = c.polarity;
        osc.amplitude = c.amplitude;
        EXPECT_NEAR (osc.getNextSample(), c.first, 1e-15)
            << c.offset << " " << c.reverse << " " << c.polarity;
    }
}

TEST (SineDigital, OffsetAbovePhaseOneWrapsOnce)
{
    SineDigital osc;
    osc.phaseOffset = 0.25;
    osc.phase = 0.9;
    // 0.9 + 0.25 = 1.15 is read as 0.15. A missing wrap would be noticed although sine is
    // periodic: the truncated twoPi would shift the result by about 2.4e-13, far above the
    // tolerance.
    EXPECT_NEAR (osc.getNextSample(), std::sin ((0.9 + 0.25 - 1.0) * twoPi), 1e-15);
}

TEST (SineDigital, IncrementFollowsRateAndFrequency)
{
    SineDigital osc;
    // The increment stays 0 until a setter runs; the first one then picks up the default frequency
    // of 1000.
    EXPECT_EQ (osc.increment, 0.0);
    osc.setSampleRate (48000.0);
    EXPECT_EQ (osc.increment, 1000.0 / 48000.0);
    osc.setFrequency (0.1);
    EXPECT_EQ (osc.increment, 0.1 / 48000.0);
}

TEST (SineDigital, SkewShapesThePhase)
{
    SineDigital osc;
    osc.skew = 100.0;
    // At full positive skew the curve is the square root of x, so 0.25 gives 0.5. At full negative
    // skew it is 1 - sqrt (1 - x), so 0.75 gives 0.5 as well.
    EXPECT_EQ (osc.skewPhase (0.25), 0.5);
    osc.skew = -100.0;
    EXPECT_EQ (osc.skewPhase (0.75), 0.5);
}

TEST (SineDigital, ZeroSkewGivesExactlyTheFullFormula)
{
    // The three powers are skipped at skew 0; the result must be the full expression's to the
    // bit, evaluated here independently.
    auto full = [] (double skew, double x)
    {
        const double b = std::pow (std::fabs (skew) / 100.0, 0.5);
        const double w = (skew + 100.0) / 200.0;
        const double c = std::pow (1.0 - x, 0.5);
        const double d = std::pow (x, 0.5);
        return ((1.0 - c) * (1.0 - w) + d * w) * b + (1.0 - b) * x;
    };

    std::mt19937 rng (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (const double skew : {0.0, -0.0})
    {
        SineDigital osc;
        osc.skew = skew;
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately. For x = -0.0
        // the full formula adds +0.0 and yields +0.0, which a plain return of x would not.
        for (const double x : {0.0, -0.0, 1.0, 0.5, 0.25, 1e-300, 1.0 - 1e-16})
            EXPECT_EQ (std::signbit (osc.skewPhase (x)), std::signbit (full (skew, x))) << x;
        for (int i = 0; i < 100000; ++i)
        {
            // The second half scales the values down by up to 2^-999 to cover very small phases,
            // which uniform draws practically never reach.
            const double x = i < 50000 ? unit (rng) : std::ldexp (unit (rng), -(i % 1000));
            ASSERT_EQ (osc.skewPhase (x), full (skew, x)) << x;
        }
    }
}

TEST (SineDigital, NonFinitePhaseRestartsAtZero)
{
    for (const double bad : {std::nan (""), HUGE_VAL, -HUGE_VAL})
    {
        SineDigital osc;
        osc.setSampleRate (48000.0);
        osc.setFrequency (1.0);
        osc.phase = bad;
        osc.getNextSample();
        // The phase must be exactly 0, not one increment further, or the comparison with the fresh
        // oscillator would be a sample out of step.
        EXPECT_EQ (osc.phase, 0.0) << bad;

        // From there it runs as a fresh oscillator.
        SineDigital fresh;
        fresh.setSampleRate (48000.0);
        fresh.setFrequency (1.0);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (osc.getNextSample(), fresh.getNextSample()) << bad << " " << i;
    }
}

TEST (SineDigital, IncrementOfACycleOrMoreKeepsThePhaseInsideOneCycle)
{
    SineDigital osc;
    osc.setSampleRate (1000.0);
    osc.setFrequency (2500.0); // 2.5 cycles per sample
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE (std::isfinite (osc.getNextSample()));
        ASSERT_GE (osc.phase, 0.0);
        // The bound includes 1.0 because a phase of exactly one does not wrap. Taking off a single
        // cycle would not be enough here: 2.5 would become 1.5.
        ASSERT_LE (osc.phase, 1.0);
    }
    EXPECT_EQ (osc.phase, 0.0) << "ten steps of 2.5 cycles end on a whole cycle";
}

TEST (SineDigital, RefusesRatesAndFrequenciesThatAreNotFinite)
{
    SineDigital osc;
    osc.setSampleRate (48000.0);
    osc.setFrequency (1.0);

    for (const double bad : {0.0, -48000.0, std::nan (""), HUGE_VAL})
        osc.setSampleRate (bad);
    for (const double bad : {std::nan (""), HUGE_VAL, -HUGE_VAL})
        osc.setFrequency (bad);

    EXPECT_EQ (osc.sampleRate, 48000.0);
    EXPECT_EQ (osc.frequency, 1.0);
    EXPECT_EQ (osc.increment, 1.0 / 48000.0);
}

} // namespace
