#pragma once

#include "Smoothing/SmootherGeneric.h"

#include <cmath>

namespace AudioDev::Distortion
{

/**
    Abstract stereo wave shaper that blends a shaped copy of a sample pair into the pair.

    Per sample, with a the smoothed `amount` (0 to 1) and g the smoothed make-up gain:
        mix    = a^0.5
        target = 10^((a × getMaxGainDb()) / 20)      (1 when `noMakeupGain`)
        out    = (1 - mix) × in + mix × (shape (in) × g)
    Both smoothers (20 ms) tick on every sample and start at 0, so after construction the amount
    and the make-up gain rise from 0 to their targets.

    Subclasses supply `shape` (both samples in place) and `getMaxGainDb` (the make-up gain in dB
    at amount 1).

    Real time: two smoother ticks and the blend per sample; the two powers are evaluated only on
    samples where the smoothed amount (or the make-up setting) changed, since they depend on
    nothing else. No allocation.
*/
class WaveShaperStereo
{
public:
    WaveShaperStereo()
    {
        amountSmoother.init (20.0, 0.0);
        gainSmoother.init (20.0, 0.0);
    }

    /** Replaces both samples by their shaped values. */
    virtual void shape (double& left, double& right) = 0;

    /** The make-up gain in dB at amount 1. */
    virtual double getMaxGainDb() = 0;

    /** Passes the rate (Hz) to both smoothers. */
    virtual void setSampleRate (double sampleRate)
    {
        amountSmoother.setSampleRate (sampleRate);
        gainSmoother.setSampleRate (sampleRate);
    }

    /** One stereo sample in place. */
    void process (double& left, double& right)
    {
        amountSmoother.process (amount);
        updatePowers (amountSmoother.current);
        gainSmoother.process (cachedGainTarget);
        blend (left, right, cachedMix, gainSmoother.current);
    }

    /** True when both smoothers rest on their targets (see SmootherGeneric::isAtRest). */
    bool smoothersAtRest()
    {
        if (! amountSmoother.isAtRest (amount))
            return false;

        updatePowers (amount);
        return gainSmoother.isAtRest (cachedGainTarget);
    }

    /** Snaps both smoothers onto their targets, as their next ticks would (after a true
        `smoothersAtRest`). */
    void snapSmoothers() noexcept
    {
        amountSmoother.snapTo (amount);
        gainSmoother.snapTo (cachedGainTarget);
    }

    /** `process` for smoothers at rest (after `snapSmoothers`): the ticks are skipped. */
    void processAtRest (double& left, double& right)
    {
        blend (left, right, cachedMix, gainSmoother.current);
    }

    //==============================================================================================
    double amount = 0.0;       ///< target amount, 0 to 1
    bool noMakeupGain = false; ///< true: make-up gain fixed at 1

    AudioDev::Smoothing::SmootherGeneric<double> amountSmoother;
    AudioDev::Smoothing::SmootherGeneric<double> gainSmoother;

private:
    // mix = a^0.5 and the make-up gain target for the smoothed amount a; both depend on nothing
    // else, so they are recomputed only when a (or the make-up setting) changed.
    void updatePowers (double a)
    {
        const double maxGainDb = getMaxGainDb();

        if (! (a == cachedAmount && maxGainDb == cachedMaxGainDb
               && noMakeupGain == cachedNoMakeupGain))
        {
            cachedMix = std::pow (a, 0.5);
            cachedGainTarget = noMakeupGain ? 1.0 : std::pow (10.0, (a * maxGainDb) / 20.0);
            cachedAmount = a;
            cachedMaxGainDb = maxGainDb;
            cachedNoMakeupGain = noMakeupGain;
        }
    }

    void blend (double& left, double& right, double mix, double g)
    {
        double sL = left;
        double sR = right;
        shape (sL, sR);

        left = (1.0 - mix) * left + mix * (sL * g);
        right = (1.0 - mix) * right + mix * (sR * g);
    }

    // mix and make-up gain target for the inputs they were computed from (NaN: none yet).
    double cachedAmount = std::nan ("");
    double cachedMaxGainDb = std::nan ("");
    bool cachedNoMakeupGain = false;
    double cachedMix = 0.0;
    double cachedGainTarget = 1.0;
};

} // namespace AudioDev::Distortion
