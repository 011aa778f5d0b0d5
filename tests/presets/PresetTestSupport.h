#pragma once

// Shared pieces of the preset tests: access to the manager's list and current path, a
// processor with a temporary preset folder, and helpers to write files and drive the dialogs.

#include "PresetManager.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/fsuid.h>
#include <unistd.h>
#endif

/** Reads what the manager keeps to itself; the tests look at the list and the current path. */
struct PresetManagerTestAccess
{
    static std::vector<std::string> list (const PresetManager& manager)
    {
        if (manager.presetPaths == nullptr)
            return {};

        return {manager.presetPaths.get(), manager.presetPaths.get() + manager.presetCount};
    }

    static constexpr int maxFolderDepth = PresetManager::maxFolderDepth;
    static constexpr std::size_t maxWalkEntries = PresetManager::maxWalkEntries;
    static constexpr std::size_t maxPresetFileBytes = PresetManager::maxPresetFileBytes;

    static const std::string& folder (const PresetManager& manager) { return manager.presetFolder; }
    static const std::string& currentPath (const PresetManager& manager)
    {
        return manager.currentPresetPath;
    }

    static std::string presetName (const PresetManager& manager, const std::string& path)
    {
        return manager.getPresetName (path);
    }

    static bool hasExtension (const PresetManager& manager, const std::string& name)
    {
        return manager.hasPresetExtension (name);
    }

    static void seedTemporaryNames (PresetManager& manager, juce::int64 seed)
    {
        manager.temporaryNames.setSeed (seed);
    }

    static void read (PresetManager& manager, std::istream& in, const std::string& path)
    {
        manager.readPreset (in, path);
    }
};

namespace PresetTestSupport
{
inline const std::vector<std::string> parameterIds{"powerId",
                                                   "mixId",
                                                   "speedId",
                                                   "depthId",
                                                   "freqLoId",
                                                   "freqHiId",
                                                   "freqModeId",
                                                   "driveId",
                                                   "muteSourceId"};

inline const std::map<std::string, float> defaults{{"powerId", 1.0f},
                                                   {"mixId", 75.0f},
                                                   {"speedId", 50.0f},
                                                   {"depthId", 50.0f},
                                                   {"freqLoId", 80.0f},
                                                   {"freqHiId", 5000.0f},
                                                   {"freqModeId", 0.0f},
                                                   {"driveId", 25.0f},
                                                   {"muteSourceId", 0.0f}};

/** Values that differ from every default, so a test sees which parameters a load touched. */
inline const std::map<std::string, float> markers{{"powerId", 0.0f},
                                                  {"mixId", 10.0f},
                                                  {"speedId", 20.0f},
                                                  {"depthId", 30.0f},
                                                  {"freqLoId", 200.0f},
                                                  {"freqHiId", 2000.0f},
                                                  {"freqModeId", 1.0f},
                                                  {"driveId", 40.0f},
                                                  {"muteSourceId", 1.0f}};

/** The file that every parameter at its default gives, byte for byte. */
inline const std::string defaultPresetBytes = "Orvanta Dravel\r\n9\r\n"
                                              "powerId\r\n1\r\n"
                                              "mixId\r\n0.75\r\n"
                                              "speedId\r\n0.5\r\n"
                                              "depthId\r\n0.5\r\n"
                                              "freqLoId\r\n0.200687\r\n"
                                              "freqHiId\r\n0.799313\r\n"
                                              "freqModeId\r\n0\r\n"
                                              "driveId\r\n0.25\r\n"
                                              "muteSourceId\r\n0\r\n";

inline std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

inline std::filesystem::path fsPathOf (const juce::File& file)
{
#if defined(_WIN32)
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (pathOf (file));
#endif
}

inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (fsPathOf (file), std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    ASSERT_TRUE (out.good()) << pathOf (file);
}

inline std::string readBytes (const juce::File& file)
{
    std::ifstream in (fsPathOf (file), std::ios::binary);
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}

/** A small preset: Power on, Mix at `mixPercent` (0 to 99), the rest reset to the defaults. */
inline std::string mixPreset (int mixPercent)
{
    const auto digits = std::to_string (mixPercent);
    return "Orvanta Dravel\r\n2\r\npowerId\r\n1\r\nmixId\r\n0."
           + (mixPercent < 10 ? "0" + digits : digits) + "\r\n";
}

#if defined(__linux__)
/** Makes file-permission checks of this thread apply as for an ordinary user, so that tests of
    unreadable and unwritable folders mean the same when they run as root (as CI does). */
class ScopedUnprivilegedFileAccess
{
public:
    ScopedUnprivilegedFileAccess()
    {
        if (geteuid() != 0)
            return;

        setfsgid (nobody);
        setfsuid (nobody);
        switched = true;
    }

    ~ScopedUnprivilegedFileAccess()
    {
        if (switched)
        {
            setfsuid (0);
            setfsgid (0);
        }
    }

    /** False when running as root and the switch did not take effect. */
    bool isEffective() const
    {
        return ! switched || setfsuid (static_cast<uid_t> (-1)) == static_cast<int> (nobody);
    }

private:
    static constexpr uid_t nobody = 65534;
    bool switched = false;
};
#endif

//==============================================================================
/** A processor at its defaults, a fresh temporary preset folder, and managers built on both,
    with the message box and the file dialogs replaced. */
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own per test: ctest runs the tests in parallel processes.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvanta-preset-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());

        // Traversable by every user, for the tests that check permissions as an ordinary user.
        std::error_code error;
        std::filesystem::permissions (fsPathOf (folder), std::filesystem::perms (0755), error);
    }

    void TearDown() override
    {
        // Folders made unreadable or read-only by a test must be opened again to be deleted.
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it (fsPathOf (folder), error), end;
             ! error && it != end;
             it.increment (error))
        {
            if (it->is_directory (error) && ! it->is_symlink (error))
                std::filesystem::permissions (it->path(), std::filesystem::perms (0755), error);
        }

        folder.deleteRecursively (false);
    }

    std::unique_ptr<PresetManager> makeManager (const juce::File& presetFolder)
    {
        auto manager = std::make_unique<PresetManager> (
            &processor.parameters, "Orvanta Dravel", "QNT", "qnt2", pathOf (presetFolder));
        manager->setMessageBoxForTesting (
            [this] (const juce::String& title, const juce::String& text)
            { messages.push_back (title + "|" + text); });
        manager->setOverwriteQuestionForTesting (
            [this] (const juce::String& title,
                    const juce::String& text,
                    std::function<void (bool)> answer) {
                questions.push_back ({title, text, std::move (answer)});
            });
        manager->setDialogLauncherForTesting (
            [this] (const juce::String& title,
                    int flags,
                    const juce::File& initialFolder,
                    std::function<void (const juce::File&)> chosen) {
                dialogs.push_back ({title, flags, initialFolder, std::move (chosen)});
            });
        return manager;
    }

    std::unique_ptr<PresetManager> makeManager() { return makeManager (folder); }

    /** Completes the dialog opened last with `chosen` (juce::File() cancels it). */
    void answerDialog (const juce::File& chosen)
    {
        ASSERT_FALSE (dialogs.empty());
        auto callback = dialogs.back().chosen;
        callback (chosen);
    }

    void loadWithDialog (PresetManager& manager, const juce::File& file)
    {
        manager.loadPresetWithDialog();
        answerDialog (file);
    }

    void saveWithDialog (PresetManager& manager, const juce::File& file)
    {
        manager.savePresetWithDialog();
        answerDialog (file);
    }

    void setValues (const std::map<std::string, float>& values)
    {
        for (const auto& [id, value] : values)
            processor.parameters.setValue (id, value);
    }

    float value (const std::string& id) { return processor.parameters.getValue (id); }

    /** Every parameter as `expected` says: frequencies to 0.01 %, the others exactly. */
    void expectValues (const std::map<std::string, float>& expected)
    {
        for (const auto& [id, wanted] : expected)
        {
            if (id == "freqLoId" || id == "freqHiId")
                EXPECT_NEAR (value (id), wanted, wanted * 1.0e-4f) << id;
            else
                EXPECT_EQ (value (id), wanted) << id;
        }
    }

    struct Dialog
    {
        juce::String title;
        int flags;
        juce::File initialFolder;
        std::function<void (const juce::File&)> chosen;
    };

    struct Question
    {
        juce::String title;
        juce::String text;
        std::function<void (bool overwrite)> answer;
    };

    juce::ScopedJuceInitialiser_GUI gui;
    TemplateEffectAudioProcessor processor;
    juce::File folder;
    std::vector<juce::String> messages;
    std::vector<Dialog> dialogs;
    std::vector<Question> questions;
};
} // namespace PresetTestSupport
