/*
 * Checks the biquad design from two sides: its coefficients against tabulated numbers, and its
 * gain by evaluating the transfer function at chosen frequencies. The returned a1, a2, b0, b1 and
 * b2 are already divided by a0, while a0 itself comes back undivided, so the gain calculation uses
 * 1 as the leading denominator term. Further cases pin the exact constants behind the design and
 * the result for a type outside 0 to 4.
 */
#include "Biquad/computeBiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{

constexpr double pi = 3.14159265358979323846;

// |H(e^jw)| of a normalised biquad, straight from the transfer function.
double magnitudeAt (const BiquadCoefficients& c, double w)
{
    // This is z^-1 on the unit circle, hence the negative angle; its square serves the two-sample
    // delay.
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

struct WorkedExample
{
    int type;
    double frequency;
    double a0, a1, a2, b0, b1, b2; // a0 NaN where no value is given
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample>
{
};

TEST_P (WorkedExamples, MatchAt44100)
{
    const auto e = GetParam();
    const auto c = computeBiquadCoefficients (e.type, e.frequency, 0.5, 0.0, 44100.0);
    // The table marks a missing a0 with NaN, which would fail a comparison within any tolerance,
    // so it has to be skipped explicitly.
    if (! std::isnan (e.a0))
    {
        EXPECT_NEAR (c.a0, e.a0, 1e-9);
    }
    EXPECT_NEAR (c.a1, e.a1, 1e-9);
    EXPECT_NEAR (c.a2, e.a2, 1e-9);
    EXPECT_NEAR (c.b0, e.b0, 1e-9);
    EXPECT_NEAR (c.b1, e.b1, 1e-9);
    EXPECT_NEAR (c.b2, e.b2, 1e-9);
}

// At 1000 Hz, w0 ≈ 0.142476 and sin (w0) ≈ 0.141995. With Qr ≈ 2/3, alpha is 0.141995 / (4/3) ≈
// 0.106496, giving a0 = 1 + alpha ≈ 1.106496 and a2 = (1 - alpha) / a0 ≈ 0.807508. The low-pass
// and high-pass rows at this frequency share a0, a1 and a2 and differ only in the b values.
INSTANTIATE_TEST_SUITE_P (Table,
                          WorkedExamples,
                          ::testing::Values (WorkedExample{3,
                                                           1000.0,
                                                           1.106495739,
                                                           -1.789193466,
                                                           0.8075080905,
                                                           0.004578656232,
                                                           0.009157312464,
                                                           0.004578656232},
                                             WorkedExample{4,
                                                           1000.0,
                                                           1.106495739,
                                                           -1.789193466,
                                                           0.8075080905,
                                                           0.899175389,
                                                           -1.798350778,
                                                           0.899175389},
                                             WorkedExample{4,
                                                           20.0,
                                                           std::nan (""),
                                                           -1.995726743,
                                                           0.9957348453,
                                                           0.997865397,
                                                           -1.995730794,
                                                           0.997865397}));

TEST (computeBiquadCoefficients, UsesTheSinglePrecisionLn2AndTheShortTwoPi)
{
    // Exact equality is deliberate: replacing either constant with a more precise one would alter
    // the low bits of the coefficients.
    EXPECT_EQ (biquadLn2, (double)std::log (2.0f));
    EXPECT_EQ (biquadTwoPi, 6.28318530718);
    // q 0.5: sinh (ln2) ≈ 0.75, so Qr ≈ 2/3 (off by about 2e-9 through the single-precision ln2).
    EXPECT_NEAR (biquadQr (0.5), 2.0 / 3.0, 1e-8);
    // Fails if Qr is computed from the double-precision ln2, a difference the tolerance of 1e-8
    // above would let through.
    EXPECT_NE (biquadQr (0.5), 1.0 / (2.0 * std::sinh (std::log (2.0))));
}

struct ResponseCase
{
    // 0 is a peak, 1 a low shelf, 2 a high shelf, 3 a low-pass and 4 a high-pass.
    int type;
    double frequency, q, gainDb;
    double at;       // where to evaluate: Hz; 0 is DC, -1 is Nyquist
    double expectDb; // expected |H| in dB
};

class DesignResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (DesignResponse, HasTheDesignedGain)
{
    const auto r = GetParam();
    const double fs = 48000.0;
    const auto c = computeBiquadCoefficients (r.type, r.frequency, r.q, r.gainDb, fs);
    // This uses the full-precision pi, while the design uses 6.28318530718. Rows that evaluate at
    // the centre or corner therefore scale their frequency by 6.28318530718 / (2 pi): the 2 pi
    // cancels here, and w becomes the design's own w0.
    const double w = r.at < 0.0 ? pi : 2.0 * pi * r.at / fs;
    // The decibel value needs a non-zero magnitude, so the table has no row for the low-pass at
    // Nyquist or the high-pass at DC, where the response vanishes. The Qr error of about 2e-9
    // shifts a corner by only some 3e-8 dB, well inside the tolerance.
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (c, w)), r.expectDb, 1e-6);
}

// Peak gain at the centre, shelf gain at DC or Nyquist, unity on the other side, and the
// low-pass and high-pass corners at Qr = 2/3 (-3.52 dB, the cookbook's |H(w0)| = Q).
INSTANTIATE_TEST_SUITE_P (
    Table,
    DesignResponse,
    ::testing::Values (ResponseCase{0, 1000.0, 1.0, 6.0, 1000.0 * 6.28318530718 / (2.0 * pi), 6.0},
                       ResponseCase{
                           0, 1000.0, 1.0, -12.0, 1000.0 * 6.28318530718 / (2.0 * pi), -12.0},
                       ResponseCase{0, 1000.0, 1.0, 6.0, 0.0, 0.0},
                       ResponseCase{1, 300.0, 1.0, 6.0, 0.0, 6.0},
                       ResponseCase{1, 300.0, 1.0, 6.0, -1.0, 0.0},
                       ResponseCase{2, 3000.0, 4.0, -9.0, -1.0, -9.0},
                       ResponseCase{2, 3000.0, 4.0, -9.0, 0.0, 0.0},
                       ResponseCase{3,
                                    2000.0,
                                    0.5,
                                    0.0,
                                    2000.0 * 6.28318530718 / (2.0 * pi),
                                    20.0 * std::log10 (2.0 / 3.0)},
                       ResponseCase{4,
                                    2000.0,
                                    0.5,
                                    0.0,
                                    2000.0 * 6.28318530718 / (2.0 * pi),
                                    20.0 * std::log10 (2.0 / 3.0)},
                       ResponseCase{3, 2000.0, 0.5, 0.0, 0.0, 0.0},
                       ResponseCase{4, 2000.0, 0.5, 0.0, -1.0, 0.0}));

TEST (computeBiquadCoefficients, UnknownTypePassesTheSignalThrough)
{
    // The values lie just below the valid range, just above it and far outside. With b0 at 1 and
    // the other terms at 0 the output equals the input, and an a0 of 1 keeps any division by it
    // harmless.
    for (const int type : {-1, 5, 42})
    {
        const auto c = computeBiquadCoefficients (type, 1000.0, 0.5, 0.0, 44100.0);
        EXPECT_EQ (c.a0, 1.0);
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
    }
}

} // namespace
