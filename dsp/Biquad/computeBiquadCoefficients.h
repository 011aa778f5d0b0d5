#pragma once

#include "Biquad/BiquadCoefficients.h"

/**
    Biquad design after the Audio EQ Cookbook (R. Bristow-Johnson), with two departures: `q`
    enters as the reciprocal of a bandwidth in octaves (alpha = sin(w0) / (2 Qr) with
    Qr = 1 / (2 sinh(ln2 / 2 / q))), and the shelves take their slope S from `q`
    (q 0.2 to 12 maps onto S 0.3 to 1.5).

    Types: 0 peaking equaliser, 1 low shelf, 2 high shelf, 3 low-pass, 4 high-pass. Any other
    type gives a pass-through (b0 = 1, a0 = 1, the rest 0).

    Units: `frequency` and `sampleRate` in Hz, `gainDb` in dB (peak and shelves only).
    The designs hold for q > 0 and 0 < frequency < sampleRate / 2; nothing is validated here
    (`BiquadStereo` limits the frequency before it calls the design).

    Real time: calls sin, cos, sinh (and for the peak and shelves pow and sqrt); no allocation.
*/
BiquadCoefficients computeBiquadCoefficients (
    int type, double frequency, double q, double gainDb, double sampleRate) noexcept;

/** The natural logarithm of 2 evaluated in single precision, widened to double. The designs use
    this value, not the double-precision 0.6931471805599453. */
inline constexpr double biquadLn2 = 0.6931471824645996;

/** The constant the designs use for 2 pi (slightly above the full-precision value). */
inline constexpr double biquadTwoPi = 6.28318530718;

/** Qr = 1 / (2 sinh (ln2 × 0.5 × (1 / q))): the part of the peak, low-pass and high-pass designs
    that depends on `q` alone. */
double biquadQr (double q) noexcept;
