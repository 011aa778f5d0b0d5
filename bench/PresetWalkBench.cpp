// Time to build the preset list, as the editor does when it opens, for an ordinary preset
// library and for folders a local user could leave in the shared preset folder: links that fan
// out to the same folders level after level, one folder holding far more files than presets
// are ever kept in, and links that each resolve through a long chain of long links. And the time
// of one load, for an ordinary preset and for files far larger than any preset. Each tree is made
// once in a temporary folder and removed after its runs.
//
// The bounds these meet: a walk reads at most PresetManager::maxWalkEntries entries and stops
// after PresetManager::maxWalkTime; a load reads at most PresetManager::maxPresetFileBytes.

#include "PresetManager.h"
#include "TemplateEffectAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

/** The benchmark counts what the walk listed, as the tests do. */
struct PresetManagerTestAccess
{
    static std::size_t count (const PresetManager& manager)
    {
        return static_cast<std::size_t> (manager.presetCount);
    }
};

namespace
{
namespace fs = std::filesystem;
using PresetManagerBenchAccess = PresetManagerTestAccess;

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
/** Links e0.qnt2, e1.qnt2, ... that each resolve through a chain of 39 more links, every one
    of them a target of about 4 kB ("././././...") that the system walks name by name: the
    costliest entry a folder can hold, near 40 links of the longest text each. The walk stops at
    its time bound, listing what it found; the counter "listed" says how many. */
void BM_LongLinkChains (benchmark::State& state)
{
    const TemporaryFolder folder;
    constexpr int chainLength = 39;
    std::string padding;

    while (padding.size() < 4000)
        padding += "./";

    writeFile (folder.path / "real.qnt2.end");
    fs::create_symlink (padding + "real.qnt2.end",
                        folder.path / ("c" + std::to_string (chainLength)));

    for (int link = chainLength - 1; link >= 1; --link)
        fs::create_symlink (padding + "c" + std::to_string (link + 1),
                            folder.path / ("c" + std::to_string (link)));

    for (int entry = 0; entry < state.range (0); ++entry)
        fs::create_symlink (padding + "c1", folder.path / ("e" + std::to_string (entry) + ".qnt2"));

    const juce::ScopedJuceInitialiser_GUI gui;
    TemplateEffectAudioProcessor processor;
    std::size_t listed = 0;

    for (auto _ : state)
    {
        PresetManager manager (
            &processor.parameters, "Orvanta Dravel", "QNT", "qnt2", folder.path.string());
        benchmark::DoNotOptimize (&manager);
        listed = PresetManagerBenchAccess::count (manager);
    }

    state.counters["listed"] = static_cast<double> (listed);
}

/** One load through the load dialog (answered at once) of a file of the given size. */
void loadFile (benchmark::State& state, const fs::path& file)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TemplateEffectAudioProcessor processor;
    PresetManager manager (&processor.parameters,
                           "Orvanta Dravel",
                           "QNT",
                           "qnt2",
                           (file.parent_path() / "no-presets").string());
    std::size_t messages = 0;
    manager.setMessageBoxForTesting ([&messages] (const juce::String&, const juce::String&)
                                     { ++messages; });
    manager.setDialogLauncherForTesting ([file] (const juce::String&,
                                                 int,
                                                 const juce::File&,
                                                 std::function<void (const juce::File&)> chosen)
                                         { chosen (juce::File (juce::String (file.string()))); });

    for (auto _ : state)
        manager.loadPresetWithDialog();

    // A refused file shows "not a preset" once per load.
    state.counters["refused"] = static_cast<double> (messages)
                                / static_cast<double> (std::max<int64_t> (1, state.iterations()));
}

void BM_LoadOrdinaryPreset (benchmark::State& state)
{
    const TemporaryFolder folder;
    const auto file = folder.path / "Ordinary.qnt2";
    std::ofstream (file, std::ios::binary)
        << "Orvanta Dravel\r\n2\r\npowerId\r\n1\r\nmixId\r\n0.5\r\n";
    loadFile (state, file);
}

/** A sparse file of range(0) GiB: it takes no room, and reads as zeros without end. */
void BM_LoadSparseFile (benchmark::State& state)
{
    const TemporaryFolder folder;
    const auto file = folder.path / "Sparse.qnt2";
    const int fd = ::open (file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool made = fd >= 0 && ::ftruncate (fd, static_cast<off_t> (state.range (0)) << 30) == 0;

    if (fd >= 0)
        ::close (fd);

    if (! made)
    {
        state.SkipWithError ("this file system makes no sparse file of that size");
        return;
    }

    loadFile (state, file);
}

/** A file of range(0) MiB of zeros written to the disk: no line break anywhere. */
void BM_LoadZeroFilledFile (benchmark::State& state)
{
    const TemporaryFolder folder;
    const auto file = folder.path / "Zeros.qnt2";
    {
        std::ofstream out (file, std::ios::binary);
        const std::string megabyte (1 << 20, '\0');

        for (int64_t i = 0; i < state.range (0); ++i)
            out.write (megabyte.data(), static_cast<std::streamsize> (megabyte.size()));
    }

    loadFile (state, file);
}
} // namespace

BENCHMARK (BM_OrdinaryLibrary)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FanOutLinks)->Arg (18)->Arg (20)->Arg (64)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HugeFlatFolder)->Arg (50000)->Unit (benchmark::kMillisecond);
// 100 links take well under the time bound and are all listed; 1000 would take several seconds
// unbounded, and stop at the bound.
BENCHMARK (BM_LongLinkChains)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadOrdinaryPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoadSparseFile)->Arg (1)->Arg (100)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoadZeroFilledFile)->Arg (128)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
