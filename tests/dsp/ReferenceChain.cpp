/*
 * Processes audio one sample at a time through a high-pass, a low-pass, a half-wave drive stage
 * and a modulated delay, then mixes the result with the dry input. Setters store targets;
 * processSample moves the smoothers towards them and redesigns a filter when its corner moves.
 * Each stage keeps its own history, and prepare must set the sample rate before processing at a
 * new rate. The mono or stereo block entry converts between float and double around that
 * per-sample path.
 */
#include "ReferenceChain.h"

#include <cmath>

void ReferenceChain::Smoother::init (double t, double value)
{
    current = value;
    timeMs = t;
    update();
}

void ReferenceChain::Smoother::setRate (double sr)
{
    sampleRate = sr;
    update();
}

void ReferenceChain::Smoother::update()
{
    // The factor leaves about 1 % of a step after timeMs, since exp (-4.605) is about 0.01. For 20
    // ms at 44100 Hz that is 882 ticks with k near 0.0052. A time of zero gives k = 1, an
    // immediate jump, and avoids the division.
    k = timeMs != 0.0 ? 1.0 - std::exp (-4.605 / (timeMs * 0.001 * sampleRate)) : 1.0;
    // Picks a value different from current, so the first tick reports a change even when the
    // target is already reached and the caller applies the starting value once.
    previous = current != 0.0 ? -current : 1.0;
}

bool ReferenceChain::Smoother::tick (double target)
{
    // Comparing with the value before current detects a standstill, and also rounding that flips
    // between two neighbouring values. Then current snaps to the exact target, which lets later
    // tests such as w == 0.0 succeed. The snap returns false, so a filter keeps the design of its
    // last moving step.
    const double next = (target - current) * k + current;
    if (next != previous)
    {
        previous = current;
        current = next;
        return true;
    }
    current = target;
    previous = target;
    return false;
}

void ReferenceChain::Filter::design()
{
    double f = frequency;
    if (f > 0.49 * sampleRate)
        f = 0.49 * sampleRate;

    // The logarithm is taken in float and then widened, so it differs from the double ln 2 after
    // about seven digits. Using the double version would alter the low bits of the coefficients.
    const double ln2 = (double)std::log (2.0f);
    const double w0 = f * 6.28318530718 / sampleRate;
    const double qr = 1.0 / (2.0 * std::sinh (ln2 * 0.5 * (1.0 / q)));
    const double alpha = std::sin (w0) / (qr + qr);
    double a0 = 1.0 + alpha, a1 = -2.0 * std::cos (w0), a2 = 1.0 - alpha, b0, b1, b2;
    // Any type other than 3 gets the high-pass. The low-pass numerator sums to 2 - 2 cos w0, equal
    // to the denominator's sum, which makes its DC gain 1; the high-pass reaches 1 at half the
    // sample rate in the same way.
    if (type == 3)
    {
        b0 = (1.0 - std::cos (w0)) * 0.5;
        b1 = 1.0 - std::cos (w0);
        b2 = (1.0 - std::cos (w0)) * 0.5;
    }
    else
    {
        b0 = (1.0 + std::cos (w0)) * 0.5;
        b1 = -(1.0 + std::cos (w0));
        b2 = (1.0 + std::cos (w0)) * 0.5;
    }
    c[0] = a0;
    c[1] = a1 / a0;
    c[2] = a2 / a0;
    c[3] = b0 / a0;
    c[4] = b1 / a0;
    c[5] = b2 / a0;
}

void ReferenceChain::Filter::clear()
{
    for (auto& channel : s)
        for (auto& v : channel)
            v = 0.0;
}

double ReferenceChain::Filter::step (int ch, double x)
{
    double* st = s[ch];
    // The state holds the last two inputs, then the last two outputs, newest first in each pair.
    // Floating-point addition is not associative, so reordering these terms can change the last
    // bit.
    double y = c[4] * st[0] + c[3] * x + c[5] * st[1] - c[1] * st[2] - c[2] * st[3];
    // Keeps a decaying tail from circulating ever smaller subnormal values through the feedback.
    if ((y > 0.0 && y < 2.22507e-308) || (y < 0.0 && y > -2.22507e-308))
        y = 0.0;
    // Older values move first; storing y before this copy would lose the previous output.
    st[3] = st[2];
    st[2] = y;
    st[1] = st[0];
    st[0] = x;
    return y;
}

ReferenceChain::Sweep::Sweep()
{
    depthSmoother.init (100.0, 0.0);
    rateSmoother.init (20.0, 0.0);
    size = (int)(sampleRate * 0.02);
    buffer.assign ((size_t)size, 0.0);
}

// Clears the delay history but leaves the oscillator phase and the smoothed values as they are. At
// 48000 Hz the buffer has 960 slots, so a 5 ms delay of 240 samples puts the read index at -240 +
// 960 = 720.
void ReferenceChain::Sweep::prepare (double sr)
{
    sampleRate = sr;
    writeIndex = 0;
    readIndex = 0;
    size = (int)(sr * 0.02);
    buffer.assign ((size_t)size, 0.0);
    const double s = delayTimeMs * 0.001 * sampleRate;
    readIndex = writeIndex - (int)s;
    if (readIndex < 0)
        readIndex += size;
    fraction = s - (int)s;

    oscRate = sr;
    increment = oscFrequency / sr;
    depthSmoother.setRate (sr);
    rateSmoother.setRate (sr);
}

void ReferenceChain::Sweep::process (double& x)
{
    if (rateSmoother.tick (rate))
    {
        oscFrequency = rateSmoother.current;
        increment = oscFrequency / oscRate;
    }

    double p = phase + phaseOffset;
    // The wrap is needed for the roots below: a phase of 1.0 plus the offset 0.25 would make 1 - p
    // negative and its power NaN, even with zero skew.
    if (p > 1.0)
        p = p - 1.0;
    const double b = std::pow (std::fabs (skew) / 100.0, 0.5);
    const double w = (skew + 100.0) / 200.0;
    const double cc = std::pow (1.0 - p, 0.5);
    const double d = std::pow (p, 0.5);
    // With skew 0, b is 0 and this reduces to p, a plain sine. The phase advances after it has
    // been read, so the first sample uses the starting phase.
    const double skewed = ((1.0 - cc) * (1.0 - w) + d * w) * b + (1.0 - b) * p;
    const double o = std::sin (skewed * 6.28318530718) * 1.0;
    phase = phase + increment;
    if (phase > 1.0)
        phase = phase - 1.0;

    depthSmoother.tick (depth);
    // Maps the sine from -1..1 to 0..5 ms, scales it by depth and adds 5 ms, so full depth sweeps
    // 5 to 10 ms, well inside the 20 ms buffer.
    delayTimeMs = ((o + 1.0) * 0.5 * 5.0) * depthSmoother.current + 5.0;
    const double s = delayTimeMs * 0.001 * sampleRate;
    readIndex = writeIndex - (int)s;
    if (readIndex < 0)
        readIndex += size;
    fraction = s - (int)s;

    const int prev = readIndex - 1 < 0 ? size - 1 : readIndex - 1;
    // Equal indices mean a delay under one sample. That slot still holds the oldest value, so the
    // current input is used in its place.
    const double cur = readIndex == writeIndex ? x : buffer[(size_t)readIndex];
    const double y = fraction * buffer[(size_t)prev] + (1.0 - fraction) * cur;
    // The feedback factor is zero, so for a finite y the input alone is stored. This must happen
    // before x is overwritten with the output.
    buffer[(size_t)writeIndex] = y * 0.0 + x;
    x = y;
    if (++readIndex == size)
        readIndex = 0;
    if (++writeIndex == size)
        writeIndex = 0;
}

ReferenceChain::ReferenceChain()
{
    sweepR.phaseOffset = 0.25;
    hp.type = 4;
    hp.frequency = 20.0;
    hp.design();
    lp.type = 3;
    lp.frequency = 20000.0;
    lp.design();
    // Wet gain starts at 1, while power and dry start at 0 and fade in. The corner smoothers also
    // start at 0, so the first processed samples move the corners up from near 0 Hz, away from the
    // designs made above.
    gain.init (20.0, 1.0);
    power.init (20.0, 0.0);
    dry.init (20.0, 0.0);
    hpfS.init (20.0, 0.0);
    lpfS.init (20.0, 0.0);
    amountS.init (20.0, 0.0);
    makeupS.init (20.0, 0.0);
}

void ReferenceChain::prepare (double sr)
{
    sweepL.prepare (sr);
    sweepR.prepare (sr);
    hp.sampleRate = sr;
    hp.clear();
    hp.design();
    lp.sampleRate = sr;
    lp.clear();
    lp.design();
    amountS.setRate (sr);
    makeupS.setRate (sr);
    gain.setRate (sr);
    power.setRate (sr);
    dry.setRate (sr);
    hpfS.setRate (sr);
    lpfS.setRate (sr);
}

void ReferenceChain::setDepth (double percent)
{
    sweepL.depth = sweepR.depth = percent / 100.0;
}

void ReferenceChain::setSpeed (double percent)
{
    // Maps 0..100 % to 0.1..1 Hz; 50 % gives 0.55.
    sweepL.rate = sweepR.rate = percent / 100.0 * 0.9 + 0.1;
}

void ReferenceChain::setMix (double percent)
{
    // Maps 0..100 % to -48..+24 dB, so unity gain lies at two thirds of the range.
    gainTarget = std::pow (10.0, (percent / 100.0 * 72.0 - 48.0) / 20.0);
}

void ReferenceChain::setDrive (double percent)
{
    amount = percent * 0.5 / 100.0;
}

void ReferenceChain::processSample (double& left, double& right, int numChannels)
{
    const double inL = left;
    // With one channel the left input also feeds the right path, so its filters and delay keep
    // running.
    const double inR = numChannels == 2 ? right : inL;

    if (hpfS.tick (hpfFrequency))
    {
        hp.frequency = hpfS.current;
        hp.design();
    }
    if (lpfS.tick (lpfFrequency))
    {
        lp.frequency = lpfS.current;
        lp.design();
    }

    double bandL = hp.step (0, inL);
    double bandR = hp.step (1, inR);
    bandL = lp.step (0, bandL);
    bandR = lp.step (1, bandR);

    amountS.tick (amount);
    const double a = amountS.current;
    // The amount must not be negative here, or the root is NaN. Full drive gives 0.5, so a blend
    // of about 0.707 and a makeup gain of 6 dB.
    const double mix = std::pow (a, 0.5);
    makeupS.tick (std::pow (10.0, (a * 12.0) / 20.0));
    const double g2 = makeupS.current;
    const double sL = bandL >= 0.0 ? bandL : 0.0;
    const double sR = bandR <= 0.0 ? bandR : 0.0;
    bandL = (1.0 - mix) * bandL + mix * (sL * g2);
    bandR = (1.0 - mix) * bandR + mix * (sR * g2);

    sweepL.process (bandL);
    sweepR.process (bandR);

    gain.tick (gainTarget);
    dry.tick (muteSource ? 0.0 : 1.0);
    power.tick (enabled ? 1.0 : 0.0);
    const double g = gain.current, d = dry.current, w = power.current;
    // Fully off leaves both samples untouched, but the return comes after each stage and smoother
    // has advanced, so switching on again fades into a running state.
    if (w == 0.0)
        return;
    left = (1.0 - w) * left + w * (bandL * g + d * inL);
    right = (1.0 - w) * right + w * (bandR * g + d * inR);
}

void ReferenceChain::processBlock (float* channel0, float* channel1, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        double l = channel0[i];
        // A null channel1 selects mono; the right result is then computed and dropped.
        double r = channel1 != nullptr ? (double)channel1[i] : 0.0;
        processSample (l, r, channel1 != nullptr ? 2 : 1);
        channel0[i] = (float)l;
        if (channel1 != nullptr)
            channel1[i] = (float)r;
    }
}
