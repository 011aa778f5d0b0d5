/*
 * Exercises an exponential smoother that moves current towards a target by a fixed fraction, the
 * coefficient, on each tick. The process call returns true while there is a change to report and
 * false once the value rests on its target, so owners can skip dependent work. The previous field
 * drives that answer: init and setSampleRate set it to differ from current, which forces one
 * report even without movement. The last test covers the parameter wrapper, which pairs a target
 * with such a smoother.
 */
#include "Smoothing/SmootherGeneric.h"
#include "Smoothing/SmoothedParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using AudioDev::Smoothing::SmootherGeneric;

namespace
{

struct CoefficientCase
{
    double timeMs;
    double sampleRate;
    double expected;
};

class SmootherCoefficient : public ::testing::TestWithParam<CoefficientCase>
{
};

TEST_P (SmootherCoefficient, MatchesTheTabulatedValue)
{
    const auto c = GetParam();
    SmootherGeneric<double> s;
    s.init (c.timeMs, 0.0);
    // The rate comes after init, so the coefficient has to be recomputed from the stored time. For
    // 20 ms at 44100 Hz that is 1 - exp (-4.605 / 882) ≈ 0.0052.
    s.setSampleRate (c.sampleRate);
    EXPECT_NEAR (s.coefficient, c.expected, 1e-10);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          SmootherCoefficient,
                          ::testing::Values (CoefficientCase{20.0, 44100.0, 0.0052074822},
                                             CoefficientCase{100.0, 44100.0, 0.0010436727},
                                             CoefficientCase{500.0, 44100.0, 0.0002088217},
                                             CoefficientCase{20.0, 48000.0, 0.0047853884},
                                             CoefficientCase{0.0, 48000.0, 1.0}));

TEST (SmootherGeneric, ConstructionGivesThe500MsCoefficientAt44100)
{
    SmootherGeneric<double> s;
    EXPECT_NEAR (s.coefficient, 0.0002088217, 1e-10);
    EXPECT_EQ (s.previous, 1.0);
    EXPECT_EQ (s.current, 0.0);
}

TEST (SmootherGeneric, StepResponseFollowsTheGeometricLaw)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        SmootherGeneric<double> s;
        s.init (20.0, 0.0);
        s.setSampleRate (rate);
        // Independent of the code under test: k from the time constant, residual (1 - k)^n.
        const double k = 1.0 - std::exp (-4.605 / (0.02 * rate));
        // 4.605 is about ln 100, so after 20 ms, 882 ticks at 44100 Hz, a hundredth of the step
        // remains.
        const int n99 = (int)(0.02 * rate);

        for (int n = 1; n <= n99; ++n)
        {
            ASSERT_TRUE (s.process (1.0)) << "tick " << n;
            ASSERT_NEAR (s.current, 1.0 - std::pow (1.0 - k, n), 1e-12) << "tick " << n;
        }

        EXPECT_NEAR (s.current, 0.99, 1e-4); // 99 % after timeMs
    }
}

TEST (SmootherGeneric, SnapsExactlyOntoTheTargetAndThenRests)
{
    for (const double target : {1.0, 0.0, -3.7, 19999.123})
    {
        SmootherGeneric<double> s;
        s.init (20.0, 0.5);
        int ticks = 0;
        // Geometric decay alone would not land on the target, so the loop ends only if the
        // smoother snaps. The tick limit turns an endless ramp into a failure instead of a hang.
        while (s.process (target))
            ASSERT_LT (++ticks, 10'000'000) << "never snapped";

        EXPECT_EQ (s.current, target);
        EXPECT_EQ (s.previous, target);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE (s.process (target));
            EXPECT_EQ (s.current, target);
        }
    }
}

TEST (SmootherGeneric, ReportsOneLastChangeWhenRoundingStopsTheValue)
{
    // Near the target the next value rounds onto the current one: that tick still reports a
    // change, the following one snaps.
    SmootherGeneric<double> s;
    s.init (20.0, 1.0 + 4.440892098500626e-16); // 2 ulp above 1
    // The step would be about 0.0052 × 4.4e-16 ≈ 2.3e-18, far below half an ulp, so the sum rounds
    // back to the same value.
    EXPECT_TRUE (s.process (1.0));
    EXPECT_EQ (s.current, 1.0 + 4.440892098500626e-16);
    EXPECT_FALSE (s.process (1.0));
    EXPECT_EQ (s.current, 1.0);
}

TEST (SmootherGeneric, SetSampleRateMakesTheNextTickReportAChange)
{
    for (const double value : {5.0, 0.0})
    {
        SmootherGeneric<double> s;
        s.init (20.0, value);
        s.process (value); // init also makes the first tick report a change
        EXPECT_FALSE (s.process (value));
        s.setSampleRate (48000.0);
        // Negation makes previous differ from current, except at zero, where -0.0 == 0.0 would
        // look like rest; 1.0 is used there instead.
        EXPECT_EQ (s.previous, value != 0.0 ? -value : 1.0);
        EXPECT_TRUE (s.process (value));
        EXPECT_EQ (s.current, value);
        EXPECT_FALSE (s.process (value));
    }
}

TEST (SmootherGeneric, InitAtTheTargetMakesNoRampAndZeroTimeJumps)
{
    SmootherGeneric<double> atRest;
    atRest.init (20.0, 1.0);
    // updateCoefficient set previous to -1, so the first tick reports a change (letting owners
    // compute what depends on the value) without moving; from then on it rests.
    EXPECT_TRUE (atRest.process (1.0));
    EXPECT_EQ (atRest.current, 1.0);
    EXPECT_FALSE (atRest.process (1.0));

    SmootherGeneric<double> jump;
    jump.init (0.0, 0.0);
    // A time of zero gives a coefficient of 1, so one tick covers the whole distance, and it still
    // has to report the change.
    EXPECT_EQ (jump.coefficient, 1.0);
    EXPECT_TRUE (jump.process (7.0));
    EXPECT_EQ (jump.current, 7.0);
}

TEST (SmootherGeneric, NaNCountsAsAChange)
{
    SmootherGeneric<double> s;
    s.init (20.0, 0.0);
    // NaN compares unequal even to itself, so a tick with a NaN target must not be mistaken for
    // rest.
    EXPECT_TRUE (s.process (std::nan ("")));
}

struct StuckCase
{
    // Used as the test name suffix, so it must be unique and limited to characters valid in a test
    // name.
    const char* name;
    double current;
    double previous;
};

class SmootherStuck : public ::testing::TestWithParam<StuckCase>
{
};

TEST_P (SmootherStuck, NonFiniteValueReturnsToItsTarget)
{
    const auto c = GetParam();
    SmootherGeneric<double> s;
    s.init (20.0, 0.0);
    s.setSampleRate (48000.0);
    // Written after the setup calls, because those set previous themselves. Equal infinities in
    // both fields matter: they compare equal and could pass for a value at rest.
    s.current = c.current;
    s.previous = c.previous;

    // The first tick reports a change (the owner recomputes from the target), then it rests.
    EXPECT_TRUE (s.process (3.0));
    EXPECT_EQ (s.current, 3.0);
    EXPECT_FALSE (s.process (3.0));
    EXPECT_EQ (s.current, 3.0);

    // And it still smooths: a new target is approached, not jumped to.
    EXPECT_TRUE (s.process (4.0));
    EXPECT_GT (s.current, 3.0);
    // One tick at 48 kHz moves by 0.0048 of the distance, to about 3.0048; a jump would give 4.
    EXPECT_LT (s.current, 3.01);
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    SmootherStuck,
    ::testing::Values (StuckCase{"NaN", std::nan (""), 1.0},
                       StuckCase{"NaNBothValues", std::nan (""), std::nan ("")},
                       StuckCase{"PlusInfinity", HUGE_VAL, 1.0},
                       StuckCase{"MinusInfinity", -HUGE_VAL, -HUGE_VAL}),
    [] (const ::testing::TestParamInfo<StuckCase>& info) { return std::string (info.param.name); });

TEST (SmootherGeneric, RefusesRatesThatAreNotFiniteAndPositive)
{
    // In the coefficient formula a rate of 0 would give 1 (a jump), a negative rate a negative
    // coefficient that moves away from the target, and +infinity 0, which never moves.
    for (const double bad : {0.0, -48000.0, std::nan (""), HUGE_VAL, -HUGE_VAL})
    {
        SmootherGeneric<double> s;
        s.init (20.0, 0.0);
        s.setSampleRate (48000.0);
        s.setSampleRate (bad);
        EXPECT_EQ (s.sampleRate, 48000.0) << bad;
        EXPECT_NEAR (s.coefficient, 0.0047853884, 1e-10) << bad;

        // Still a smoother that reaches its target.
        for (int i = 0; i < 48000; ++i)
            s.process (1.0);
        // 48000 ticks are one second, fifty times the smoothing time, so the value has long since
        // snapped and exact equality holds.
        EXPECT_EQ (s.current, 1.0) << bad;
    }
}

TEST (SmoothedParameter, StartsAtItsTargetWithoutRamp)
{
    SmoothedParameter p;
    EXPECT_EQ (p.target, 1.0);
    EXPECT_EQ (p.smoother.current, 1.0);
    EXPECT_EQ (p.smoother.timeMs, 20.0);
    for (int i = 0; i < 100; ++i)
    {
        p.smoother.process (p.target);
        // Only the value is checked, not the return of process, since a first tick may report a
        // change without moving.
        ASSERT_EQ (p.smoother.current, 1.0);
    }
}

} // namespace
