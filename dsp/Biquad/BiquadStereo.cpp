#include "Biquad/BiquadStereo.h"

#include "Biquad/computeBiquadCoefficients.h"

#include <cmath>

void BiquadStereo::prepare (double newSampleRate) noexcept
{
    // A rate that is not finite and positive would make every design NaN or unstable: keep
    // the one the filter has.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    channels[0].reset();
    channels[1].reset();
    updateCoefficients();
}

void BiquadStereo::setType (int newType) noexcept
{
    type = newType;
    updateCoefficients();
}

void BiquadStereo::setFrequency (double hz) noexcept
{
    frequency = hz;
    updateCoefficients();
}

void BiquadStereo::setQ (double newQ) noexcept
{
    q = newQ;
    updateCoefficients();
}

void BiquadStereo::setGainDb (double newGainDb) noexcept
{
    gainDb = newGainDb;
    updateCoefficients();
}

void BiquadStereo::updateCoefficients() noexcept
{
    // Keep the design below half the sample rate, where the low-pass and high-pass stay stable.
    const double limit = 0.49 * sampleRate;
    const double f = frequency > limit ? limit : frequency;

    if (f == designedFrequency && sampleRate == designedSampleRate && q == designedQ
        && gainDb == designedGainDb && type == designedType)
        return;

    if (type != 3 && type != 4)
    {
        applyCoefficients (computeBiquadCoefficients (type, f, q, gainDb, sampleRate));
    }
    else
    {
        // The low-pass and high-pass of computeBiquadCoefficients, with the same operations in
        // the same order, so the result is the same to the bit. Two steps are shared:
        //  - 2 Qr depends on q alone and is kept while q stays;
        //  - b0 = b2 = b1 / a0 × ±0.5: (x × 0.5) / a0 equals (x / a0) × 0.5 exactly, because
        //    halving a normal number is exact and commutes with rounding, and x = 1 ± cos(w0)
        //    is either 0 or at least 2^-53, far above the subnormal range.
        if (! (q == twoQrForQ))
        {
            const double qr = biquadQr (q);
            twoQr = qr + qr;
            twoQrForQ = q;
        }

        const double w0 = f * biquadTwoPi / sampleRate;
        const double sinW0 = std::sin (w0);
        const double cosW0 = std::cos (w0);
        const double alpha = sinW0 / twoQr;

        BiquadCoefficients c;
        c.a0 = 1.0 + alpha;
        c.a1 = (-2.0 * cosW0) / c.a0;
        c.a2 = (1.0 - alpha) / c.a0;

        if (type == 3)
        {
            c.b1 = (1.0 - cosW0) / c.a0;
            c.b0 = c.b1 * 0.5;
        }
        else
        {
            c.b1 = (-(1.0 + cosW0)) / c.a0;
            c.b0 = -c.b1 * 0.5;
        }

        c.b2 = c.b0;
        applyCoefficients (c);
    }

    designedFrequency = f;
    designedSampleRate = sampleRate;
    designedQ = q;
    designedGainDb = gainDb;
    designedType = type;
}

void BiquadStereo::applyCoefficients (const BiquadCoefficients& c) noexcept
{
    for (auto& channel : channels)
    {
        channel.a0 = c.a0;
        channel.a1 = c.a1;
        channel.a2 = c.a2;
        channel.b0 = c.b0;
        channel.b1 = c.b1;
        channel.b2 = c.b2;
    }
}
