/*
 * Turns the percent and Hz settings into targets and runs the filter, rectifier and delay chain
 * over audio towards them. At the start of a block restSmoothers compares targets with smoothed
 * values, and its answer picks one of three instantiations of processChannels, whose loop calls
 * processFrame per sample. processSample skips that check and enters processFrame with every
 * smoother ticking. Filters, delays, sweeps and smoothers carry state from one sample to the next,
 * so samples must arrive in order.
 */
#include "AudioDevEffect.h"

#include <cmath>

AudioDevEffect::AudioDevEffect()
{
    delayLeft.lfo.phaseOffset = 0.0;
    delayRight.lfo.phaseOffset = 0.25;

    // Type 4 is the high-pass and 3 the low-pass. The frequencies here are only a starting design:
    // the corner smoothers start at 0, and as they move processFrame redesigns both filters from
    // their values.
    highPass.setType (4);
    highPass.setFrequency (20.0);
    highPass.setQ (0.5);
    highPass.setGainDb (0.0);

    lowPass.setType (3);
    lowPass.setFrequency (20000.0);
    lowPass.setQ (0.5);
    lowPass.setGainDb (0.0);

    enabledSmoother.init (20.0, 0.0);
    drySmoother.init (20.0, 0.0);
    hpfSmoother.init (20.0, 0.0);
    lpfSmoother.init (20.0, 0.0);
}

void AudioDevEffect::prepare (double newSampleRate)
{
    // A host may pass a rate of 0, a negative one, NaN or infinity: the effect keeps the rate it
    // has (and is still cleared, as a prepare at that rate would).
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // Every block gets the stored member, not the argument: after a prepare at 48000, a call with
    // NaN prepares them all at 48000 again.
    delayLeft.prepare (sampleRate);
    delayRight.prepare (sampleRate);
    highPass.prepare (sampleRate);
    lowPass.prepare (sampleRate);
    rectifier.setSampleRate (sampleRate);
    outputGain.smoother.setSampleRate (sampleRate);
    enabledSmoother.setSampleRate (sampleRate);
    drySmoother.setSampleRate (sampleRate);
    hpfSmoother.setSampleRate (sampleRate);
    lpfSmoother.setSampleRate (sampleRate);
}

void AudioDevEffect::processSample (double& left, double& right, int numChannels)
{
    // Targets may change between two single-sample calls, so nothing is assumed to be at rest
    // here.
    processFrame<AtRest::none> (left, right, numChannels);
}

// The rest state is a template argument, so the tests on it are constant within each instantiation
// and the choice is made once per block.
template <AudioDevEffect::AtRest atRest>
inline void AudioDevEffect::processFrame (double& left, double& right, int numChannels)
{
    // The dry input is kept before the chain works on its own copies; the final mix needs it.
    const double inL = left;
    const double inR = numChannels == 2 ? right : inL;

    constexpr bool othersAtRest = atRest != AtRest::none;

    if (atRest != AtRest::all)
    {
        // A redesign costs a sine and a cosine, so it runs only when the smoother reports that the
        // corner moved.
        if (hpfSmoother.process (hpfFrequency))
            highPass.setFrequency (hpfSmoother.current);

        if (lpfSmoother.process (lpfFrequency))
            lowPass.setFrequency (lpfSmoother.current);
    }

    // The delay sweeps share no state with the filters and the rectifier, so they are advanced
    // before the signal work of this sample rather than after it: their sines then overlap with
    // the filtering instead of holding up the output. No value changes by this order.
    if (othersAtRest)
    {
        delayLeft.advanceSweepAtRest();
        delayRight.advanceSweepAtRest();
    }
    else
    {
        delayLeft.advanceSweep();
        delayRight.advanceSweep();
    }

    double bandL = inL;
    double bandR = inR;
    highPass.process (bandL, bandR);
    lowPass.process (bandL, bandR);

    if (othersAtRest)
        rectifier.processAtRest (bandL, bandR);
    else
        rectifier.process (bandL, bandR);

    delayLeft.delay.process (bandL);
    delayRight.delay.process (bandR);

    if (! othersAtRest)
    {
        // These tick before the reads below, so the mix uses this sample's gains.
        outputGain.smoother.process (outputGain.target);
        drySmoother.process (dryTarget());
        enabledSmoother.process (enabledTarget());
    }

    const double g = outputGain.smoother.current;
    const double d = drySmoother.current;
    const double w = enabledSmoother.current;

    // Power fully off: the input passes untouched, even when the chain holds a non-finite value.
    if (w == 0.0)
        return;

    // With w = 0.5, g = 1, d = 1, an input of 0.4 and a band of 0.2 this gives 0.5 × 0.4 + 0.5 ×
    // (0.2 + 0.4) = 0.5.
    left = (1.0 - w) * left + w * (bandL * g + d * inL);
    right = (1.0 - w) * right + w * (bandR * g + d * inR);
}

AudioDevEffect::AtRest AudioDevEffect::restSmoothers()
{
    const bool othersAtRest =
        delayLeft.smoothersAtRest() && delayRight.smoothersAtRest() && rectifier.smoothersAtRest()
        && outputGain.smoother.isAtRest (outputGain.target) && drySmoother.isAtRest (dryTarget())
        && enabledSmoother.isAtRest (enabledTarget());
    // One moving smoother in this group is enough to tick them all, and nothing has been snapped
    // yet.
    if (! othersAtRest)
        return AtRest::none;

    delayLeft.snapSmoothers();
    delayRight.snapSmoothers();
    rectifier.snapSmoothers();
    outputGain.smoother.snapTo (outputGain.target);
    drySmoother.snapTo (dryTarget());
    enabledSmoother.snapTo (enabledTarget());

    // The corners count as a pair: if only the high-pass is swept, the low-pass smoother is ticked
    // too.
    if (! (hpfSmoother.isAtRest (hpfFrequency) && lpfSmoother.isAtRest (lpfFrequency)))
        return AtRest::allButCorners;

    hpfSmoother.snapTo (hpfFrequency);
    lpfSmoother.snapTo (lpfFrequency);
    return AtRest::all;
}

template <AudioDevEffect::AtRest atRest>
void AudioDevEffect::processChannels (float* channel0,
                                      float* channel1,
                                      int numSamples,
                                      int numChannels)
{
    // A null channel1 stands for any channel count other than 2, so three channels also take the
    // mono loop.
    if (channel1 != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double)channel0[i];
            double r = (double)channel1[i];
            processFrame<atRest> (l, r, 2);
            channel0[i] = (float)l;
            channel1[i] = (float)r;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double)channel0[i];
            // Just a placeholder: with a count other than 2 processFrame feeds the right side from
            // the left, and the right result is dropped here.
            double r = 0.0;
            processFrame<atRest> (l, r, numChannels);
            channel0[i] = (float)l;
        }
    }
}

void AudioDevEffect::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    float* const channel0 = buffer.getWritePointer (0);
    float* const channel1 = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;
    // Leaves before restSmoothers, so an empty block snaps no smoother.
    if (numSamples <= 0)
        return;

    switch (restSmoothers())
    {
        case AtRest::all:
            processChannels<AtRest::all> (channel0, channel1, numSamples, numChannels);
            break;
        case AtRest::allButCorners:
            processChannels<AtRest::allButCorners> (channel0, channel1, numSamples, numChannels);
            break;
        case AtRest::none:
            processChannels<AtRest::none> (channel0, channel1, numSamples, numChannels);
            break;
    }
}

void AudioDevEffect::setEnabled (bool on) noexcept
{
    enabled = on;
}

void AudioDevEffect::setMuteSource (bool mute) noexcept
{
    muteSource = mute;
}

void AudioDevEffect::setHpfFrequency (double hz) noexcept
{
    if (std::isfinite (hz))
        hpfFrequency = hz;
}

void AudioDevEffect::setLpfFrequency (double hz) noexcept
{
    // Only finiteness is checked; the filter limits the corner itself. At 32000 Hz a target of
    // 20000 is designed at 0.49 × 32000 = 15680 Hz.
    if (std::isfinite (hz))
        lpfFrequency = hz;
}

void AudioDevEffect::setDepth (double percent) noexcept
{
    if (! std::isfinite (percent))
        return;

    const double depth = percent / 100.0;
    delayLeft.depth = depth;
    delayRight.depth = depth;
}

void AudioDevEffect::setSpeed (double percent) noexcept
{
    if (! std::isfinite (percent))
        return;

    // 0 % gives 0.1 Hz, 50 % gives 0.55 and 100 % gives 1, so the sweep never stops within the
    // range. Both sides get the same rate, which keeps their phase offset.
    const double rate = percent / 100.0 * 0.9 + 0.1;
    delayLeft.rate = rate;
    delayRight.rate = rate;
}

void AudioDevEffect::setMix (double percent) noexcept
{
    if (! std::isfinite (percent))
        return;

    // Linear in dB, then converted to a factor: 50 % is -12 dB, about 0.25, and unity gain falls
    // at two thirds of the range. 0 % is still -48 dB, about 0.004, not silence.
    outputGain.target = std::pow (10.0, (percent / 100.0 * 72.0 - 48.0) / 20.0);
}

void AudioDevEffect::setDrive (double percent) noexcept
{
    if (! std::isfinite (percent))
        return;

    // 40 % becomes 0.2.
    rectifier.amount = percent * 0.5 / 100.0;
}
