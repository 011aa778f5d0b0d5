#pragma once

#include "Delay/Delay.h"
#include "Osc/SineDigital.h"
#include "Smoothing/SmootherGeneric.h"

/**
    A delay line whose length a sine oscillator sweeps between 5 and 10 ms.

    Per sample: the rate smoother (20 ms) follows `rate` and retunes the oscillator when it moves;
    the depth smoother (100 ms) follows `depth`; the delay becomes
        ms = ((o + 1) × 0.5 × 5) × depth + 5        (o the oscillator output, -1 to 1)
    and the sample is replaced by the delayed signal alone (no dry part, no feedback).

    The owner writes `depth` (0 to 1) and `rate` (Hz) directly and sets `lfo.phaseOffset` after
    construction. Both smoothers start at 0, so the sweep's rate and depth rise from 0 after
    construction; a later `prepare` keeps the oscillator's phase and the smoothed values.

    Real time: `process` allocates nothing and calls the maths library once per sample (the
    oscillator's sine); `prepare` allocates the delay buffer and must not run on the audio thread.
*/
struct ModulatedDelay
{
    ModulatedDelay()
    {
        depthSmoother.init (100.0, 0.0);
        rateSmoother.init (20.0, 0.0);
    }

    /** Prepares the delay line (new zeroed buffer), the oscillator and both smoothers (Hz). */
    void prepare (double sampleRate)
    {
        delay.prepare (sampleRate);
        lfo.setSampleRate (sampleRate);
        depthSmoother.setSampleRate (sampleRate);
        rateSmoother.setSampleRate (sampleRate);
    }

    /** Replaces `sample` by the swept-delay output: `advanceSweep`, then the delay line. */
    void process (double& sample) noexcept
    {
        advanceSweep();
        delay.process (sample);
    }

    /** The first half of `process`: ticks both smoothers, reads the oscillator and sets the
        delay time for this sample. The sweep depends on no signal, so an owner may run it ahead
        of the signal work of the same sample (letting the sine overlap with that work) and then
        call `delay.process`. */
    void advanceSweep() noexcept
    {
        if (rateSmoother.process (rate))
            lfo.setFrequency (rateSmoother.current);

        const double o = lfo.getNextSample();

        depthSmoother.process (depth);
        setSweptDelay (o, depthSmoother.current);
    }

    /** True when both smoothers rest on their targets (see SmootherGeneric::isAtRest). */
    bool smoothersAtRest() const noexcept
    {
        return rateSmoother.isAtRest (rate) && depthSmoother.isAtRest (depth);
    }

    /** Snaps both smoothers onto their targets, as their next ticks would. */
    void snapSmoothers() noexcept
    {
        rateSmoother.snapTo (rate);
        depthSmoother.snapTo (depth);
    }

    /** `advanceSweep` for a smoother state at rest (after `snapSmoothers`): the ticks would
        change nothing and report no change, so they are skipped. */
    void advanceSweepAtRest() noexcept
    {
        setSweptDelay (lfo.getNextSample(), depthSmoother.current);
    }

private:
    void setSweptDelay (double o, double dd) noexcept
    {
        const double ms = ((o + 1.0) * 0.5 * 5.0) * dd + 5.0;
        delay.setDelayTime (ms);
    }

public:
    double depth = 0.0; ///< sweep depth target, 0 to 1
    double rate = 1.0;  ///< sweep rate target, Hz

    AudioDev::Delay::Delay<20> delay;
    AudioDev::Osc::SineDigital lfo;
    AudioDev::Smoothing::SmootherGeneric<double> depthSmoother;
    AudioDev::Smoothing::SmootherGeneric<double> rateSmoother;
};
