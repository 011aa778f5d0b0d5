/*
 * Turns a filter type, frequency, q and gain into normalised biquad coefficients. Peak, low-pass
 * and high-pass take their width from biquadQr; the shelves derive a slope from q instead.
 * BiquadStereo repeats the low-pass and high-pass formulas in its own fast path, so a change to
 * those here must be made there too.
 */
#include "Biquad/computeBiquadCoefficients.h"

#include <cmath>

double biquadQr (double q) noexcept
{
    // Converts a reciprocal bandwidth in octaves to a resonance: q = 0.5 gives 1 / (2 * 0.75),
    // about 0.667. q must be above 0.
    return 1.0 / (2.0 * std::sinh (biquadLn2 * 0.5 * (1.0 / q)));
}

BiquadCoefficients computeBiquadCoefficients (
    int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    BiquadCoefficients c;

    if (type < 0 || type > 4)
    {
        // Unknown design: pass the signal through rather than divide 0 by 0.
        c.a0 = 1.0;
        c.b0 = 1.0;
        return c;
    }

    const double w0 = frequency * biquadTwoPi / sampleRate;

    if (type == 0 || type == 3 || type == 4)
    {
        const double qr = biquadQr (q);
        const double alpha = std::sin (w0) / (qr + qr);

        if (type == 0)
        {
            // The square root of the linear gain; the centre gain is a * a. At 0 dB a is 1 and
            // numerator equals denominator, so the signal passes unchanged.
            const double a = std::pow (10.0, gainDb / 40.0);
            c.b0 = 1.0 + alpha * a;
            c.b1 = -2.0 * std::cos (w0);
            c.b2 = 1.0 - alpha * a;
            c.a0 = 1.0 + alpha / a;
            c.a1 = -2.0 * std::cos (w0);
            c.a2 = 1.0 - alpha / a;
        }
        else if (type == 3)
        {
            c.b0 = (1.0 - std::cos (w0)) * 0.5;
            c.b1 = 1.0 - std::cos (w0);
            c.b2 = (1.0 - std::cos (w0)) * 0.5;
            c.a0 = 1.0 + alpha;
            c.a1 = -2.0 * std::cos (w0);
            c.a2 = 1.0 - alpha;
        }
        else
        {
            c.b0 = (1.0 + std::cos (w0)) * 0.5;
            c.b1 = -(1.0 + std::cos (w0));
            c.b2 = (1.0 + std::cos (w0)) * 0.5;
            c.a0 = 1.0 + alpha;
            c.a1 = -2.0 * std::cos (w0);
            c.a2 = 1.0 - alpha;
        }
    }
    else
    {
        // Shelves: the slope S comes from q; u is the inverse slope.
        const double a = std::pow (10.0, gainDb / 40.0);
        // Maps q from 0.2 to 12 onto a slope from 0.3 to 1.5.
        const double s = (q - 0.2) / 11.8 * 1.2 + 0.3;
        const double b = 2.0 * std::sinh (biquadLn2 * 0.5 * (1.0 / s));
        const double u = (b * b - 2.0) / (a + 1.0 / a) + 1.0;
        // Undoes the step above: (u - 1) * (a + 1 / a) is b * b - 2, so r equals b apart from
        // rounding.
        const double r = std::sqrt ((u - 1.0) * (a + 1.0 / a) + 2.0);
        const double alpha = r * (std::sin (w0) * 0.5);
        const double beta = alpha * (2.0 * std::sqrt (a));
        const double cw = std::cos (w0);

        if (type == 1)
        {
            // Low shelf: the gain is a * a at the bottom and 1 at the top.
            c.b0 = a * ((a + 1.0) - (a - 1.0) * cw + beta);
            c.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cw);
            c.b2 = a * ((a + 1.0) - (a - 1.0) * cw - beta);
            c.a0 = (a + 1.0) + (a - 1.0) * cw + beta;
            c.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cw);
            c.a2 = (a + 1.0) + (a - 1.0) * cw - beta;
        }
        else
        {
            // High shelf, the mirror image.
            c.b0 = a * ((a + 1.0) + (a - 1.0) * cw + beta);
            c.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw);
            c.b2 = a * ((a + 1.0) + (a - 1.0) * cw - beta);
            c.a0 = (a + 1.0) - (a - 1.0) * cw + beta;
            c.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw);
            c.a2 = (a + 1.0) - (a - 1.0) * cw - beta;
        }
    }

    // a0 itself stays undivided, because each line here still needs it.
    c.a1 = c.a1 / c.a0;
    c.a2 = c.a2 / c.a0;
    c.b0 = c.b0 / c.a0;
    c.b1 = c.b1 / c.a0;
    c.b2 = c.b2 / c.a0;
    return c;
}
