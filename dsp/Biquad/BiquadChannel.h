#pragma once

#include <cmath>
#include <limits>

/**
    One channel of a biquad filter: coefficients and state, run as direct form I.

        y = b1 x1 + b0 x + b2 x2 - a1 y1 - a2 y2      (summed in this order)

    Outputs of magnitude below 2.22507e-308 (a subnormal just under the smallest normal double)
    are flushed to 0 before they are stored, so the recursion does not idle in subnormals.
    An output that is not finite (a NaN or an infinity at the input, or state that overflowed)
    clears the state and gives 0, so one bad sample cannot lock the filter into NaN.

    All ten fields start at 0, so a channel outputs 0 until it is given coefficients.

    Real time: `process` is a few multiply-adds and two tests; no allocation.
*/
struct BiquadChannel
{
    /** One step of the recursion; returns the output. */
    double process (double x) noexcept
    {
        double y = b1 * x1 + b0 * x + b2 * x2 - a1 * y1 - a2 * y2;

        // One test for the common case, a finite y at or above the flush threshold in magnitude;
        // zeros, tiny values and non-finite values take the slow path.
        const double magnitude = std::fabs (y);
        if (! (magnitude >= flushThreshold && magnitude <= std::numeric_limits<double>::max()))
        {
            if ((y > 0.0 && y < flushThreshold) || (y < 0.0 && y > -flushThreshold))
            {
                y = 0.0;
            }
            else if (! std::isfinite (y))
            {
                reset();
                return 0.0;
            }
        }

        y2 = y1;
        y1 = y;
        x2 = x1;
        x1 = x;
        return y;
    }

    /** Clears the state (x1, x2, y1, y2); the coefficients stay. */
    void reset() noexcept
    {
        x1 = 0.0;
        x2 = 0.0;
        y1 = 0.0;
        y2 = 0.0;
    }

    /** Outputs of smaller magnitude (and not 0) are stored and returned as 0: a subnormal just
        below the smallest normal double, not that value itself. */
    static constexpr double flushThreshold = 2.22507e-308;

    // Coefficients (a1, a2, b0, b1, b2 normalised by a0; a0 as designed, unused here)
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;

    // State: the last two inputs and outputs
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};
