#pragma once

#include "Biquad/BiquadChannel.h"
#include "Biquad/BiquadCoefficients.h"

/**
    A stereo biquad: two channels with their own state and one shared design.

    Every setter stores its setting and redesigns both channels at once
    (`computeBiquadCoefficients`); the state runs on, so during a frequency sweep the new
    coefficients take effect from the next sample with no reset. Only `prepare` clears the state.

    The design frequency is limited to 0.49 × the sample rate: at or above half the sample rate
    the low-pass and high-pass designs put their poles on or outside the unit circle. (With the
    effect's corners of at most 20 kHz the limit acts only at sample rates below about 41 kHz.)

    The constructor designs nothing: until the first setter or `prepare` all coefficients are 0
    and the filter outputs 0.

    Units: `frequency` and `sampleRate` in Hz, `gainDb` in dB; `type` as in
    `computeBiquadCoefficients`.

    Real time: `process` allocates nothing. A redesign (sin, cos and four to five divisions for the
    low-pass and high-pass; sinh only when `q` changed) runs on every sample of a sweep.
*/
struct BiquadStereo
{
    /** Stores the rate (Hz), clears the state of both channels, then redesigns. A rate that is
        not finite and positive is refused (the filter keeps its rate but is still cleared). */
    void prepare (double newSampleRate) noexcept;

    void setType (int newType) noexcept;
    void setFrequency (double hz) noexcept;
    void setQ (double newQ) noexcept;
    void setGainDb (double newGainDb) noexcept;

    /** Redesigns both channels from the current settings; the state is not touched. */
    void updateCoefficients() noexcept;

    /** Filters one stereo sample in place: left through channel 0, then right through channel 1. */
    void process (double& left, double& right) noexcept
    {
        left = channels[0].process (left);
        right = channels[1].process (right);
    }

    //==============================================================================================
    BiquadChannel channels[2]; ///< 0 left, 1 right; both hold the same coefficients

    // Settings
    double sampleRate = 44100.0; ///< Hz
    double frequency = 1000.0;   ///< corner or centre frequency, Hz
    double q = 0.5;              ///< shape: reciprocal bandwidth in octaves, or shelf slope
    double gainDb = 0.0;         ///< peak and shelf gain, dB
    int type = 3;                ///< design type (3 low-pass)

private:
    void applyCoefficients (const BiquadCoefficients& c) noexcept;

    // What the current coefficients were designed from. A redesign with the same inputs would
    // give the same coefficients, so it is skipped; NaN marks "nothing designed yet".
    double designedFrequency = std::nan ("");
    double designedSampleRate = 0.0;
    double designedQ = 0.0;
    double designedGainDb = 0.0;
    int designedType = -1;

    // 2 Qr for the q in twoQrForQ, reused while q does not change (sinh is the dearest step of a
    // redesign).
    double twoQr = 0.0;
    double twoQrForQ = std::nan ("");
};
