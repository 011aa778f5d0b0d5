/*
 * Exercises one biquad channel sample by sample. Designed or hand-written coefficients go into a
 * channel, sines, constants or single values run through process, and the outputs are compared
 * with the transfer function, exact values or a second channel. Each call moves the history that
 * the next call reads, so a test that needs a clean start builds or copies its own channel. The
 * remaining tests fix the handling of tiny outputs, of non-finite input and of the stored history.
 */
#include "Biquad/BiquadChannel.h"
#include "Biquad/computeBiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{

constexpr double inf = std::numeric_limits<double>::infinity();

constexpr double pi = 3.14159265358979323846;

// Designs with q 0.5 and gain 0.0 and copies just the coefficients, so the history stays as a new
// channel has it.
BiquadChannel channelFor (int type, double frequency, double sampleRate)
{
    const auto c = computeBiquadCoefficients (type, frequency, 0.5, 0.0, sampleRate);
    BiquadChannel ch;
    ch.a0 = c.a0;
    ch.a1 = c.a1;
    ch.a2 = c.a2;
    ch.b0 = c.b0;
    ch.b1 = c.b1;
    ch.b2 = c.b2;
    return ch;
}

// Gives y = x as long as the other coefficients default to zero, which lets a test see the output
// handling without any filtering.
BiquadChannel passThrough()
{
    BiquadChannel ch;
    ch.b0 = 1.0;
    return ch;
}

// Evaluates the transfer function on the unit circle at w radians per sample, where z1 stands for
// one sample of delay. The denominator starts with 1.0 instead of a0, so a1 and a2 must already be
// divided by a0.
double expectedMagnitude (const BiquadChannel& c, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

// Amplitude of the steady-state response to a unit sine at f (Hz): least-squares fit of a sine
// and a cosine over the last second of three.
double measuredMagnitude (BiquadChannel ch, double f, double fs)
{
    // At 44100 Hz this runs 132300 samples and fits from 88200 on, which leaves two seconds for
    // the start-up transient to die away. The channel is a copy, so the caller's history does not
    // move.
    const int n = (int)(3.0 * fs);
    const int from = n - (int)fs;
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double phase = 2.0 * pi * f * i / fs;
        const double y = ch.process (std::sin (phase));
        if (i >= from)
        {
            const double s = std::sin (phase), c = std::cos (phase);
            ss += s * s;
            sc += s * c;
            cc += c * c;
            ys += y * s;
            yc += y * c;
        }
    }
    // Solves the 2 x 2 normal equations for y = a sin + b cos, and the amplitude is then the
    // length of (a, b). At 0 Hz or fs / 2 the sine is zero at the sample points and det vanishes,
    // so f has to lie strictly between them.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot (a, b);
}

TEST (BiquadChannel, OutputsZeroBeforeItHasCoefficients)
{
    BiquadChannel ch;
    for (const double x : {1.0, -3.0, 1e30})
        EXPECT_EQ (ch.process (x), 0.0);
}

struct ResponseCase
{
    int type;
    double corner, fs, f;
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (BiquadResponse, SineGainMatchesTheTransferFunction)
{
    const auto r = GetParam();
    const auto ch = channelFor (r.type, r.corner, r.fs);
    // The expected gain comes from the channel's own coefficients, so this checks the recursion,
    // while the corner and DC tests check the design itself.
    const double expected = expectedMagnitude (ch, 2.0 * pi * r.f / r.fs);
    EXPECT_NEAR (measuredMagnitude (ch, r.f, r.fs), expected, 1e-6);
}

// Corners and a few octaves either side, for both designs and three rates.
INSTANTIATE_TEST_SUITE_P (Table,
                          BiquadResponse,
                          ::testing::Values (ResponseCase{3, 1000.0, 44100.0, 1000.0},
                                             ResponseCase{3, 1000.0, 44100.0, 250.0},
                                             ResponseCase{3, 1000.0, 44100.0, 4000.0},
                                             ResponseCase{3, 1000.0, 44100.0, 16000.0},
                                             ResponseCase{4, 1000.0, 44100.0, 1000.0},
                                             ResponseCase{4, 1000.0, 44100.0, 125.0},
                                             ResponseCase{4, 1000.0, 44100.0, 8000.0},
                                             ResponseCase{3, 5000.0, 48000.0, 5000.0},
                                             ResponseCase{4, 200.0, 48000.0, 50.0},
                                             ResponseCase{3, 12000.0, 96000.0, 24000.0},
                                             ResponseCase{4, 80.0, 96000.0, 80.0}));

TEST (BiquadChannel, CornerGainIsTwoThirds)
{
    // With q 0.5 the cookbook's |H(w0)| = Qr = 1 / (2 sinh (ln 2)) = 2/3, w0 computed with the
    // design's own 2 pi constant.
    for (const int type : {3, 4})
    {
        const auto ch = channelFor (type, 1000.0, 44100.0);
        // Scales f so that 2 pi f / fs equals the w0 of the design, whose 2 pi is cut to twelve
        // digits. The 2/3 follows from sinh (ln 2) = (2 - 0.5) / 2 = 0.75 and 1 / (2 x 0.75).
        const double f = 1000.0 * 6.28318530718 / (2.0 * pi);
        EXPECT_NEAR (measuredMagnitude (ch, f, 44100.0), 2.0 / 3.0, 1e-6) << type;
    }
}

TEST (BiquadChannel, DcAndNyquistGains)
{
    struct Case
    {
        int type;
        double dc, nyquist;
    };
    for (const auto c : {Case{3, 1.0, 0.0}, Case{4, 0.0, 1.0}})
    {
        auto dc = channelFor (c.type, 1000.0, 44100.0);
        auto ny = channelFor (c.type, 1000.0, 44100.0);
        double yDc = 0.0, yNy = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            yDc = dc.process (1.0);
            // Alternating +1 and -1 is a full-scale signal at half the sample rate. The last
            // index, 44099, is odd, so the settled output can be negative and its absolute value
            // is compared.
            yNy = ny.process ((i & 1) != 0 ? -1.0 : 1.0);
        }
        EXPECT_NEAR (yDc, c.dc, 1e-9) << c.type;
        EXPECT_NEAR (std::fabs (yNy), c.nyquist, 1e-9) << c.type;
    }
}

TEST (BiquadChannel, FlushesOutputsBelowTheThresholdOnly)
{
    struct Case
    {
        double in, out;
    };
    // The flush threshold 2.22507e-308 lies just under the smallest normal double, about
    // 2.2250739e-308. The cases at and slightly above the threshold are therefore still subnormal,
    // yet must come through unchanged.
    const double smallestNormal = std::numeric_limits<double>::min();
    for (const auto c : {Case{1e-310, 0.0},
                         Case{-1e-310, 0.0},
                         Case{2.225073e-308, 2.225073e-308},
                         Case{-2.225073e-308, -2.225073e-308},
                         Case{2.22507e-308, 2.22507e-308}, // the threshold itself: strict test
                         Case{smallestNormal, smallestNormal},
                         Case{0.5, 0.5}})
    {
        auto ch = passThrough();
        const double y = ch.process (c.in);
        EXPECT_EQ (y, c.out) << c.in;
        EXPECT_EQ (ch.y1, c.out) << "stored output, " << c.in;
        // Flushing applies to the output and its history; the input history keeps the raw value,
        // even 1e-310.
        EXPECT_EQ (ch.x1, c.in) << "stored input, " << c.in;
    }
}

TEST (BiquadChannel, NonFiniteInputClearsTheStateInsteadOfLockingUp)
{
    for (const double bad : {std::nan (""), inf, -inf})
    {
        auto ch = channelFor (3, 1000.0, 44100.0);
        // Copied before any sample is processed, so it serves as the at-rest reference for the
        // comparison below.
        auto fresh = ch;
        for (int i = 0; i < 100; ++i)
            ch.process (std::sin (i * 0.1));

        // The bad value has to stay out of the history as well as the output. A single stored NaN
        // would come back through the feedback terms on every later sample.
        EXPECT_EQ (ch.process (bad), 0.0);
        // Afterwards the channel behaves exactly like one that starts from rest.
        for (int i = 0; i < 1000; ++i)
        {
            const double x = std::sin (i * 0.37);
            ASSERT_EQ (ch.process (x), fresh.process (x)) << i;
        }
    }
}

TEST (BiquadChannel, DirectFormOneOrderAndState)
{
    BiquadChannel ch;
    ch.b0 = 0.5;
    ch.b1 = 0.25;
    ch.b2 = 0.125;
    ch.a1 = -0.5;
    ch.a2 = 0.25;
    const double y0 = ch.process (1.0); // 0.5
    const double y1 = ch.process (2.0); // b1 x1 + b0 x - a1 y1 = 0.25 + 1.0 + 0.25
    // Exact equality works because each coefficient and input is a sum of powers of two. The
    // second output is 1.5, and b2 and a2 add nothing yet because the older history is still zero.
    EXPECT_EQ (y0, 0.5);
    EXPECT_EQ (y1, 0.25 * 1.0 + 0.5 * 2.0 + 0.5 * 0.5);
    EXPECT_EQ (ch.x1, 2.0);
    EXPECT_EQ (ch.x2, 1.0);
    EXPECT_EQ (ch.y1, y1);
    EXPECT_EQ (ch.y2, y0);
}

} // namespace
