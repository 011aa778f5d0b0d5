#!/usr/bin/env python3
"""Compares two raw 32-bit float renders of the check host's audio scenario.

  compare-raw.py REFERENCE.raw OTHER.raw [--ulps N]

The renders come from the same code built for two platforms. The DSP computes in
double precision and rounds to float at the end, so the only differences expected
are those of the C libraries' sin and pow in their last bits: after rounding to
float, a sample may differ by a few float ulps of the signal's scale. A sample
passes when |a - b| <= N * ulp(max(|a|, |b|, 2^-10)); the floor keeps near-silent
samples from asking for more than the signal's own precision.

Prints the largest difference and exits non-zero when a sample fails, the sizes
differ, or either render is silent or not finite.
"""

import argparse
import array
import math
import sys


def load(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % 4:
        raise ValueError("%s: size %d is no whole number of floats" % (path, len(data)))
    samples.frombytes(data)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def float_ulp(x):
    # Spacing of single-precision floats at magnitude x (x > 0, normal range).
    return 2.0 ** (math.frexp(x)[1] - 24)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("other")
    parser.add_argument("--ulps", type=float, default=4.0)
    args = parser.parse_args()

    a = load(args.reference)
    b = load(args.other)
    if len(a) != len(b) or not a:
        print("FAIL  sizes differ or empty: %d and %d samples" % (len(a), len(b)))
        return 1

    worst = 0.0
    worst_ratio = 0.0
    worst_index = 0
    failures = 0
    identical = 0
    peak = 0.0
    for i, (x, y) in enumerate(zip(a, b)):
        if not (math.isfinite(x) and math.isfinite(y)):
            print("FAIL  sample %d is not finite (%r, %r)" % (i, x, y))
            return 1
        peak = max(peak, abs(x))
        difference = abs(x - y)
        if difference == 0.0:
            identical += 1
            continue
        ratio = difference / float_ulp(max(abs(x), abs(y), 2.0 ** -10))
        if ratio > worst_ratio:
            worst_ratio, worst, worst_index = ratio, difference, i
        if ratio > args.ulps:
            failures += 1

    print("%d samples, %d identical, peak %.4f, largest difference %.3g (%.2f ulps at sample %d)"
          % (len(a), identical, peak, worst, worst_ratio, worst_index))
    if peak < 0.01:
        print("FAIL  the reference render is silent")
        return 1
    if failures:
        print("FAIL  %d samples differ by more than %g ulps" % (failures, args.ulps))
        return 1
    print("ok    within %g ulps" % args.ulps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
