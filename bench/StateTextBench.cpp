// Time to restore a state blob: the processor's own state, and each hostile shape at about
// 1 MB, which must be refused in bounded time (well under 100 ms each).

#include "HostileStates.h"
#include "TemplateEffectAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TemplateEffectAudioProcessor processor;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void restore (benchmark::State& state, const std::string& blob)
{
    auto& processor = fixture().processor;

    for (auto _ : state)
        processor.setStateInformation (blob.data(), (int)blob.size());

    state.SetBytesProcessed ((int64_t)state.iterations() * (int64_t)blob.size());
}

void BM_RestoreOwnState (benchmark::State& state)
{
    juce::MemoryBlock block;
    fixture().processor.getStateInformation (block);
    restore (state, std::string (static_cast<const char*> (block.getData()), block.getSize()));
}
BENCHMARK (BM_RestoreOwnState);

const auto registered = []
{
    for (auto& shape : HostileStates::shapes (1 << 20))
        benchmark::RegisterBenchmark ((std::string ("BM_RefuseHostileState/") + shape.name).c_str(),
                                      [blob = shape.blob] (benchmark::State& state)
                                      { restore (state, blob); })
            ->Unit (benchmark::kMillisecond);

    return true;
}();
} // namespace

BENCHMARK_MAIN();
