#pragma once

#include <cmath>

namespace AudioDev::Smoothing
{

/**
    One-pole exponential smoother.

    Each tick moves the value a fixed fraction (`coefficient`) of the remaining distance towards
    the target the caller passes, so that a step is 99 % done after `timeMs` milliseconds
    (the residual after `timeMs` is e^logTarget = e^-4.605 ≈ 0.01). When a tick would not
    change the value any more, the value snaps exactly onto the target, so a smoother never
    rests a few units in the last place away from it.

    Each tick reports whether the value changed, so that owners recompute derived quantities
    (filter coefficients, oscillator increments) only on samples where the value moved.

    Units: `timeMs` in milliseconds, `sampleRate` in Hz; the value has the owner's unit.

    Real time: `process` is a multiply-add and one comparison, with no maths-library call, no
    allocation and no lock; the exponential is evaluated only in `updateCoefficient`, which
    `init` and `setSampleRate` call from the owner's set-up code.
*/
template <typename T>
class SmootherGeneric
{
public:
    SmootherGeneric() { updateCoefficient(); }

    /** Sets the time (ms) in which a step is 99 % done and the start value, without a ramp. */
    void init (T newTimeMs, T initialValue)
    {
        current = initialValue;
        timeMs = newTimeMs;
        updateCoefficient();
    }

    /** Stores the rate (Hz) and recomputes the coefficient. The value is not reset, but the
        next tick reports a change, so the owner recomputes what depends on the rate.
        A rate that is not finite and positive is refused: the smoother keeps its rate (a rate of
        0 or below, or NaN, would make the coefficient jump, grow or turn NaN). */
    virtual void setSampleRate (T newSampleRate)
    {
        if (std::isfinite (newSampleRate) && newSampleRate > T (0))
            sampleRate = newSampleRate;

        updateCoefficient();
    }

    /** Recomputes `coefficient` from `timeMs` and `sampleRate` and makes the next tick report a
        change (`previous` is set to a value `current` cannot produce by standing still). */
    void updateCoefficient()
    {
        if (timeMs != T (0))
            coefficient = T (1) - std::exp (logTarget / (timeMs * T (0.001) * sampleRate));
        else
            coefficient = T (1);

        previous = current != T (0) ? -current : T (1);
    }

    /** One tick towards `target`; afterwards the owner reads `current`.
        Returns true when the value changed, false when it snapped (or stayed) on the target.
        A value that has gone non-finite restarts at the target (reported as a change, so the
        owner recomputes from it); a finite value never takes that path. */
    bool process (T target) noexcept
    {
        const T next = (target - current) * coefficient + current;

        // != is true for unordered operands as well: a NaN on either side counts as a change.
        if (next != previous)
        {
            // A non-finite value (or one that overflowed) gives NaN here; left alone it would
            // never leave.
            if (std::isnan (next))
            {
                current = target;
                previous = target;
                return true;
            }

            previous = current;
            current = next;
            return true;
        }

        current = target;
        previous = target;
        return false;
    }

    /** True when ticks towards `target` would only snap: the value and `previous` already equal
        the (finite) target, so every tick leaves them there and returns false. Lets an owner
        skip ticks for a stretch in which the target does not change (after `snapTo`). */
    bool isAtRest (T target) const noexcept
    {
        return current == target && previous == target && std::isfinite (target)
               && std::isfinite (coefficient);
    }

    /** What a tick does to a smoother at rest: value and `previous` become exactly the target. */
    void snapTo (T target) noexcept
    {
        current = target;
        previous = target;
    }

    //==============================================================================================
    // Settings
    T sampleRate = T (44100.0); ///< Hz
    T timeMs = T (500.0);       ///< ms until a step is 99 % done

    // Coefficient
    T coefficient = T (0); ///< fraction of the remaining distance covered per tick, in (0, 1]

    // State
    T current = T (0);  ///< the smoothed value
    T previous = T (1); ///< the value before the last change; a tick landing on it is no change

    // Natural logarithm of the residual left after timeMs (e^-4.605 ≈ 0.01).
    T logTarget = T (-4.605);
};

} // namespace AudioDev::Smoothing
