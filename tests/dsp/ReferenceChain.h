#pragma once

#include <vector>

/**
    The effect written out once more in the plainest form, for bit-identity checks of the
    optimised chain: every power, sine and division on every sample, exactly in the written order,
    sharing no code with the DSP library. It includes the effect's guarded behaviour for finite
    signals (corners limited to 0.49 × the sample rate, Power fully off passing the input).
*/
class ReferenceChain
{
public:
    ReferenceChain();

    void prepare (double sampleRate);
    void processSample (double& left, double& right, int numChannels);
    void processBlock (float* channel0, float* channel1, int numSamples);

    void setEnabled (bool on) { enabled = on; }
    void setMuteSource (bool mute) { muteSource = mute; }
    void setHpfFrequency (double hz) { hpfFrequency = hz; }
    void setLpfFrequency (double hz) { lpfFrequency = hz; }
    void setDepth (double percent);
    void setSpeed (double percent);
    void setMix (double percent);
    void setDrive (double percent);

private:
    struct Smoother
    {
        void init (double t, double value);
        void setRate (double sr);
        void update();
        bool tick (double target);

        double sampleRate = 44100.0, timeMs = 500.0, k = 0.0, current = 0.0, previous = 1.0;
    };

    struct Filter
    {
        void design();
        void clear();
        double step (int channel, double x);

        int type = 3;
        double sampleRate = 44100.0, frequency = 1000.0, q = 0.5;
        double c[6] = {};    // a0 a1 a2 b0 b1 b2
        double s[2][4] = {}; // x1 x2 y1 y2 per channel
    };

    struct Sweep
    {
        Sweep();
        void prepare (double sr);
        void process (double& x);

        double depth = 0.0, rate = 1.0;
        std::vector<double> buffer;
        int size = 0, writeIndex = 0, readIndex = 0;
        double sampleRate = 44100.0, delayTimeMs = 0.0, fraction = 0.0;
        double oscRate = 44100.0, oscFrequency = 1000.0, phaseOffset = 0.0, phase = 0.0,
               increment = 0.0, skew = 0.0;
        Smoother depthSmoother, rateSmoother;
    };

    bool enabled = true, muteSource = false;
    double hpfFrequency = 20.0, lpfFrequency = 20000.0;
    Sweep sweepL, sweepR;
    Filter hp, lp;
    double gainTarget = 1.0;
    Smoother gain, power, dry, hpfS, lpfS, amountS, makeupS;
    double amount = 0.0;
};
