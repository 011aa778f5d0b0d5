#include "PresetManager.h"

#include "UntrustedBytes.h"
#include "platform/PresetFolderPlatform.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>

namespace
{
// Preset files end every line with CR LF on every platform (they are written in binary mode).
constexpr const char* lineEnd = "\r\n";

// Longest lines the reader stores, so that a file without line breaks is never read whole into
// memory. The first line only has to hold the product name and a CR; IDs are short words and a
// value the stream writes takes at most a dozen characters. Longer lines are cut to this length
// and the rest of the line is skipped.
constexpr std::size_t maxIdLineBytes = 256;
constexpr std::size_t maxNumberLineBytes = 64;

/** Reads the next line, up to LF; a CR right before the LF is not part of the line, and
    neither is anything from a NUL on (the line compares and parses as if it ended there).
    At most maxBytes bytes are kept. The rest of a longer line is consumed and dropped when
    skipLongLine is set or the kept part holds a NUL; otherwise reading stops there (a first
    line that long is rejected anyway, and is never read to its end). Past the end of the
    stream the line is empty. */
void readLine (std::istream& in, std::size_t maxBytes, std::string& line, bool skipLongLine = true)
{
    line.clear();
    bool endedWithLineFeed = false;

    for (;;)
    {
        const auto c = in.get();

        if (c == std::char_traits<char>::eof())
            break;

        if (c == '\n')
        {
            endedWithLineFeed = true;
            break;
        }

        if (line.size() == maxBytes)
        {
            if (skipLongLine || line.find ('\0') != std::string::npos)
                in.ignore (std::numeric_limits<std::streamsize>::max(), '\n');

            break;
        }

        line.push_back (static_cast<char> (c));
    }

    if (endedWithLineFeed && ! line.empty() && line.back() == '\r')
        line.pop_back();

    const auto nul = line.find ('\0');

    if (nul != std::string::npos)
        line.resize (nul);
}

bool isBlank (char c)
{
    // The "C" locale's white space, whatever locale the host set.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** A decimal integer as the count line holds it: leading blanks and a sign allowed, reading stops
    at the first character that is no digit, no digits give 0. Values beyond the range of int
    saturate, so a huge count still counts as more than any number of parameters. */
int parseCount (const std::string& text)
{
    std::size_t i = 0;

    while (i < text.size() && isBlank (text[i]))
        ++i;

    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    constexpr long long limit = static_cast<long long> (INT_MAX) + 1;
    long long magnitude = 0;

    for (; i < text.size() && isDigit (text[i]); ++i)
        magnitude = std::min (limit, magnitude * 10 + (text[i] - '0'));

    if (negative)
        return static_cast<int> (-magnitude);

    return static_cast<int> (std::min (magnitude, static_cast<long long> (INT_MAX)));
}

/** The decimal order of magnitude of an unsigned number in the form digits [. digits]
    [e [sign] digits], used to tell an overflow from an underflow. */
long long decimalMagnitude (const char* first, const char* last)
{
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    long long zerosAfterPoint = 0;
    long long integerDigits = 0;
    const char* p = first;

    for (; p != last && (isDigit (*p) || (*p == '.' && ! seenPoint)); ++p)
    {
        if (*p == '.')
        {
            seenPoint = true;
            continue;
        }

        if (! seenPoint)
        {
            if (*p != '0' || seenNonZero)
            {
                seenNonZero = true;
                integerDigits = std::min (integerDigits + 1, static_cast<long long> (INT_MAX));
            }
        }
        else if (! seenNonZero)
        {
            if (*p == '0')
                zerosAfterPoint = std::min (zerosAfterPoint + 1, static_cast<long long> (INT_MAX));
            else
                seenNonZero = true;
        }
    }

    magnitude = integerDigits > 0 ? integerDigits - 1 : -zerosAfterPoint - 1;

    if (p != last && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;

        if (p != last && (*p == '+' || *p == '-'))
            negative = *p++ == '-';

        long long exponent = 0;

        for (; p != last && isDigit (*p); ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), static_cast<long long> (INT_MAX));

        magnitude += negative ? -exponent : exponent;
    }

    return magnitude;
}

/** A value line read as a decimal number, independent of any locale: leading blanks skipped, a
    sign allowed, "." as the decimal point, an exponent allowed, reading stops at the first
    character that does not fit. Anything that is no number gives 0, and so do the words "nan"
    and "inf", which are no numbers here. Values too large for a double come back as the largest
    double of their sign (the caller clamps them); values too small as 0. */
double parseValue (const std::string& text)
{
    std::size_t i = 0;

    while (i < text.size() && isBlank (text[i]))
        ++i;

    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const char* first = text.data() + i;
    const char* last = text.data() + text.size();

    const bool startsWithDigit = first != last && isDigit (*first);
    const bool startsWithPointDigit = last - first >= 2 && first[0] == '.' && isDigit (first[1]);

    if (! startsWithDigit && ! startsWithPointDigit)
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (first, last, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
        value = decimalMagnitude (first, last) > 0 ? DBL_MAX : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;

    return negative ? -value : value;
}

/** Text of the plug-in's own (the product name, the extension) or of the file dialog, for the
    messages and the dialog: shown as it is, any stray byte replaced. */
juce::String fromUtf8 (const std::string& text)
{
    return UntrustedBytes::toDisplayString (text);
}
} // namespace

//==============================================================================
PresetManager::PresetManager (ParameterManager* parametersToUse,
                              std::string productNameToUse,
                              std::string makerFolder,
                              std::string extensionToUse,
                              std::string presetFolderToUse)
    : parameters (parametersToUse), productName (std::move (productNameToUse)),
      extension (std::move (extensionToUse)),
      presetFolder (presetFolderToUse.empty() ? buildPresetFolderPath (productName, makerFolder)
                                              : std::move (presetFolderToUse))
{
    refreshPresetList();
}

PresetManager::~PresetManager()
{
    deletePresetList();
}

std::string PresetManager::getCurrentPresetName() const
{
    return currentPresetName;
}

void PresetManager::setDialogLauncherForTesting (DialogLauncher launcher)
{
    dialogLauncher = std::move (launcher);
}

void PresetManager::setMessageBoxForTesting (MessageBoxShower shower)
{
    messageBoxShower = std::move (shower);
}

void PresetManager::setOverwriteQuestionForTesting (QuestionShower shower)
{
    questionShower = std::move (shower);
}

//==============================================================================
std::string PresetManager::buildPresetFolderPath (const std::string& product,
                                                  const std::string& makerFolder)
{
    const auto allUsersFolder = PresetFolderPlatform::getAllUsersDataFolder();

    // Without the all-users folder there is no preset folder: an empty path lists nothing,
    // rather than a folder relative to wherever the host happens to run.
    if (allUsersFolder.empty())
        return {};

    const std::string separator (1, PresetFolderPlatform::folderSeparator());
    return allUsersFolder + separator + makerFolder + separator + "presets" + separator + product;
}

void PresetManager::refreshPresetList()
{
    deletePresetList();

    // One walk, each entry examined once; the array then gets its final size at once.
    std::vector<std::string> found;
    collectPresetFiles (presetFolder, found);

    presetCount = static_cast<int> (std::min (found.size(), static_cast<std::size_t> (INT_MAX)));
    presetPaths = std::make_unique<std::string[]> (static_cast<std::size_t> (presetCount));
    std::move (found.begin(), found.begin() + presetCount, presetPaths.get());
}

// What one walk of the preset folder has seen so far, and what is left of its budget.
struct PresetManager::FolderWalk
{
    std::set<std::string> visitedFolders; // identities of every folder entered
    std::size_t entriesLeft = maxWalkEntries;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + maxWalkTime;

    /** True once the walk must stop: every entry read, or the time up. Checked before each
        entry, so a walk overruns its time by at most one entry's examination. */
    bool isSpent() const
    {
        return entriesLeft == 0 || std::chrono::steady_clock::now() >= deadline;
    }
};

void PresetManager::collectPresetFiles (const std::string& folder, std::vector<std::string>& paths)
{
    FolderWalk walk;
    walkPresetFolder (
        folder, {}, 0, walk, [&paths] (const std::string& path) { paths.push_back (path); });
}

void PresetManager::walkPresetFolder (
    const std::string& folder,
    std::string identity,
    int depth,
    FolderWalk& walk,
    const std::function<void (const std::string& path)>& onPresetFile)
{
    // Each real folder is entered at most once per walk, by the first path that reaches it:
    // a link to a folder already visited (an ancestor, a sibling, or a second link to the same
    // place) is skipped. So links can neither loop nor multiply the walk, and the entries of
    // a tree without links are listed exactly as they are found.
    if (depth > maxFolderDepth || walk.isSpent())
        return;

    // The listing already looked at a subfolder's entry; only the top folder is looked at here.
    if (identity.empty())
        identity = PresetFolderPlatform::getFolderIdentity (folder);

    if (identity.empty() || ! walk.visitedFolders.insert (identity).second)
        return;

    PresetFolderPlatform::DirectoryReader reader (folder, walk.entriesLeft);

    if (! reader.isOpen())
        return;

    PresetFolderPlatform::DirectoryEntry entry;

    // The budget is shared with the subfolders walked on the way, so it is checked per entry.
    while (! walk.isSpent() && reader.readNext (entry))
    {
        --walk.entriesLeft;

        if (entry.kind == PresetFolderPlatform::EntryKind::folder)
        {
            if (entry.name != "." && entry.name != "..")
                walkPresetFolder (folder + "/" + entry.name,
                                  std::move (entry.identity),
                                  depth + 1,
                                  walk,
                                  onPresetFile);
        }
        else if (entry.kind == PresetFolderPlatform::EntryKind::file
                 && hasPresetExtension (entry.name))
        {
            onPresetFile (folder + "/" + entry.name);
        }
    }
}

bool PresetManager::hasPresetExtension (std::string fileName) const
{
    // Byte for byte, case matters, and no dot is required before the extension.
    return fileName.size() >= extension.size()
           && fileName.compare (fileName.size() - extension.size(), extension.size(), extension)
                  == 0;
}

std::string PresetManager::getPresetName (std::string path) const
{
    // The extension and the character before it (taken to be the dot) go, then everything up
    // to the last separator of either kind.
    const auto suffixLength = extension.size() + 1;

    if (path.size() <= suffixLength)
        return {};

    path.resize (path.size() - suffixLength);

    const auto separator = path.find_last_of ("\\/");

    // The path keeps its bytes, which open the file; the name is what the editor shows.
    return UntrustedBytes::toDisplayText (
        separator == std::string::npos ? path : path.substr (separator + 1));
}

void PresetManager::deletePresetList()
{
    presetPaths.reset();
    presetCount = 0;
}

//==============================================================================
bool PresetManager::savePreset (std::string path)
{
    if (path.empty())
        return false;

    // A preset that is a link is rewritten where the link leads: the link stays a link. A link
    // in the shared folder is followed only where the system would let this user follow it,
    // and a file this user may not write is left as it is, though the folder would let the
    // new file be moved over it.
    const auto target = PresetFolderPlatform::resolveSaveTarget (path);

    if (target.empty() || ! PresetFolderPlatform::mayWriteTarget (target))
        return false;

    // Numbers in the "C" form whatever locale the host process set.
    std::ostringstream out;
    out.imbue (std::locale::classic());

    const auto count = parameters->treeState.processor.getParameters().size();
    out << productName << lineEnd << count << lineEnd;

    for (int position = 0; position < count; ++position)
        writeParameter (out, position);

    // The file is written beside the target under a new temporary name, flushed to the disk,
    // and moved over the target only then, so a failed save leaves the old preset intact. The
    // name is created exclusively: in a folder that every user may write to, a file or link
    // planted under the name is never written through; another name is tried instead.
    const auto separator = target.find_last_of ("\\/");
    const auto folder =
        separator == std::string::npos ? std::string() : target.substr (0, separator + 1);

    constexpr int maxNameAttempts = 16;
    auto result = PresetFolderPlatform::NewFileResult::nameTaken;
    std::string temporaryPath;

    for (int attempt = 0;
         attempt < maxNameAttempts && result == PresetFolderPlatform::NewFileResult::nameTaken;
         ++attempt)
    {
        temporaryPath = folder + ".~preset"
                        + juce::String::toHexString (temporaryNames.nextInt()).toStdString();
        result = PresetFolderPlatform::writeNewFile (temporaryPath, out.str(), target);
    }

    if (result != PresetFolderPlatform::NewFileResult::written)
        return false;

    if (! PresetFolderPlatform::replaceFile (temporaryPath, target))
    {
        PresetFolderPlatform::removeFile (temporaryPath);
        return false;
    }

    currentPresetName = getPresetName (path);
    refreshPresetList();
    return true;
}

void PresetManager::writeParameter (std::ostream& out, int position)
{
    auto& processor = parameters->treeState.processor;
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (
        processor.getParameters()[position]);
    const auto id = withId != nullptr ? withId->paramID : juce::String();

    const auto range = parameters->treeState.getParameterRange (id);
    const float normalised = range.convertTo0to1 (parameters->getValue (id));

    // The stream's default float form: six significant digits, as in 0.200687, 1, 5e-05.
    out << id.toStdString() << lineEnd << normalised << lineEnd;
}

void PresetManager::loadPreset (std::string path)
{
    // Opened without blocking and checked once open (a regular file only), so a FIFO or a
    // device, even one swapped in under a listed name, never holds the message thread; and
    // read only up to the bound, so a huge or sparse file costs no more than a preset.
    std::string bytes;
    const auto result = UntrustedBytes::readFile (path, maxPresetFileBytes, bytes);

    if (result == UntrustedBytes::FileRead::tooLong)
    {
        showNotAPresetMessage();
        return;
    }

    if (result != UntrustedBytes::FileRead::read)
        return;

    std::istringstream in (std::move (bytes));
    readPreset (in, path);
}

void PresetManager::readPreset (std::istream& in, const std::string& path)
{
    std::string line;

    // The product name, and room for the CR of a CR LF line end.
    readLine (in, productName.size() + 1, line, false);

    if (line != productName)
    {
        showNotAPresetMessage();
        return;
    }

    readLine (in, maxNumberLineBytes, line);
    const int count = parseCount (line);
    const int parameterCount = parameters->treeState.processor.getParameters().size();

    // Entries beyond the parameters are never read; missing entries reset the parameters at
    // their positions to the defaults, whichever IDs the entries read named.
    for (int position = 0; position < parameterCount; ++position)
    {
        if (position < count)
            readParameter (in);
        else
            resetParameterToDefault (position);
    }

    currentPresetName = getPresetName (path);
}

void PresetManager::readParameter (std::istream& in)
{
    std::string id, value;
    readLine (in, maxIdLineBytes, id);
    readLine (in, maxNumberLineBytes, value);

    // IDs are ASCII; bytes that are no strict UTF-8 can name no parameter.
    juce::String idText;

    if (id.empty() || ! UntrustedBytes::toString (id, idText))
        return;

    auto* parameter = parameters->treeState.getParameter (idText);

    if (parameter == nullptr)
        return;

    // Clamped in double, so a huge value never narrows to an infinite float and the host is
    // told a normalised value.
    const auto normalised = static_cast<float> (std::clamp (parseValue (value), 0.0, 1.0));
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void PresetManager::resetParameterToDefault (int position)
{
    auto* parameter = parameters->treeState.processor.getParameters()[position];

    if (parameter == nullptr)
        return;

    const auto normalisedDefault = parameter->getDefaultValue();
    parameter->setValue (normalisedDefault);
    parameter->sendValueChangedMessageToListeners (normalisedDefault);
}

void PresetManager::showNotAPresetMessage()
{
    showErrorMessage ("This is not a " + fromUtf8 (productName) + " preset!");
}

void PresetManager::showSaveFailedMessage()
{
    showErrorMessage ("The preset could not be saved!");
}

void PresetManager::showErrorMessage (const juce::String& text)
{
    const juce::String title ("Error");

    if (messageBoxShower)
        messageBoxShower (title, text);
    else
        juce::NativeMessageBox::showMessageBoxAsync (
            juce::MessageBoxIconType::NoIcon, title, text, nullptr, nullptr);
}

//==============================================================================
void PresetManager::loadNextPreset()
{
    step (true);
}

void PresetManager::loadPreviousPreset()
{
    step (false);
}

void PresetManager::step (bool forwards)
{
    if (presetCount == 0)
        return;

    int current = forwards ? presetCount - 1 : 0;

    if (! currentPresetPath.empty())
    {
        // The current preset by its path first, so that two neighbouring presets of the same
        // name do not hold "next" on the second one; by its name only when it is not in the
        // list (a preset loaded from elsewhere continues from the first of that name).
        const auto begin = presetPaths.get();
        const auto end = begin + presetCount;
        auto found = std::find (begin, end, currentPresetPath);

        if (found == end)
        {
            const auto name = getPresetName (currentPresetPath);
            found = std::find_if (begin,
                                  end,
                                  [this, &name] (const std::string& entry)
                                  { return getPresetName (entry) == name; });
        }

        if (found == end)
            return;

        current = static_cast<int> (found - begin);
    }

    const int target = forwards ? (current + 1 == presetCount ? 0 : current + 1)
                                : (current == 0 ? presetCount - 1 : current - 1);

    currentPresetPath = presetPaths[target];
    loadPreset (presetPaths[target]);
}

//==============================================================================
void PresetManager::loadPresetWithDialog (std::function<void()> onDone)
{
    launchDialog (
        "Load preset",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [this] (const juce::File& chosen, std::function<void()> finished)
        {
            afterLoadDialog (chosen);
            finished();
        },
        std::move (onDone));
}

void PresetManager::savePresetWithDialog (std::function<void()> onDone)
{
    launchDialog (
        "Save preset",
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [this] (const juce::File& chosen, std::function<void()> finished)
        { afterSaveDialog (chosen, std::move (finished)); },
        std::move (onDone));
}

bool PresetManager::isDialogOpen() const
{
    return dialogOpen;
}

void PresetManager::launchDialog (const juce::String& title,
                                  int flags,
                                  AfterDialog afterDialog,
                                  std::function<void()> onDone)
{
    // A double click runs a button's action twice: the second request opens no second dialog.
    if (dialogOpen)
        return;

    dialogOpen = true;

    std::weak_ptr<bool> alive = aliveToken;
    auto pending = std::make_shared<bool> (true);

    // The dialog closes for good once the chosen file was handled, which may take a question
    // to the user and so come later; never after the manager is gone.
    auto finished = [this, alive, onDone = std::move (onDone)]
    {
        if (alive.expired())
            return;

        dialogOpen = false;

        if (onDone)
            onDone();
    };

    auto chosen = [this,
                   alive,
                   pending,
                   afterDialog = std::move (afterDialog),
                   finished = std::move (finished)] (const juce::File& file)
    {
        // Nothing when the manager is gone, and only the first answer of a dialog counts.
        if (alive.expired() || ! *pending)
            return;

        *pending = false;
        afterDialog (file, finished);
    };

    const auto initialFolder = getInitialDialogFolder();

    if (dialogLauncher)
    {
        dialogLauncher (title, flags, initialFolder, std::move (chosen));
        return;
    }

    fileChooser = std::make_unique<juce::FileChooser> (title,
                                                       initialFolder,
                                                       "*." + fromUtf8 (extension),
                                                       true,     // the native dialog
                                                       false,    // file packages are not folders
                                                       nullptr); // no parent component
    fileChooser->launchAsync (
        flags, [chosen] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
}

void PresetManager::afterLoadDialog (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName().toStdString();

    // Cancelled, a folder, or a path whose attributes cannot be read: nothing happens.
    if (path.empty() || PresetFolderPlatform::isFolderOrInaccessible (path))
        return;

    currentPresetPath = path;
    loadPreset (currentPresetPath);
}

void PresetManager::afterSaveDialog (const juce::File& chosen, std::function<void()> finished)
{
    const auto path = chosen.getFullPathName().toStdString();

    if (path.empty())
    {
        finished();
        return;
    }

    const auto target = withPresetExtension (path);

    // The dialog asked about replacing the name as typed only; a file that the added extension
    // names would be replaced without a word, so the user is asked here.
    if (target != path && juce::File (fromUtf8 (target)).exists())
    {
        askBeforeOverwriting (target,
                              [this, target, finished] (bool overwrite)
                              {
                                  if (overwrite)
                                      saveChosenPreset (target);

                                  finished();
                              });
        return;
    }

    saveChosenPreset (target);
    finished();
}

void PresetManager::saveChosenPreset (const std::string& path)
{
    // The current preset moves to the file only once it was written: after a failed save,
    // stepping still goes on from the preset the user had.
    if (! savePreset (path))
    {
        showSaveFailedMessage();
        return;
    }

    currentPresetPath = path;
}

std::string PresetManager::withPresetExtension (const std::string& path) const
{
#if JUCE_LINUX || JUCE_BSD
    // The save dialogs here (the framework's own, zenity, kdialog) return a typed name as it is,
    // where the Windows and macOS ones add the extension of the file pattern. Adding it here
    // makes a save behave the same everywhere and keeps the file in the preset list. The test
    // is byte for byte, as the list's: "Deep.QNT2" would not be listed, so it becomes
    // "Deep.QNT2.qnt2".
    const auto suffix = "." + extension;

    if (path.size() < suffix.size()
        || path.compare (path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return path + suffix;
#endif

    return path;
}

void PresetManager::askBeforeOverwriting (const std::string& path,
                                          std::function<void (bool overwrite)> onAnswer)
{
    // The words of the framework's own save dialog, so both questions read alike.
    const juce::String title ("File already exists");
    const auto text = "There's already a file called: " + fromUtf8 (path)
                      + "\n\nAre you sure you want to overwrite it?";

    // An answer after the manager is gone does nothing, and only the first answer counts.
    std::weak_ptr<bool> alive = aliveToken;
    auto pending = std::make_shared<bool> (true);
    auto answer = [alive, pending, onAnswer = std::move (onAnswer)] (bool overwrite)
    {
        if (alive.expired() || ! *pending)
            return;

        *pending = false;
        onAnswer (overwrite);
    };

    if (questionShower)
    {
        questionShower (title, text, std::move (answer));
        return;
    }

    // With two buttons the box reports 1 for the first one and 0 for the second or for the
    // escape key (the framework's own mapping on Linux, where this question is asked).
    juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                                           .withTitle (title)
                                           .withMessage (text)
                                           .withButton ("Overwrite")
                                           .withButton ("Cancel"),
                                       [answer] (int result) { answer (result == 1); });
}

juce::File PresetManager::getInitialDialogFolder() const
{
    juce::String folder;

    if (! UntrustedBytes::toString (presetFolder, folder))
        return {};

    return juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}
