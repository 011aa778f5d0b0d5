#pragma once

/**
    The six coefficients of one biquad design.

    `a1`, `a2`, `b0`, `b1`, `b2` are normalised (divided by `a0`); `a0` keeps the value the design
    computed (the recursion does not use it).
*/
struct BiquadCoefficients
{
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
};
