#pragma once

#include <cmath>

namespace AudioDev::Osc
{

/**
    Abstract phase-accumulator oscillator.

    The phase runs in cycles from 0 to 1 and advances by `increment` = `frequency` / `sampleRate`
    per sample. Each output reads the waveform (supplied by a subclass) at the phase before the
    advance, shifted by `phaseOffset` (cycles), optionally reversed (1 - phase) and skewed
    (`skew` in percent, -100 to 100; 0 leaves the phase as it is), scaled by `amplitude`, and
    mapped onto 0 to 1 when `polarity` is 1 (bipolar -1 to 1 otherwise).

    The wrap steps subtract 1 once and a phase of exactly 1 stays 1, so `phase` and
    `phaseOffset` must lie in 0 to 1 and the frequency below the sample rate. A phase that has
    gone non-finite restarts at 0; rates that are not finite and positive, and frequencies that
    are not finite, are refused.

    Units: `frequency` and `sampleRate` in Hz, phases in cycles, `skew` in percent.

    Real time: one waveform evaluation per sample and, only when `skew` is not 0, three powers;
    no allocation.
*/
class OscDigital
{
public:
    /** The waveform at `phase` (cycles, 0 to 1). */
    virtual double waveform (double phase) = 0;

    /** Stores the rate (Hz) and recomputes the increment. The phase runs on. A rate that is
        not finite and positive is refused (the oscillator keeps its rate): 0 would make the
        increment infinite. */
    void setSampleRate (double newSampleRate) noexcept
    {
        if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
            return;

        sampleRate = newSampleRate;
        increment = frequency / newSampleRate;
    }

    /** Stores the frequency (Hz) and recomputes the increment. A frequency that is not finite is
        refused (the oscillator keeps its frequency). */
    void setFrequency (double hz) noexcept
    {
        if (! std::isfinite (hz))
            return;

        frequency = hz;
        increment = hz / sampleRate;
    }

    /** The output for the current phase; then the phase advances by one sample. */
    double getNextSample()
    {
        double p = phase + phaseOffset;
        if (p > 1.0)
            p = p - 1.0;

        if (reverse)
            p = 1.0 - p;

        double v = waveform (skewPhase (p));

        if (polarity == 1)
            v = (v + 1.0) * 0.5;

        phase = phase + increment;

        // For a finite phase the test is `phase > 1`; it also catches a phase that went NaN.
        if (! (phase <= 1.0))
        {
            phase = phase - 1.0;

            // Only a phase that was not finite, or an increment of a cycle or more, lands
            // outside 0 to 1 after the one wrap: restart at 0, or keep the fraction of a cycle.
            if (! (phase <= 1.0))
                phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
        }
        else if (phase < 0.0)
        {
            // Only a negative increment or a phase that was not finite get here.
            phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
        }

        return v * amplitude;
    }

    /** Bends the phase x (0 to 1) towards sqrt(x) (skew 100) or 1 - sqrt(1 - x) (skew -100). */
    double skewPhase (double x) const noexcept
    {
        // With skew 0 the weight b is pow(0, 0.5) = +0, and for x in 0 to 1 the skewed term is
        // finite and not negative, so the full expression is (+0) + 1 × x: exactly x + 0.0.
        // Skipping the three powers then changes no bit of the result.
        if (skew == 0.0 && x >= 0.0 && x <= 1.0)
            return x + 0.0;

        const double b = std::pow (std::fabs (skew) / 100.0, 0.5);
        const double w = (skew + 100.0) / 200.0;
        const double c = std::pow (1.0 - x, 0.5);
        const double d = std::pow (x, 0.5);
        return ((1.0 - c) * (1.0 - w) + d * w) * b + (1.0 - b) * x;
    }

    //==============================================================================================
    // Settings
    double sampleRate = 44100.0; ///< Hz
    double frequency = 1000.0;   ///< Hz
    bool reverse = false;        ///< read the phase as 1 - phase
    int polarity = 0;            ///< 1: unipolar 0 to 1; otherwise bipolar -1 to 1
    double phaseOffset = 0.0;    ///< cycles, 0 to 1, added when reading

    // State
    double phase = 0.0;     ///< cycles, 0 to 1
    double increment = 0.0; ///< cycles per sample; 0 until a rate or frequency is set

    // Shape
    double skew = 0.0;      ///< percent, -100 to 100
    double amplitude = 1.0; ///< output scale
};

} // namespace AudioDev::Osc
