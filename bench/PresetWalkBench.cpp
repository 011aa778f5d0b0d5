// Time to build the preset list, as the editor does when it opens, for an ordinary preset
// library and for folders a local user could leave in the shared preset folder: links that fan
// out to the same folders level after level, and one folder holding far more files than presets
// are ever kept in. Each tree is made once in a temporary folder and removed after its runs.

#include "PresetManager.h"
#include "TemplateEffectAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct TemporaryFolder
{
    TemporaryFolder()
        : path (fs::temp_directory_path()
                / ("orvanta-preset-bench-" + juce::Uuid().toString().toStdString()))
    {
        fs::create_directories (path);
    }

    ~TemporaryFolder()
    {
        std::error_code error;
        fs::remove_all (path, error); // links are removed, not followed
    }

    fs::path path;
};

void writeFile (const fs::path& path)
{
    std::ofstream out (path, std::ios::binary);
    out << "Orvanta Dravel\r\n0\r\n";
}

void listPresets (benchmark::State& state, const fs::path& presetFolder)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TemplateEffectAudioProcessor processor;
    std::size_t presets = 0;

    for (auto _ : state)
    {
        PresetManager manager (
            &processor.parameters, "Orvanta Dravel", "QNT", "qnt2", presetFolder.string());
        benchmark::DoNotOptimize (&manager);
        ++presets;
    }

    state.SetItemsProcessed (static_cast<int64_t> (presets));
}

/** Ten folders of twenty presets each. */
void BM_OrdinaryLibrary (benchmark::State& state)
{
    const TemporaryFolder folder;

    for (int group = 0; group < 10; ++group)
    {
        const auto sub = folder.path / ("Group " + std::to_string (group));
        fs::create_directories (sub);

        for (int preset = 0; preset < 20; ++preset)
            writeFile (sub / ("Preset " + std::to_string (preset) + ".qnt2"));
    }

    listPresets (state, folder.path);
}

/** Levels of folders, each with a preset and two links to the next level. */
void BM_FanOutLinks (benchmark::State& state)
{
    const TemporaryFolder folder;
    const auto levels = static_cast<int> (state.range (0));
    const auto level = [&folder] (int index) { return folder.path / std::to_string (index); };

    for (int index = 0; index < levels; ++index)
    {
        fs::create_directories (level (index));
        writeFile (level (index) / "p.qnt2");
    }

    for (int index = 0; index + 1 < levels; ++index)
    {
        fs::create_directory_symlink (level (index + 1), level (index) / "a");
        fs::create_directory_symlink (level (index + 1), level (index) / "b");
    }

    listPresets (state, level (0));
}

/** One folder of files, some of them presets. */
void BM_HugeFlatFolder (benchmark::State& state)
{
    const TemporaryFolder folder;

    for (int file = 0; file < state.range (0); ++file)
        writeFile (folder.path / (std::to_string (file) + (file % 2 == 0 ? ".qnt2" : ".wav")));

    listPresets (state, folder.path);
}
} // namespace

BENCHMARK (BM_OrdinaryLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FanOutLinks)->Arg (18)->Arg (20)->Arg (64)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HugeFlatFolder)->Arg (50000)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
