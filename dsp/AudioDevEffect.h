#pragma once

#include "Biquad/BiquadStereo.h"
#include "Distortion/WaveShaperStereo.h"
#include "Effect.h"
#include "ModulatedDelay.h"
#include "Smoothing/SmoothedParameter.h"
#include "Smoothing/SmootherGeneric.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The plug-in's signal chain.

    Per sample: a high-pass and a low-pass (q 0.5) cut a band out of the input; a rectifier blends
    into each side a rectified copy of that side (positive half-waves on the left, negative ones
    on the right, the blend and make-up gain growing with Drive); each side passes through its own
    delay swept between 5 and 10 ms, the right sweep a quarter cycle ahead of the left; the band is
    added at the Mix gain over the input (or alone when the source is muted); and Power
    cross-fades between the untouched input and that result:
        out = (1 - w) × in + w × (band × g + d × in)
    With Power settled off (w = 0) the output is the input exactly.

    Every setting is a target that a smoother follows per sample (20 ms; the sweep depth 100 ms).
    After construction Power, the dry gain and both corners stand at 0, so the first 20 ms fade
    the effect in; a later `prepare` does not repeat that.

    Mono: with a channel count other than 2 both sides of the chain are fed from channel 0 and
    only the left result is written back.

    Setters take the units of the plug-in's parameters and only write targets; call them between
    blocks (they are not thread-safe against processing). A value that is not finite is ignored
    (the target stays as it was).

    Real time: `processBuffer` and `processSample` allocate nothing, take no lock and throw
    nothing. `prepare` allocates the two delay buffers: call it outside the audio thread.
*/
class AudioDevEffect final : public Effect
{
public:
    /** The rectifying shaper: the left side keeps its positive half-waves, the right side its
        negative half-waves; make-up gain up to 12 dB. */
    class Rectifier final : public AudioDev::Distortion::WaveShaperStereo
    {
    public:
        void shape (double& left, double& right) override
        {
            left = left >= 0.0 ? left : 0.0;
            right = right <= 0.0 ? right : 0.0;
        }

        double getMaxGainDb() override { return 12.0; }
    };

    AudioDevEffect();

    /** Sets the sample rate (Hz): new zeroed delay buffers, cleared filter state, smoothers
        retuned. Targets, smoothed values and oscillator phases run on. A rate that is not finite
        and positive is refused: the effect is prepared at the rate it had. Allocates. */
    void prepare (double sampleRate) override;

    /** One sample pair in place; `numChannels` 2 is stereo, anything else mono (`right` is then
        left as it came in). */
    void processSample (double& left, double& right, int numChannels) override;

    /** The whole buffer in place: channels 0 and 1 when it has two channels, else channel 0 as
        mono. Other channels are never touched; a buffer without channels is left alone. */
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    void setEnabled (bool on) noexcept;        ///< Power
    void setMuteSource (bool mute) noexcept;   ///< remove the dry input from the output
    void setHpfFrequency (double hz) noexcept; ///< high-pass corner, Hz
    void setLpfFrequency (double hz) noexcept; ///< low-pass corner, Hz
    void setDepth (double percent) noexcept;   ///< sweep depth, 0 to 100 %
    void setSpeed (double percent) noexcept;   ///< sweep rate, 0 to 100 % = 0.1 to 1 Hz
    void setMix (double percent) noexcept;     ///< band gain, 0 to 100 % = -48 to +24 dB
    void setDrive (double percent) noexcept;   ///< rectifier amount, 0 to 100 % = 0 to 0.5

private:
    // Which smoothers rest on their targets for a whole block (targets change only between
    // blocks, and a smoother at rest stays there). Their ticks would change nothing and report
    // no change, so they are skipped; the result is the same to the bit.
    enum class AtRest
    {
        none,          // tick everything
        allButCorners, // only the two corner-frequency smoothers move (automated filters)
        all
    };

    // One sample pair.
    template <AtRest atRest>
    void processFrame (double& left, double& right, int numChannels);

    template <AtRest atRest>
    void processChannels (float* channel0, float* channel1, int numSamples, int numChannels);

    // Finds which smoothers rest for the coming block and snaps those onto their targets, as
    // their next ticks would.
    AtRest restSmoothers();

    double dryTarget() const noexcept { return muteSource ? 0.0 : 1.0; }
    double enabledTarget() const noexcept { return enabled ? 1.0 : 0.0; }

    // The rate the chain was last prepared at (Hz); the building blocks start at 44100.
    double sampleRate = 44100.0;

    // Targets
    bool enabled = true;
    bool muteSource = false;
    double hpfFrequency = 20.0;
    double lpfFrequency = 20000.0;

    // The chain
    ModulatedDelay delayLeft;
    ModulatedDelay delayRight;
    BiquadStereo highPass;
    BiquadStereo lowPass;
    SmoothedParameter outputGain;
    AudioDev::Smoothing::SmootherGeneric<double> enabledSmoother;
    AudioDev::Smoothing::SmootherGeneric<double> drySmoother;
    AudioDev::Smoothing::SmootherGeneric<double> hpfSmoother;
    AudioDev::Smoothing::SmootherGeneric<double> lpfSmoother;
    Rectifier rectifier;
};
