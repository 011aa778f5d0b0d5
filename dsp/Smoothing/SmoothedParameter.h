#pragma once

#include "Smoothing/SmootherGeneric.h"

/**
    A target value together with the 20 ms smoother that follows it.

    The smoother starts at the target (1.0), so there is no ramp at start-up. The owner ticks it
    once per sample with `smoother.process (target)` and reads `smoother.current`.
*/
struct SmoothedParameter
{
    SmoothedParameter() { smoother.init (20.0, 1.0); }

    double target = 1.0;
    AudioDev::Smoothing::SmootherGeneric<double> smoother;
};
