// Cost of AudioDevEffect per frame, beside a peer chain made of juce_dsp parts: a high-pass and a
// low-pass juce::dsp::IIR::Filter per channel and a juce::dsp::Chorus, at the same sample rate
// and block size. Each run ends with a summary of nanoseconds per frame and our cost as a
// multiple of the peer's.
//
// Flush-to-zero is on, as in the plug-in's processBlock. The effect is settled first (four
// seconds of audio, so every smoother has snapped onto its target) and kept between the
// framework's calls, so short runs measure the settled state too.

#include "AudioDevEffect.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>

namespace
{

// Also the number of frames per iteration: setFrameCounter multiplies by it and both rigs size
// their work buffer with it.
constexpr int blockSize = 512;
constexpr int inputBlocks = 16;
// Shared key: setFrameCounter stores under it and ReportRuns looks it up. A run without this
// counter is left out of the summary.
const char* const counterName = "time/frame";

// A few blocks of noise at -12 dBFS, copied into the work buffer before each block.
const juce::AudioBuffer<float>& inputNoise()
{
    // Built once, on the first call. That call comes from a rig's settling loop, so generating the
    // noise stays out of the timed loops.
    static const juce::AudioBuffer<float> noise = []
    {
        juce::AudioBuffer<float> b (2, blockSize * inputBlocks);
        // The fixed seed gives both rigs the same input on every run.
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> u (-0.25f, 0.25f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, u (rng));
        return b;
    }();
    return noise;
}

// Processing is in place, so without a fresh copy each block would process the previous output.
// Both rigs make this copy inside the timed loop, so it is part of both figures. The noise has two
// channels, which is therefore the most that work may have.
void loadBlock (juce::AudioBuffer<float>& work, int block)
{
    const auto& noise = inputNoise();
    // Wraps after 16 blocks: block 17 gives 17 % 16 = 1, offset 512. The last offset, 15 * 512 =
    // 7680, still leaves a full block of the 8192 frames.
    const int offset = (block % inputBlocks) * blockSize;
    for (int c = 0; c < work.getNumChannels(); ++c)
        work.copyFrom (c, 0, noise, c, offset, blockSize);
}

// Corner targets that move on every block, as under automation.
double movingHpf (int block)
{
    // Sweeps one octave either side of 150 Hz, 75 to 300 Hz, in about 90 blocks per cycle.
    return 150.0 * std::pow (2.0, std::sin (block * 0.07));
}

// Sweeps 2000 to 8000 Hz in about 126 blocks per cycle, so it stays above the highest high-pass
// corner and the band never closes.
double movingLpf (int block)
{
    return 4000.0 * std::pow (2.0, std::cos (block * 0.05));
}

void setFrameCounter (benchmark::State& state)
{
    // The rate flag divides frames by elapsed time and the invert flag turns that into seconds per
    // frame. For example, 1000 iterations in 2 ms are 512000 frames, or about 3.9e-9 s each.
    state.counters[counterName] =
        benchmark::Counter ((double)state.iterations() * blockSize,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==================================================================================================
struct EffectRig
{
    EffectRig (double fs, int channels) : work (channels, blockSize)
    {
        effect.prepare (fs);
        effect.setEnabled (true);
        effect.setMuteSource (false);
        effect.setHpfFrequency (200.0);
        effect.setLpfFrequency (5000.0);
        effect.setDepth (60.0);
        effect.setSpeed (30.0);
        effect.setMix (50.0);
        effect.setDrive (40.0);

        // Settling runs in the same floating-point mode as the timed loop.
        juce::ScopedNoDenormals noDenormals;
        // At 48 kHz this is 192000 / 512 = 375 blocks.
        for (int done = 0; done < (int)(4.0 * fs); done += blockSize)
            processBlock();
    }

    void processBlock()
    {
        // The index advances only here, so corners computed from block just before the call belong
        // to the same block as the noise.
        loadBlock (work, block++);
        effect.processBuffer (work);
        // Makes the output count as used, so the compiler cannot drop the processing as dead work.
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    AudioDevEffect effect;
    juce::AudioBuffer<float> work;
    int block = 0;
};

void Effect (benchmark::State& state, bool cornersMoving, double fs, int channels)
{
    // The framework may call this function several times with growing iteration counts, and the
    // map lets them all share one settled rig. The key includes cornersMoving, so a settled run
    // never inherits a rig whose corners have been moved.
    static std::map<std::tuple<bool, double, int>, std::unique_ptr<EffectRig>> rigs;
    // A new key yields a null pointer, which is the sign to build the rig.
    auto& rig = rigs[{cornersMoving, fs, channels}];
    if (rig == nullptr)
        rig = std::make_unique<EffectRig> (fs, channels);

    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // Inside the timed loop on purpose: the moving corners make the effect redesign its
        // filters as the smoothers follow, and that cost is what this case measures.
        if (cornersMoving)
        {
            rig->effect.setHpfFrequency (movingHpf (rig->block));
            rig->effect.setLpfFrequency (movingLpf (rig->block));
        }
        rig->processBlock();
    }
    setFrameCounter (state);
}

//==================================================================================================
struct PeerRig
{
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                  juce::dsp::IIR::Coefficients<float>>;

    PeerRig (double fs, int channels) : sampleRate (fs), work (channels, blockSize)
    {
        chain.prepare ({fs, (juce::uint32)blockSize, (juce::uint32)channels});
        setCorners (200.0, 5000.0);
        auto& chorus = chain.get<2>();
        // The same sweep rate as the effect's: setSpeed (30) gives 0.3 * 0.9 + 0.1 = 0.37 Hz.
        chorus.setRate (0.37f);
        chorus.setDepth (0.6f);
        // The middle of the effect's 5 to 10 ms delay sweep.
        chorus.setCentreDelay (7.5f);
        chorus.setFeedback (0.0f);
        chorus.setMix (0.5f);

        juce::ScopedNoDenormals noDenormals;
        // One second, 94 blocks at 48 kHz.
        for (int done = 0; done < (int)fs; done += blockSize)
            processBlock();
    }

    // Assigns into the coefficient object that the duplicated per-channel filters share, so one
    // write reaches every channel. The peer redesigns once per block here, while the effect
    // redesigns per sample as its corners glide; keep that in mind when reading the moving-corner
    // ratio.
    void setCorners (double hpf, double lpf)
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<float>;
        *chain.get<0>().state = Design::makeHighPass (sampleRate, (float)hpf);
        *chain.get<1>().state = Design::makeLowPass (sampleRate, (float)lpf);
    }

    void processBlock()
    {
        loadBlock (work, block++);
        // A view onto work, not a copy, so the replacing context below writes the output back into
        // work.
        juce::dsp::AudioBlock<float> audio (work);
        chain.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    double sampleRate;
    juce::dsp::ProcessorChain<Filter, Filter, juce::dsp::Chorus<float>> chain;
    juce::AudioBuffer<float> work;
    int block = 0;
};

void Peer (benchmark::State& state, bool cornersMoving, double fs, int channels)
{
    // Kept between calls for the same reason as the effect's rigs.
    static std::map<std::tuple<bool, double, int>, std::unique_ptr<PeerRig>> rigs;
    auto& rig = rigs[{cornersMoving, fs, channels}];
    if (rig == nullptr)
        rig = std::make_unique<PeerRig> (fs, channels);

    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        if (cornersMoving)
            rig->setCorners (movingHpf (rig->block), movingLpf (rig->block));
        rig->processBlock();
    }
    setFrameCounter (state);
}

// Each registered name, such as Effect/Settled48k, is looked up as text in printSummary. Rename
// one here and its row silently disappears unless the table there changes too.
BENCHMARK_CAPTURE (Effect, Settled48k, false, 48000.0, 2);
BENCHMARK_CAPTURE (Effect, CornersMoving48k, true, 48000.0, 2);
BENCHMARK_CAPTURE (Effect, Settled192k, false, 192000.0, 2);
BENCHMARK_CAPTURE (Effect, Mono48k, false, 48000.0, 1);
BENCHMARK_CAPTURE (Peer, Settled48k, false, 48000.0, 2);
BENCHMARK_CAPTURE (Peer, CornersMoving48k, true, 48000.0, 2);
BENCHMARK_CAPTURE (Peer, Settled192k, false, 192000.0, 2);
BENCHMARK_CAPTURE (Peer, Mono48k, false, 48000.0, 1);

//==================================================================================================
// Prints the console table as usual and keeps each benchmark's time per frame for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto counter = run.counters.find (counterName);
            if (run.error_occurred || counter == run.counters.end())
                continue;
            // With repetitions, the mean is the figure to keep.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            // The run name carries no aggregate suffix, so with repetitions the mean overwrites
            // the single results stored under the same key. The factor turns seconds into
            // nanoseconds.
            nsPerFrame[run.run_name.str()] = counter->second.value * 1e9;
        }
    }

    void printSummary() const
    {
        struct Line
        {
            const char* label;
            const char* ours;
            const char* peer;
        };
        const Line lines[] = {
            {"stereo 48 kHz, settled", "Effect/Settled48k", "Peer/Settled48k"},
            {"stereo 48 kHz, both corners moving",
             "Effect/CornersMoving48k",
             "Peer/CornersMoving48k"},
            {"stereo 192 kHz, settled", "Effect/Settled192k", "Peer/Settled192k"},
            {"mono 48 kHz, settled", "Effect/Mono48k", "Peer/Mono48k"},
        };

        std::printf (
            "\nCost per frame, %d-frame blocks (peer: juce_dsp IIR high-pass + low-pass per "
            "channel, Chorus)\n",
            blockSize);
        std::printf ("%-36s %12s %12s %8s\n", "", "ours ns", "peer ns", "ratio");
        for (const auto& line : lines)
        {
            const auto ours = nsPerFrame.find (line.ours);
            const auto peer = nsPerFrame.find (line.peer);
            // A benchmark filter on the command line can leave either side unmeasured; such a row
            // is skipped.
            if (ours == nsPerFrame.end() || peer == nsPerFrame.end())
                continue;
            std::printf ("%-36s %12.1f %12.1f %7.2fx\n",
                         line.label,
                         ours->second,
                         peer->second,
                         ours->second / peer->second);
        }

        // Crosses two cases: the effect with gliding corners against the peer with fixed ones. A
        // ratio of 1.50x means half as much time again per frame.
        const auto moving = nsPerFrame.find ("Effect/CornersMoving48k");
        const auto peerSettled = nsPerFrame.find ("Peer/Settled48k");
        if (moving != nsPerFrame.end() && peerSettled != nsPerFrame.end())
            std::printf ("%-36s %12.1f %12.1f %7.2fx\n",
                         "corners moving vs peer settled",
                         moving->second,
                         peerSettled->second,
                         moving->second / peerSettled->second);
        std::fflush (stdout);
    }

private:
    // Nanoseconds per frame by benchmark name, filled by ReportRuns and read once all runs are
    // over.
    std::map<std::string, double> nsPerFrame;
};

} // namespace

int main (int argc, char** argv)
{
    // Removes the framework's own flags from argv, so whatever the next check finds is unknown and
    // ends the program with 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
