#include "ModulatedDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Delay in ms per sample, read with a ramp probe (input n, output n - delay).
std::vector<double> delayTrace (ModulatedDelay& md, double fs, int warmUp, int n)
{
    std::vector<double> ms;
    for (int i = 0; i < warmUp + n; ++i)
    {
        double x = i;
        md.process (x);
        if (i >= warmUp)
            ms.push_back ((i - x) / fs * 1000.0);
    }
    return ms;
}

struct SweepCase
{
    double fs, rate, depth;
};

class ModulatedDelaySweep : public ::testing::TestWithParam<SweepCase>
{
};

TEST_P (ModulatedDelaySweep, SweepsBetweenFiveAndFivePlusFiveDepthMsAtTheRate)
{
    const auto c = GetParam();
    ModulatedDelay md;
    md.rate = c.rate;
    md.depth = c.depth;
    md.prepare (c.fs);

    const int period = (int)std::lround (c.fs / c.rate);
    const auto ms = delayTrace (md, c.fs, (int)c.fs, 2 * period + 2);

    const auto [lo, hi] = std::minmax_element (ms.begin(), ms.end());
    EXPECT_NEAR (*lo, 5.0, 1e-6);
    EXPECT_NEAR (*hi, 5.0 + 5.0 * c.depth, 1e-6);

    if (c.depth > 0.0)
    {
        // The sweep repeats after one period of the rate: upward crossings of the middle.
        const double mid = 5.0 + 2.5 * c.depth;
        std::vector<size_t> ups;
        for (size_t i = 1; i < ms.size(); ++i)
            if (ms[i - 1] < mid && ms[i] >= mid)
                ups.push_back (i);
        ASSERT_GE (ups.size(), 2u);
        EXPECT_NEAR ((double)(ups[1] - ups[0]), (double)period, 1.0);
    }
}

// The effect's rate range (Speed 0 % and 100 %), full and partial depth, and depth 0 (fixed).
INSTANTIATE_TEST_SUITE_P (Table,
                          ModulatedDelaySweep,
                          ::testing::Values (SweepCase{48000.0, 1.0, 1.0},
                                             SweepCase{48000.0, 0.1, 1.0},
                                             SweepCase{44100.0, 0.55, 0.4},
                                             SweepCase{8000.0, 1.0, 1.0},
                                             SweepCase{96000.0, 0.3, 0.0}));

TEST (ModulatedDelay, DelayFollowsTheOscillatorExactly)
{
    // ms = ((o + 1) × 0.5 × 5) × depth + 5 with o the sine read at the phase before the advance.
    ModulatedDelay md;
    md.rate = 1.0;
    md.depth = 1.0;
    md.prepare (48000.0);
    delayTrace (md, 48000.0, 48000, 0); // settle both smoothers

    for (int i = 0; i < 1000; ++i)
    {
        const double o = std::sin ((md.lfo.phase + md.lfo.phaseOffset) * 6.28318530718);
        double x = 0.0;
        md.process (x);
        ASSERT_EQ (md.delay.delayTimeMs, ((o + 1.0) * 0.5 * 5.0) * 1.0 + 5.0) << i;
    }
}

TEST (ModulatedDelay, RightSideRunsAQuarterCycleAhead)
{
    const double fs = 48000.0;
    ModulatedDelay left, right;
    right.lfo.phaseOffset = 0.25;
    for (auto* md : {&left, &right})
    {
        md->rate = 1.0;
        md->depth = 1.0;
        md->prepare (fs);
    }
    const int quarter = 12000;
    const auto l = delayTrace (left, fs, 48000, 2 * quarter);
    const auto r = delayTrace (right, fs, 48000, quarter);
    for (int i = 0; i < quarter; ++i)
        ASSERT_NEAR (r[(size_t)i], l[(size_t)(i + quarter)], 1e-6) << i;
}

TEST (ModulatedDelay, RateAndDepthRiseFromZeroAfterConstruction)
{
    ModulatedDelay md;
    md.rate = 1.0;
    md.depth = 1.0;
    md.prepare (48000.0);
    double x = 0.0;
    md.process (x);
    // First tick: rate 1 × k, depth 1 × k (100 ms) of their targets.
    EXPECT_NEAR (md.lfo.frequency, md.rateSmoother.coefficient, 1e-15);
    EXPECT_NEAR (md.depthSmoother.current, md.depthSmoother.coefficient, 1e-15);
    // The oscillator reads phase 0 (o = 0) on that sample.
    EXPECT_NEAR (md.delay.delayTimeMs, 2.5 * md.depthSmoother.coefficient + 5.0, 1e-12);
}

} // namespace
