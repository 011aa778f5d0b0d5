#pragma once

#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

//==============================================================================
/** All preset-file work of the plug-in: the preset folder, the list of preset files found
    in it and its subfolders, preset names, and saving, loading and stepping through presets.

    Preset file (text, every line ending in CR LF; a reader also takes bare LF):
        product name
        N                      the number of the processor's parameters
        ID, normalised value   two lines per parameter, in the processor's order

    Paths are 8-bit strings in UTF-8. The editor owns the manager, so it lives only while the
    editor is open, and everything here runs on the message thread. The file dialogs and the
    message box are asynchronous; a dialog's completion does nothing once the manager is gone.
*/
class PresetManager
{
public:
    /** The preset folder is the all-users application-data folder followed by the maker
        folder, "presets" and the product name; tests pass a folder of their own instead.
        The folder is walked for the preset list at once; it is never created here. */
    PresetManager (ParameterManager* parameters,
                   std::string productName,
                   std::string makerFolder,
                   std::string extension,
                   std::string presetFolder = {});
    ~PresetManager();

    /** Step to the previous or next file of the preset list (wrapping round) and load it. */
    void loadPreviousPreset();
    void loadNextPreset();

    /** Open the load or save dialog and return at once. onDone runs on the message thread
        after the dialog closed and the chosen file was handled (also when cancelled); it
        never runs after the manager is destroyed. While a dialog is open a further request
        does nothing (and its onDone is not called). A save that fails shows an error message
        and leaves the current preset as it was. When the save added the extension to the
        chosen name and a file of the resulting name exists, the user is asked first whether
        to replace it; the dialog counts as open, and onDone waits, until that is answered. */
    void loadPresetWithDialog (std::function<void()> onDone = {});
    void savePresetWithDialog (std::function<void()> onDone = {});
    bool isDialogOpen() const;

    /** "Default" until a preset was saved or loaded by this manager. */
    std::string getCurrentPresetName() const;

    //==============================================================================
    // Test seams: replace the native file chooser and the message box.

    /** Gets the dialog's title, flags and initial folder, and must call `chosen` once, with
        the chosen file or with juce::File() for a cancelled dialog (possibly later). */
    using DialogLauncher =
        std::function<void (const juce::String& title,
                            int flags,
                            const juce::File& initialFolder,
                            std::function<void (const juce::File& chosen)> chosen)>;
    void setDialogLauncherForTesting (DialogLauncher);

    using MessageBoxShower =
        std::function<void (const juce::String& title, const juce::String& text)>;
    void setMessageBoxForTesting (MessageBoxShower);

    /** Gets the question's title and text, and must call `answer` once, with true to
        overwrite the file or false to cancel (possibly later). */
    using QuestionShower = std::function<void (const juce::String& title,
                                               const juce::String& text,
                                               std::function<void (bool overwrite)> answer)>;
    void setOverwriteQuestionForTesting (QuestionShower);

private:
    friend struct PresetManagerTestAccess;

    //==============================================================================
    // Preset folder and preset list
    static std::string buildPresetFolderPath (const std::string& productName,
                                              const std::string& makerFolder);
    void refreshPresetList();
    void collectPresetFiles (const std::string& folder, std::vector<std::string>& paths);
    // Bounds of one walk of the preset folder, which every local user may write to: however
    // many folders, links and files it holds, opening the editor reads at most this much.
    // Sixteen levels of subfolders are far more than any preset library is sorted into;
    // ten thousand entries (files, folders and anything else, counted in every folder read)
    // hold any real preset collection and take some tens of milliseconds to list. The time
    // bound stops a walk whose entries are each costly to examine (links through long chains
    // of links); it is far beyond what a real collection takes, and the walk lists what it
    // found until then.
    static constexpr int maxFolderDepth = 16;
    static constexpr std::size_t maxWalkEntries = 10000;
    static constexpr std::chrono::milliseconds maxWalkTime{2000};

    struct FolderWalk;
    void walkPresetFolder (const std::string& folder,
                           std::string identity,
                           int depth,
                           FolderWalk& walk,
                           const std::function<void (const std::string& path)>& onPresetFile);
    bool hasPresetExtension (std::string fileName) const;
    std::string getPresetName (std::string path) const;
    void deletePresetList();

    //==============================================================================
    // Preset files

    // Longest preset file read. The plug-in writes about 300 bytes (the product name, the count
    // and nine entries of an ID of at most a dozen characters and a value of at most a dozen); a
    // file of many times that is no preset, and is refused without reading it.
    static constexpr std::size_t maxPresetFileBytes = 64 * 1024;

    bool savePreset (std::string path);
    void writeParameter (std::ostream& out, int position);
    void loadPreset (std::string path);
    void readPreset (std::istream& in, const std::string& path);
    void readParameter (std::istream& in);
    void resetParameterToDefault (int position);
    void step (bool forwards);
    void showNotAPresetMessage();
    void showSaveFailedMessage();
    void showErrorMessage (const juce::String& text);
    std::string withPresetExtension (const std::string& path) const;
    void askBeforeOverwriting (const std::string& path, std::function<void (bool overwrite)>);

    // Gets the chosen file and a function to call once the file was handled.
    using AfterDialog =
        std::function<void (const juce::File& chosen, std::function<void()> finished)>;
    void launchDialog (const juce::String& title,
                       int flags,
                       AfterDialog afterDialog,
                       std::function<void()> onDone);
    void afterLoadDialog (const juce::File& chosen);
    void afterSaveDialog (const juce::File& chosen, std::function<void()> finished);
    void saveChosenPreset (const std::string& path);
    juce::File getInitialDialogFolder() const;

    //==============================================================================
    ParameterManager* parameters;
    std::string productName;
    std::string extension;
    std::string presetFolder;
    std::string currentPresetPath;
    std::string currentPresetName{"Default"};
    int presetCount = 0;
    std::unique_ptr<std::string[]> presetPaths;

    // Draws the names of the temporary files a save writes (seeded randomly).
    juce::Random temporaryNames;

    // The asynchronous dialogs: the chooser stays alive while its dialog is open, and a
    // completion that arrives after destruction finds `aliveToken` gone and does nothing.
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool dialogOpen = false;
    DialogLauncher dialogLauncher;
    MessageBoxShower messageBoxShower;
    QuestionShower questionShower;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
