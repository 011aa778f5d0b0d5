#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioDev::Delay
{

/**
    Circular delay line with a fractional delay read by linear interpolation, and optional
    feedback.

    The template argument is the buffer length in milliseconds: `prepare` sizes the buffer to
    sampleRate × lengthMs × 0.001 samples (truncated; at least one sample, and at most what
    `maxSampleRate` needs). The line serves delays
    below the buffer length; a longer delay is held at `size` - 1 samples and a negative (or NaN)
    one at 0, so the buffer is never read outside its bounds.

    Per sample the line reads before it writes:
        y = fraction × buffer[readIndex - 1] + (1 - fraction) × buffer[readIndex]
    (the current input stands in for buffer[readIndex] when the delay is under one sample), then
    stores y × feedback + x.

    History that has gone non-finite is cleared and the sample gives 0, and a non-finite value is
    never stored (0 is stored instead), so a single NaN cannot circulate for ever.

    Units: `delayTimeMs` in ms, `sampleRate` in Hz, `fraction` in samples.

    Real time: `process` and `setDelayTime` allocate nothing; the buffer is allocated by the
    constructor (for 44100 Hz) and by `prepare`, which must not run on the audio thread.
*/
template <int lengthMs>
class Delay final
{
public:
    Delay() { allocate(); }

    /** Stores the rate (Hz), restarts both indices and replaces the history by a zeroed buffer of
        the new length; the delay time and feedback are kept. A rate that is not finite and
        positive is refused: the line keeps its rate (and still clears its history). Allocates. */
    virtual void prepare (double newSampleRate)
    {
        if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
            sampleRate = newSampleRate;

        writeIndex = 0;
        readIndex = 0;
        allocate();
        updateReadPosition();
    }

    /** Sets the delay (ms) and recomputes the read position. */
    void setDelayTime (double ms) noexcept
    {
        delayTimeMs = ms;
        updateReadPosition();
    }

    /** Replaces `sample` by the delayed signal and stores the input. */
    virtual void process (double& sample) noexcept
    {
        const int prev = readIndex - 1 < 0 ? size - 1 : readIndex - 1;
        const double cur = readIndex == writeIndex ? sample : buffer[(size_t)readIndex];
        double y = fraction * buffer[(size_t)prev] + (1.0 - fraction) * cur;
        double stored = y * feedback + sample;

        if (! std::isfinite (stored))
        {
            if (! std::isfinite (y))
            {
                std::fill (buffer.begin(), buffer.end(), 0.0);
                y = 0.0;
            }

            stored = y * feedback + sample;
            if (! std::isfinite (stored))
                stored = 0.0;
        }

        buffer[(size_t)writeIndex] = stored;
        sample = y;

        if (++readIndex >= size)
            readIndex = 0;
        if (++writeIndex >= size)
            writeIndex = 0;
    }

    //==============================================================================================
    std::vector<double> buffer; ///< the circular history, `size` samples
    int size = 0;               ///< buffer length in samples
    int writeIndex = 0;         ///< slot that receives the current input
    int readIndex = 0;          ///< slot of the whole-sample part of the delay

    // Settings
    double sampleRate = 44100.0; ///< Hz
    double delayTimeMs = 0.0;    ///< ms
    double fraction = 0.0;       ///< fractional part of the delay, samples
    double feedback = 0.0;       ///< share of the output written back with the input

    /** The highest rate (Hz) for which the buffer holds the full length: 768 kHz, the highest
        rate audio interfaces offer. */
    static constexpr double maxSampleRate = 768000.0;

private:
    void allocate()
    {
        const double samples = sampleRate * (lengthMs * 0.001);
        // Below 50 Hz (for 20 ms) the length would be 0: keep one sample so reads stay inside.
        // Above the highest rate the line is sized for, it keeps that rate's length (longer
        // delays are then held at the buffer's end), so memory stays bounded at any rate.
        constexpr double maxSamples = maxSampleRate * (lengthMs * 0.001);
        size = samples >= 1.0 ? (int)(samples < maxSamples ? samples : maxSamples) : 1;
        buffer.assign ((size_t)size, 0.0);
    }

    void updateReadPosition() noexcept
    {
        double s = delayTimeMs * 0.001 * sampleRate;

        if (! (s >= 0.0))
            s = 0.0;
        else if (s >= (double)size)
            s = (double)(size - 1);

        const int whole = (int)s;
        readIndex = writeIndex - whole;
        if (readIndex < 0)
            readIndex += size;
        fraction = s - whole;
    }
};

} // namespace AudioDev::Delay
