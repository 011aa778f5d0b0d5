#pragma once

#include "Osc/OscDigital.h"

#include <cmath>

namespace AudioDev::Osc
{

/**
    Sine oscillator: sin (phase × 6.28318530718).

    The constant is the one the effect was tuned with, about 4.1e-13 above the full-precision
    2 pi, so a phase of exactly 1 gives about 4.1e-13 rather than a rounding of 0.
*/
class SineDigital final : public OscDigital
{
public:
    double waveform (double phase) override { return std::sin (phase * 6.28318530718); }
};

} // namespace AudioDev::Osc
