#include "AudioDevEffect.h"

#include <cmath>

AudioDevEffect::AudioDevEffect()
{
    delayLeft.lfo.phaseOffset = 0.0;
    delayRight.lfo.phaseOffset = 0.25;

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

void AudioDevEffect::prepare (double sampleRate)
{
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
    const double inL = left;
    const double inR = numChannels == 2 ? right : inL;

    // The delay sweeps share no state with the filters and the rectifier, so they are advanced
    // first: their sines then overlap with the filter work instead of delaying the output.
    delayLeft.advanceSweep();
    delayRight.advanceSweep();

    if (hpfSmoother.process (hpfFrequency))
        highPass.setFrequency (hpfSmoother.current);

    if (lpfSmoother.process (lpfFrequency))
        lowPass.setFrequency (lpfSmoother.current);

    double bandL = inL;
    double bandR = inR;
    highPass.process (bandL, bandR);
    lowPass.process (bandL, bandR);

    rectifier.process (bandL, bandR);

    delayLeft.delay.process (bandL);
    delayRight.delay.process (bandR);

    outputGain.smoother.process (outputGain.target);
    const double g = outputGain.smoother.current;

    drySmoother.process (muteSource ? 0.0 : 1.0);
    const double d = drySmoother.current;

    enabledSmoother.process (enabled ? 1.0 : 0.0);
    const double w = enabledSmoother.current;

    // Power fully off: the input passes untouched, even when the chain holds a non-finite value.
    if (w == 0.0)
        return;

    left = (1.0 - w) * left + w * (bandL * g + d * inL);
    right = (1.0 - w) * right + w * (bandR * g + d * inR);
}

void AudioDevEffect::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    float* const channel0 = buffer.getWritePointer (0);

    if (numChannels == 2)
    {
        float* const channel1 = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) channel0[i];
            double r = (double) channel1[i];
            processSample (l, r, 2);
            channel0[i] = (float) l;
            channel1[i] = (float) r;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) channel0[i];
            double r = 0.0;
            processSample (l, r, numChannels);
            channel0[i] = (float) l;
        }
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
    hpfFrequency = hz;
}

void AudioDevEffect::setLpfFrequency (double hz) noexcept
{
    lpfFrequency = hz;
}

void AudioDevEffect::setDepth (double percent) noexcept
{
    const double depth = percent / 100.0;
    delayLeft.depth = depth;
    delayRight.depth = depth;
}

void AudioDevEffect::setSpeed (double percent) noexcept
{
    const double rate = percent / 100.0 * 0.9 + 0.1;
    delayLeft.rate = rate;
    delayRight.rate = rate;
}

void AudioDevEffect::setMix (double percent) noexcept
{
    outputGain.target = std::pow (10.0, (percent / 100.0 * 72.0 - 48.0) / 20.0);
}

void AudioDevEffect::setDrive (double percent) noexcept
{
    rectifier.amount = percent * 0.5 / 100.0;
}
