#pragma once

/**
    The interface of a stereo effect that works one sample at a time in double precision.

    `prepare` runs outside the audio thread and may allocate; `processSample` runs on the audio
    thread and must not allocate, lock or throw. Owners hold effects by value (there is no
    virtual destructor).
*/
class Effect
{
public:
    /** Sets the sample rate (Hz); may allocate. */
    virtual void prepare (double sampleRate) = 0;

    /** Processes one sample pair in place; with `numChannels` other than 2 only `left` counts. */
    virtual void processSample (double& left, double& right, int numChannels) = 0;
};
