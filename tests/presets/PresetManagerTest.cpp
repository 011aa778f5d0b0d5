/*
 * Runs a PresetManager against real files and checks what it lists, loads, saves and tells the
 * user. Dialogs, message boxes and overwrite questions are recorded by the fixture instead of
 * shown: a test requests a dialog, answers it with a file, and then compares parameter values,
 * current path, current name and messages. Access reaches manager state that the tests need to see
 * or seed. Parameters are usually set to marker values before an action, so that a value left
 * alone can be told from one that was loaded. Helpers that change process-wide state, such as the
 * locale, restore it.
 */
#include "PresetTestSupport.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale>
#include <sstream>
#include <streambuf>

#if ! defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace PresetTestSupport;
using Access = PresetManagerTestAccess;

namespace
{
// Compared with whole entries of messages, so a change to the title or to any character of the
// text fails the tests that use it.
const juce::String notAPresetMessage = "Error|This is not a Orvanta Dravel preset!";

/** A numeric punctuation that a host in a German locale might install process-wide. */
struct CommaDecimalPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a stream using this facet writes 20000 as "20.000" and takes a point
    // in a number for a separator, so "0.5" is no longer read as a half.
    std::string do_grouping() const override { return "\3"; }
};

// Installs a global C++ locale for the length of a scope. Streams take the global locale when they
// are constructed, so the object has to exist before the code under test makes its streams.
class ScopedGlobalLocale
{
public:
    explicit ScopedGlobalLocale (const std::locale& locale)
        : previous (std::locale::global (locale))
    {
    }
    ~ScopedGlobalLocale() { std::locale::global (previous); }

private:
    // std::locale::global returns the locale it replaces; keeping it here lets the destructor
    // restore the state even when an assertion leaves the test early.
    std::locale previous;
};

/** Records the normalised values the host is told. */
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float newValue) override
    {
        values.push_back (newValue);
    }

    // Has nothing to record, but the listener interface declares it pure virtual.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Grows with every notification until a test clears it, so it has to be emptied after the
    // setup of a case and before the action.
    std::vector<float> values;
};

/** An input that never ends and never breaks a line. */
struct EndlessLine : std::streambuf
{
    EndlessLine()
    {
        std::fill (std::begin (buffer), std::end (buffer), 'O');
        setg (buffer, buffer, buffer + sizeof (buffer));
    }

    // Called when the 4096 characters are used up. It rewinds to the start of the same buffer and
    // never returns end-of-file, so code that reads on to a line break or to the end of the input
    // would not return.
    int_type underflow() override
    {
        setg (buffer, buffer, buffer + sizeof (buffer));
        return traits_type::to_int_type (buffer[0]);
    }

    char buffer[4096];
};
} // namespace

//==============================================================================
// The preset folder

TEST_F (PresetFixture, DefaultFolderIsTheMakerAndProductFolderUnderTheAllUsersFolder)
{
    // Built directly, without makeManager, because the default folder is worked out from these
    // arguments: product name, maker and extension. The order in the path differs: maker, then
    // "presets", then product.
    const PresetManager manager (&processor.parameters, "Orvanta Dravel", "QNT", "qnt2");

    const auto allUsers =
        juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    const auto expected =
        allUsers.getChildFile ("QNT").getChildFile ("presets").getChildFile ("Orvanta Dravel");

    EXPECT_EQ (Access::folder (manager), pathOf (expected));
#if ! defined(_WIN32)
    EXPECT_EQ (Access::folder (manager), "/opt/QNT/presets/Orvanta Dravel");
#endif
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
}

TEST_F (PresetFixture, MissingFolderGivesAnEmptyListAndSteppingDoesNothing)
{
    auto manager = makeManager (folder.getChildFile ("missing"));

    EXPECT_TRUE (Access::list (*manager).empty());
    // With no entries there is no index to step to. The markers show that neither direction loads
    // or resets anything.
    setValues (markers);
    manager->loadNextPreset();
    manager->loadPreviousPreset();

    expectValues (markers);
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    EXPECT_EQ (Access::currentPath (*manager), "");
}

//==============================================================================
// Preset names and the extension test

TEST_F (PresetFixture, PresetNamesAndExtensionTest)
{
    const auto manager = makeManager();

    // The name is what follows the last slash or backslash, less its last five characters, the
    // length of ".qnt2". No check is made that those five are the extension: "abqnt2" leaves "a",
    // "xqnt2" leaves nothing, and the shorter "qnt2" gives an empty name too.
    const std::vector<std::pair<std::string, std::string>> names{
        {"F/Bass/Deep.qnt2", "Deep"},
        {"F\\My.Lead.qnt2", "My.Lead"},
        {"Deep.qnt2", "Deep"},
        {"F/abqnt2", "a"},
        {"A\\B/C.D.qnt2", "C.D"},
        {"F/xqnt2", ""},
        {"xqnt2", ""},
        {"qnt2", ""},
        {"", ""},
    };

    for (const auto& [path, name] : names)
        EXPECT_EQ (Access::presetName (*manager, path), name) << path;

    // The test looks at the last four characters, case included, and does not ask for the dot.
    // "Deepqnt2" therefore passes, while "Deep.QNT2" and names shorter than four characters do
    // not.
    const std::vector<std::pair<std::string, bool>> extensions{
        {"Deep.qnt2", true},
        {"Deepqnt2", true},
        {"qnt2", true},
        {"Deep.QNT2", false},
        {"Deep.qnt2.bak", false},
        {"x.qnt", false},
        {"a.q", false},
        {"", false},
    };

    for (const auto& [name, isPreset] : extensions)
        EXPECT_EQ (Access::hasExtension (*manager, name), isPreset) << name;
}

//==============================================================================
// Listing and stepping

class PresetListTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because everything below writes into the folder it provides.
        PresetFixture::SetUp();

        // Each preset sets a Mix of its own, so a test sees which file was loaded.
        int mix = 11;
        for (const auto* name : {"B.qnt2",
                                 "a.qnt2",
                                 "Sub/c.qnt2",
                                 "abqnt2",
                                 "Old.qnt2/inner.qnt2",
                                 ".hidden.qnt2",
                                 "qnt2",
                                 "xqnt2"})
        {
            // Keyed by relative path. The number stored is the one written, since the increment
            // takes effect after mixPreset has its argument: B.qnt2 gets 11 and xqnt2, the eighth,
            // gets 18.
            mixOf[name] = static_cast<float> (mix);
            writeBytes (folder.getChildFile (name), mixPreset (mix++));
        }

        for (const auto* name : {"x.QNT2", "x.qnt2.txt", "x.qnt", "a.q"})
            writeBytes (folder.getChildFile (name), mixPreset (99));

#if ! defined(_WIN32)
        namespace fs = std::filesystem;
        std::error_code error;
        // The target is resolved from Sub, so the link leads back to the top folder. A walk that
        // followed it would list the same files again and again.
        fs::create_directory_symlink ("..", fsPathOf (folder.getChildFile ("Sub/Loop")), error);
        ASSERT_FALSE (error) << error.message();
        ASSERT_EQ (::mkfifo (pathOf (folder.getChildFile ("pipe.qnt2")).c_str(), 0644), 0);
        // The file has to be written before the next line takes every permission from its folder.
        writeBytes (folder.getChildFile ("Locked/d.qnt2"), mixPreset (98));
        fs::permissions (fsPathOf (folder.getChildFile ("Locked")), fs::perms::none, error);
#endif
    }

    /** The relative paths the walk lists, in the platform's order of entries. */
    static std::vector<std::string> expectedOrder()
    {
#if defined(_WIN32)
        // The file system's order: names compared without regard to case.
        return {".hidden.qnt2",
                "a.qnt2",
                "abqnt2",
                "B.qnt2",
                "Old.qnt2/inner.qnt2",
                "qnt2",
                "Sub/c.qnt2",
                "xqnt2"};
#else
        // Byte order of the names in each folder.
        return {".hidden.qnt2",
                "B.qnt2",
                "Old.qnt2/inner.qnt2",
                "Sub/c.qnt2",
                "a.qnt2",
                "abqnt2",
                "qnt2",
                "xqnt2"};
#endif
    }

    // Entries are joined with a forward slash on Windows too, which is the form the manager keeps
    // its paths in.
    std::vector<std::string> expectedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& name : expectedOrder())
            paths.push_back (pathOf (folder) + "/" + name);
        return paths;
    }

    // Builds the manager while the locked folder is really unreadable. Privileges come back when
    // this returns, so later loads and saves run with the usual rights and the list stays as the
    // first walk made it.
    std::unique_ptr<PresetManager> makeListedManager()
    {
#if defined(__linux__)
        // The walk runs in the constructor; as an ordinary user the locked folder is unreadable.
        ScopedUnprivilegedFileAccess unprivileged;
        // ADD_FAILURE is used because the ASSERT macros return without a value, which a function
        // returning a pointer does not allow.
        if (! unprivileged.isEffective())
            ADD_FAILURE() << "could not drop file-access privileges";
        return makeManager();
#else
        return makeManager();
#endif
    }

    std::map<std::string, float> mixOf;
};

TEST_F (PresetListTest, ListsPresetFilesDepthFirstInThePlatformsOrder)
{
    const auto manager = makeListedManager();

    // Not listed: other cases and suffixes, the folder Old.qnt2 itself (walked into), the FIFO,
    // the unreadable folder's file, and nothing twice through the link back to the top.
    EXPECT_EQ (Access::list (*manager), expectedPaths());
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
}

TEST_F (PresetListTest, NextAndPreviousVisitEveryEntryAndWrapAround)
{
    const auto manager = makeListedManager();
    const auto order = expectedOrder();
    const auto count = static_cast<int> (order.size());

    // Twice round, so both wrap-arounds are crossed; the neighbours a.qnt2 and abqnt2 share the
    // name "a" and must not hold "next" on the second of them.
    for (int i = 0; i < 2 * count; ++i)
    {
        manager->loadNextPreset();
        // With no current preset the first step lands on entry 0. There are eight entries, so i =
        // 8 gives 0 again and checks the wrap from the last entry to the first.
        const auto& expected = order[static_cast<std::size_t> (i % count)];
        EXPECT_EQ (Access::currentPath (*manager), pathOf (folder) + "/" + expected) << i;
        EXPECT_EQ (value ("mixId"), mixOf[expected]) << expected;
    }

    // The loop above ended on index 15, which is entry 7, so the first step back reaches 14, entry
    // 6. The wrap from entry 0 to entry 7 is crossed between i = 8 and i = 7.
    for (int i = 2 * count - 2; i >= 0; --i)
    {
        manager->loadPreviousPreset();
        const auto& expected = order[static_cast<std::size_t> (i % count)];
        EXPECT_EQ (Access::currentPath (*manager), pathOf (folder) + "/" + expected) << i;
        EXPECT_EQ (value ("mixId"), mixOf[expected]) << expected;
    }

    EXPECT_TRUE (messages.empty());
}

TEST_F (PresetListTest, PreviousWithNoCurrentPresetLoadsTheLastEntry)
{
    const auto manager = makeListedManager();
    manager->loadPreviousPreset();
    EXPECT_EQ (Access::currentPath (*manager), expectedPaths().back());
    // The last entry is xqnt2 on each platform, and its name is empty once five characters are
    // cut. An empty name after a load is therefore a valid state, distinct from "Default".
    EXPECT_EQ (manager->getCurrentPresetName(), "");
}

TEST_F (PresetListTest, AFileDeletedAfterListingLoadsNothingAndSteppingGoesOn)
{
    const auto manager = makeListedManager();
    const auto paths = expectedPaths();
    // Deleted behind the manager's back: the list was made in the constructor and still holds this
    // path.
    ASSERT_TRUE (juce::File (paths[1]).deleteFile());

    manager->loadNextPreset();
    EXPECT_EQ (manager->getCurrentPresetName(), ".hidden");
    setValues (markers);

    manager->loadNextPreset();
    // The path moves on to the missing file although nothing was loaded, while the name stays with
    // the last preset that did load. If the path stayed too, each further step would meet the same
    // missing entry and never get past it.
    EXPECT_EQ (Access::currentPath (*manager), paths[1]);
    EXPECT_EQ (manager->getCurrentPresetName(), ".hidden");
    expectValues (markers);
    EXPECT_TRUE (messages.empty());

    manager->loadNextPreset();
    EXPECT_EQ (Access::currentPath (*manager), paths[2]);
    EXPECT_EQ (manager->getCurrentPresetName(), Access::presetName (*manager, paths[2]));
}

TEST_F (PresetListTest, APresetFromElsewhereStepsOnFromTheFirstListedPresetOfItsName)
{
    const auto manager = makeListedManager();
    // A sibling of the preset folder, so the walk never reaches it. It is not below the fixture's
    // folder and is deleted separately at the end.
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-outside");
    writeBytes (outside.getChildFile ("a.qnt2"), mixPreset (5));
    writeBytes (outside.getChildFile ("Unlisted.qnt2"), mixPreset (6));

    loadWithDialog (*manager, outside.getChildFile ("Unlisted.qnt2"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Unlisted");
    manager->loadNextPreset();
    // No listed path or name matches "Unlisted", so there is no place to step on from, and the
    // step leaves the current preset and its values alone.
    EXPECT_EQ (Access::currentPath (*manager), pathOf (outside.getChildFile ("Unlisted.qnt2")));
    EXPECT_EQ (value ("mixId"), 6.0f);

    loadWithDialog (*manager, outside.getChildFile ("a.qnt2"));
    manager->loadNextPreset();
    const auto paths = expectedPaths();
    const auto firstA = std::find (paths.begin(), paths.end(), pathOf (folder) + "/a.qnt2");
    ASSERT_NE (firstA, paths.end());
    // The outside file's path is not in the list, so the place is found by the name "a". The first
    // entry of that name is a.qnt2, and the step goes to the one after it, abqnt2, whose name is
    // "a" as well.
    EXPECT_EQ (Access::currentPath (*manager), *std::next (firstA));

    outside.deleteRecursively();
}

TEST_F (PresetFixture, OneEntryListReloadsThatEntryBothWays)
{
    writeBytes (folder.getChildFile ("Only.qnt2"), mixPreset (42));
    const auto manager = makeManager();

    // In a list of one, both directions lead back to the current entry. It must be read again
    // rather than skipped as already loaded, otherwise the markers would remain.
    for (const bool forwards : {true, false, true})
    {
        setValues (markers);
        forwards ? manager->loadNextPreset() : manager->loadPreviousPreset();
        EXPECT_EQ (value ("mixId"), 42.0f);
        EXPECT_EQ (manager->getCurrentPresetName(), "Only");
    }
}

TEST_F (PresetFixture, NonAsciiNamesAreListedLoadedAndSavedAsUtf8)
{
    // The bytes are wrapped in CharPointer_UTF8 because a juce::String made from a plain char
    // pointer expects ASCII.
    const auto sub = folder.getChildFile (juce::CharPointer_UTF8 ("Gr\xc3\xbcn"));
    writeBytes (sub.getChildFile (juce::CharPointer_UTF8 ("S\xc3\xbc\xc3\x9f.qnt2")),
                mixPreset (33));
    auto manager = makeManager();

    ASSERT_EQ (Access::list (*manager).size(), 1u);
    EXPECT_EQ (Access::list (*manager)[0], pathOf (folder) + "/Gr\xc3\xbcn/S\xc3\xbc\xc3\x9f.qnt2");
    manager->loadNextPreset();
    EXPECT_EQ (value ("mixId"), 33.0f);
    EXPECT_EQ (manager->getCurrentPresetName(), "S\xc3\xbc\xc3\x9f");

    const auto saved = sub.getChildFile (juce::CharPointer_UTF8 ("\xc3\x89t\xc3\xa9.qnt2"));
    saveWithDialog (*manager, saved);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (manager->getCurrentPresetName(), "\xc3\x89t\xc3\xa9");
    // The new file was saved into a subfolder and appears without any further call, so a
    // successful save walks the folder again.
    EXPECT_EQ (Access::list (*manager).size(), 2u);
}

//==============================================================================
// Writing preset files

class PresetGoldenTest : public PresetFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P (PresetGoldenTest, DefaultPresetBytesAndRoundTripWhateverTheGlobalLocale)
{
    // Held by pointer so that the locale is replaced only for the "true" parameter. It is declared
    // before the manager, so construction, save and load all run under it.
    std::unique_ptr<ScopedGlobalLocale> locale;
    if (GetParam())
        locale = std::make_unique<ScopedGlobalLocale> (
            std::locale (std::locale::classic(), new CommaDecimalPoint));

    auto manager = makeManager();
    const auto file = folder.getChildFile ("Golden.qnt2");
    saveWithDialog (*manager, file);

    // A whole-file comparison, so a decimal comma, a grouping point or another line ending would
    // fail it.
    EXPECT_EQ (readBytes (file), defaultPresetBytes);
    EXPECT_EQ (manager->getCurrentPresetName(), "Golden");
    EXPECT_EQ (Access::list (*manager), std::vector<std::string>{pathOf (folder) + "/Golden.qnt2"});
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "a temporary file was left behind";

    // Saved with other values and loaded again: the whole-number parameters exactly, the
    // frequencies to the six digits of their normalised values.
    setValues (markers);
    saveWithDialog (*manager, file);
    // Moves the parameters away from the saved values; otherwise a load that did nothing would
    // pass. The next step then reloads the single listed file.
    setValues (defaults);
    manager->loadNextPreset();
    expectValues (markers);
    EXPECT_TRUE (messages.empty());
}

INSTANTIATE_TEST_SUITE_P (Locales,
                          PresetGoldenTest,
                          ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info)
                          { return info.param ? "CommaLocale" : "ClassicLocale"; });

/** The names in the folder (not below it) that start as the save's temporary files do,
    links included whatever they lead to. */
std::vector<std::string> temporaryNamesIn (const juce::File& folder)
{
    // Gathers names through the non-throwing iterator calls, so a folder that is missing or
    // unreadable ends the loop and gives the names found so far, usually none.
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it (fsPathOf (folder), error), end;
         ! error && it != end;
         it.increment (error))
    {
        // Copied out by iterators because u8string returns a different string type from C++20 on.
        // Only the name is looked at, never what the entry leads to, so a dangling link is counted
        // too.
        const auto name = it->path().filename().u8string();
        if (name.rfind (".~", 0) == 0)
            names.emplace_back (name.begin(), name.end());
    }
    // Directory order is unspecified; sorting lets callers compare the result with a sorted list
    // of their own.
    std::sort (names.begin(), names.end());
    return names;
}

struct ExtensionCase
{
    const char* name;
    const char* chosen;    // the file name the dialog returns
    const char* written;   // the file the save writes where the dialog adds no extension
    const char* shownName; // the current name afterwards, there
};

// GoogleTest finds this overload by the argument's type. Without it a case would be printed as raw
// bytes, which here are pointer values that can change from run to run.
void PrintTo (const ExtensionCase& extensionCase, std::ostream* out)
{
    *out << extensionCase.name;
}

class PresetExtensionTest : public PresetFixture,
                            public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P (PresetExtensionTest, ASavedNameGetsTheExtensionWhereTheDialogAddsNone)
{
    const auto& extensionCase = GetParam();
    const auto chosen = folder.getChildFile (extensionCase.chosen);
    // The chosen name exists before the save, so the test can tell a file written under the
    // extended name from one written over the user's choice.
    writeBytes (chosen, "old contents");
    auto manager = makeManager();

    saveWithDialog (*manager, chosen);

#if defined(_WIN32)
    // The system's save dialog has already added the extension to a typed name: the file is
    // written as chosen.
    const auto written = chosen;
    const auto shownName = Access::presetName (*manager, pathOf (chosen));
#else
    const auto written = folder.getChildFile (extensionCase.written);
    const std::string shownName = extensionCase.shownName;
#endif

    EXPECT_EQ (readBytes (written), defaultPresetBytes);
    EXPECT_EQ (manager->getCurrentPresetName(), shownName);
    EXPECT_EQ (Access::currentPath (*manager), pathOf (written));
    // The names differ when an extension was added; then the file the user typed must keep its
    // contents. For "Kept.qnt2" they are the same and the old contents are meant to go.
    if (written != chosen)
    {
        EXPECT_EQ (readBytes (chosen), "old contents") << "the name without the extension";
    }
    EXPECT_TRUE (messages.empty());

    // Where the extension was added, the saved file is always one of the listed presets.
    const auto list = Access::list (*manager);
    // Compares juce::File objects, because the list uses forward slashes and a Windows path does
    // not. The expected count is 0 only for a Windows name kept without the extension, such as
    // "Plain".
    EXPECT_EQ (
        std::count_if (list.begin(),
                       list.end(),
                       [&written] (const std::string& entry)
                       { return juce::File (juce::String::fromUTF8 (entry.c_str())) == written; }),
        Access::hasExtension (*manager, written.getFileName().toStdString()) ? 1 : 0);
}

// Saving is stricter than hasExtension. "Deepqnt2" passes that test and would be listed, yet a
// save adds to it and writes "Deepqnt2.qnt2", since it asks for the dot as well. "Up.QNT2" differs
// in case and becomes "Up.QNT2.qnt2", shown as "Up.QNT2".
INSTANTIATE_TEST_SUITE_P (
    Names,
    PresetExtensionTest,
    ::testing::Values (ExtensionCase{"Plain", "Plain", "Plain.qnt2", "Plain"},
                       ExtensionCase{"HasIt", "Kept.qnt2", "Kept.qnt2", "Kept"},
                       ExtensionCase{"OtherDot", "My.Lead", "My.Lead.qnt2", "My.Lead"},
                       // As in the list: the extension is compared byte for byte, and
                       // the dot belongs to it.
                       ExtensionCase{"OtherCase", "Up.QNT2", "Up.QNT2.qnt2", "Up.QNT2"},
                       ExtensionCase{"NoDot", "Deepqnt2", "Deepqnt2.qnt2", "Deepqnt2"}),
    [] (const ::testing::TestParamInfo<ExtensionCase>& info) { return info.param.name; });

struct OverwriteCase
{
    const char* name;
    bool overwrite;
};

void PrintTo (const OverwriteCase& overwriteCase, std::ostream* out)
{
    *out << overwriteCase.name;
}

class PresetOverwriteTest : public PresetFixture,
                            public ::testing::WithParamInterface<OverwriteCase>
{
};

TEST_P (PresetOverwriteTest, AnExistingFileTheAddedExtensionNamesIsReplacedOnlyWhenTheUserSaysSo)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the system's save dialog adds the extension and asks about it itself";
#endif
    const auto overwrite = GetParam().overwrite;
    const auto existing = folder.getChildFile ("Alpha.qnt2");
    // Written before the manager exists, so Alpha.qnt2 is already in the list and overwriting it
    // later leaves the list unchanged.
    writeBytes (existing, mixPreset (30));

    auto manager = makeManager();
    const auto listed = folder.getChildFile ("Listed.qnt2");
    // Makes "Listed" the current preset, which gives the cancelled case something to fall back to
    // that is not the initial state.
    saveWithDialog (*manager, listed);
    ASSERT_TRUE (questions.empty()) << "nothing to replace";
    ASSERT_EQ (manager->getCurrentPresetName(), "Listed");
    const auto listBefore = Access::list (*manager);

    // A counter instead of a flag, so a completion that ran twice would be seen.
    int done = 0;
    manager->savePresetWithDialog ([&done] { ++done; });
    // The user picks "Alpha"; the save adds the extension and only then meets the existing
    // Alpha.qnt2. The file dialog could not have asked about that name.
    answerDialog (folder.getChildFile ("Alpha"));

    // Nothing is written, and the dialog counts as open, until the user has answered.
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].title, "File already exists");
    EXPECT_EQ (questions[0].text,
               "There's already a file called: " + existing.getFullPathName()
                   + "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ (readBytes (existing), mixPreset (30));
    EXPECT_TRUE (manager->isDialogOpen());
    EXPECT_EQ (done, 0);

    // Copied out of the record, so that both calls below use the same callback whatever the first
    // one does to the list of questions.
    auto answer = questions[0].answer;
    answer (overwrite);
    answer (! overwrite); // a second answer to the same question counts for nothing

    EXPECT_EQ (done, 1);
    EXPECT_FALSE (manager->isDialogOpen());
    EXPECT_TRUE (messages.empty());
    // The name as typed must not be created on the way, whichever answer was given.
    EXPECT_FALSE (folder.getChildFile ("Alpha").exists());

    if (overwrite)
    {
        EXPECT_EQ (readBytes (existing), defaultPresetBytes);
        EXPECT_EQ (manager->getCurrentPresetName(), "Alpha");
        EXPECT_EQ (Access::currentPath (*manager), pathOf (existing));
    }
    else
    {
        EXPECT_EQ (readBytes (existing), mixPreset (30));
        EXPECT_EQ (manager->getCurrentPresetName(), "Listed");
        EXPECT_EQ (Access::currentPath (*manager), pathOf (listed));
    }

    EXPECT_EQ (Access::list (*manager), listBefore);
}

INSTANTIATE_TEST_SUITE_P (Answers,
                          PresetOverwriteTest,
                          ::testing::Values (OverwriteCase{"Overwrite", true},
                                             OverwriteCase{"Cancel", false}),
                          [] (const ::testing::TestParamInfo<OverwriteCase>& info)
                          { return info.param.name; });

TEST_F (PresetFixture, AnOverwriteAnsweredAfterTheManagerIsGoneDoesNothing)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the system's save dialog adds the extension and asks about it itself";
#endif
    const auto existing = folder.getChildFile ("Alpha.qnt2");
    writeBytes (existing, mixPreset (30));
    bool done = false;

    auto manager = makeManager();
    manager->savePresetWithDialog ([&done] { done = true; });
    answerDialog (folder.getChildFile ("Alpha"));
    ASSERT_EQ (questions.size(), 1u);
    // Destroyed while the question is open. The recorded answer outlives the manager, so it has to
    // notice that the manager is gone before it touches any of its state.
    manager.reset();

    questions[0].answer (true);

    EXPECT_FALSE (done);
    EXPECT_EQ (readBytes (existing), mixPreset (30));
    // The one entry is Alpha.qnt2 itself; a temporary file prepared before the question would make
    // it two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

//==============================================================================
// Saving safely

#if ! defined(_WIN32)
namespace fs = std::filesystem;

// Gives the mode as four octal digits. stat follows links, so for a link this is the mode of the
// file it leads to.
std::string modeText (const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat (pathOf (file).c_str(), &info) != 0)
        return "missing";
    char text[16];
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100640
    // becomes "0640".
    std::snprintf (text, sizeof (text), "%04o", static_cast<unsigned> (info.st_mode & 07777));
    return text;
}

struct LinkCase
{
    const char* name;
    bool absolute;      // the link names its target by an absolute path
    bool chain;         // a link to a link to the target
    bool targetMissing; // the target does not exist yet
};

void PrintTo (const LinkCase& linkCase, std::ostream* out)
{
    *out << linkCase.name;
}

class PresetLinkTest : public PresetFixture, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P (PresetLinkTest, SavingOntoALinkWritesItsTargetAndKeepsTheLink)
{
    const auto& linkCase = GetParam();
    const auto target = folder.getChildFile ("Store/Real.qnt2");
    // The folder is made in every case, because the dangling case needs only the file to be
    // missing; a save does not create folders.
    target.getParentDirectory().createDirectory();
    if (! linkCase.targetMissing)
    {
        writeBytes (target, mixPreset (12));
        // 0640 differs from the 0644 a new file gets under a common mask, so a replacement made
        // without copying the mode would show.
        fs::permissions (fsPathOf (target), fs::perms (0640));
    }

    const auto link = folder.getChildFile ("Linked.qnt2");
    const auto middle = folder.getChildFile ("Store/Middle.qnt2");
    const auto linkTarget = linkCase.absolute ? fsPathOf (target) : fs::path ("Store/Real.qnt2");
    if (linkCase.chain)
    {
        // Relative to Store, where the link lies, and so just the file name. The link to it from
        // the top folder needs "Store/Middle.qnt2".
        fs::create_symlink ("Real.qnt2", fsPathOf (middle));
        fs::create_symlink (linkCase.absolute ? fsPathOf (middle) : fs::path ("Store/Middle.qnt2"),
                            fsPathOf (link));
    }
    else
    {
        fs::create_symlink (linkTarget, fsPathOf (link));
    }
    // The link's own text is kept, not the path it resolves to, so a link rewritten to an
    // equivalent target would also be noticed.
    const auto linkBefore = fs::read_symlink (fsPathOf (link));

    auto manager = makeManager();
    saveWithDialog (*manager, link);

    EXPECT_TRUE (messages.empty());
    // Moving the new file onto the link would leave a regular file here. The assertion stops the
    // test first, as read_symlink throws for anything but a link.
    ASSERT_TRUE (fs::is_symlink (fsPathOf (link)));
    EXPECT_EQ (fs::read_symlink (fsPathOf (link)), linkBefore);
    if (linkCase.chain)
    {
        EXPECT_TRUE (fs::is_symlink (fsPathOf (middle)));
    }
    EXPECT_EQ (readBytes (target), defaultPresetBytes);
    if (! linkCase.targetMissing)
    {
        EXPECT_EQ (modeText (target), "0640");
    }
    // The name and the path come from the link the user chose, although the bytes went to
    // Store/Real.qnt2.
    EXPECT_EQ (manager->getCurrentPresetName(), "Linked");
    EXPECT_EQ (Access::currentPath (*manager), pathOf (link));

    // Both folders are searched because the temporary file might have been made beside the link or
    // beside its target.
    EXPECT_TRUE (temporaryNamesIn (folder).empty());
    EXPECT_TRUE (temporaryNamesIn (target.getParentDirectory()).empty());
}

INSTANTIATE_TEST_SUITE_P (Links,
                          PresetLinkTest,
                          ::testing::Values (LinkCase{"Relative", false, false, false},
                                             LinkCase{"Absolute", true, false, false},
                                             LinkCase{"Chain", false, true, false},
                                             LinkCase{"AbsoluteChain", true, true, false},
                                             LinkCase{"DanglingTarget", false, false, true}),
                          [] (const ::testing::TestParamInfo<LinkCase>& info)
                          { return info.param.name; });

class PresetModeTest : public PresetFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P (PresetModeTest, ASaveKeepsTheModeOfTheFileItReplaces)
{
    const auto file = folder.getChildFile ("Mode.qnt2");
    writeBytes (file, mixPreset (13));
    // Set after the contents are written, since a file with mode 0444 could not be opened for
    // writing by an ordinary user.
    fs::permissions (fsPathOf (file), fs::perms (GetParam()));
    const auto before = modeText (file);
    auto manager = makeManager();

    saveWithDialog (*manager, file);

    // A file its owner may not write is left as it is, as an open for writing would decide:
    // root may write it.
    if ((GetParam() & 0200) == 0 && ::geteuid() != 0)
    {
        EXPECT_EQ (readBytes (file), mixPreset (13));
        EXPECT_EQ (messages, std::vector<juce::String>{"Error|The preset could not be saved!"});
        return;
    }

    EXPECT_EQ (readBytes (file), defaultPresetBytes);
    EXPECT_EQ (modeText (file), before);
    EXPECT_TRUE (messages.empty());
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          PresetModeTest,
                          ::testing::Values (0600, 0640, 0644, 0444, 0666),
                          [] (const ::testing::TestParamInfo<int>& info)
                          {
                              // Names a case after its octal mode, for example Mode0640;
                              // GoogleTest accepts letters, digits and underscores in such names.
                              char text[16];
                              std::snprintf (text, sizeof (text), "Mode%04o", info.param);
                              return std::string (text);
                          });

TEST_F (PresetFixture, ANewPresetGetsTheUsualModeForNewFiles)
{
    // Fixes the mask for the save: 0666 without the bits in 022 is 0644. There is no file to copy
    // a mode from here, so the mask decides.
    const auto oldMask = ::umask (022);
    auto manager = makeManager();
    saveWithDialog (*manager, folder.getChildFile ("New.qnt2"));
    ::umask (oldMask);

    EXPECT_EQ (modeText (folder.getChildFile ("New.qnt2")), "0644");
}
#endif

TEST_F (PresetFixture, TakenTemporaryNamesAreNeitherFollowedNorTouched)
{
    // The save writes beside the preset under a name drawn from the manager's random
    // generator: seeded here, the first names it will try are known and can be taken first.
    constexpr juce::int64 seed = 0x5eed;
    juce::Random names (seed);
    // Has to build names exactly as the save does, with the same prefix and one nextInt per
    // attempt. If the two drift apart, the planted names are never met and the test proves
    // nothing.
    const auto temporaryName = [&names]
    { return ".~preset" + juce::String::toHexString (names.nextInt()); };

    const auto outside = folder.getSiblingFile (folder.getFileName() + "-victim");
    const auto victim = outside.getChildFile ("victim.txt");
    writeBytes (victim, "victim contents");

    // Takes the first name the save will draw. Where links are available the second and third are
    // taken as well, so the save must pass over three names and succeed with a later one.
    const auto planted = folder.getChildFile (temporaryName());
    writeBytes (planted, "planted contents");
    std::vector<juce::File> taken{planted};

#if ! defined(_WIN32)
    // A link to another user's file, and a dangling link that would create one.
    const auto plantedLink = folder.getChildFile (temporaryName());
    fs::create_symlink (fsPathOf (victim), fsPathOf (plantedLink));
    const auto danglingLink = folder.getChildFile (temporaryName());
    const auto wouldBeCreated = outside.getChildFile ("created.txt");
    fs::create_symlink (fsPathOf (wouldBeCreated), fsPathOf (danglingLink));
    taken.push_back (plantedLink);
    taken.push_back (danglingLink);
#endif

    const auto file = folder.getChildFile ("Target.qnt2");
    writeBytes (file, mixPreset (14));
    auto manager = makeManager();

    // Seeded right before the save, so the manager's first draw is the first name planted above.
    // Any draw in between would shift the sequence.
    Access::seedTemporaryNames (*manager, seed);
    saveWithDialog (*manager, file);

    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (readBytes (file), defaultPresetBytes);
    EXPECT_EQ (readBytes (planted), "planted contents");
    EXPECT_EQ (readBytes (victim), "victim contents");
#if ! defined(_WIN32)
    EXPECT_TRUE (fs::is_symlink (fsPathOf (plantedLink)));
    EXPECT_TRUE (fs::is_symlink (fsPathOf (danglingLink)));
    // Had the save opened the dangling link for writing, this file would now exist outside the
    // preset folder.
    EXPECT_FALSE (wouldBeCreated.exists());
#endif
    // The planted names are all still there, and no temporary file of the save was left.
    std::vector<std::string> takenNames;
    for (const auto& name : taken)
        takenNames.push_back (name.getFileName().toStdString());
    std::sort (takenNames.begin(), takenNames.end());
    EXPECT_EQ (temporaryNamesIn (folder), takenNames);

    outside.deleteRecursively();
}

TEST_F (PresetFixture, AFailedSaveTellsTheUserAndKeepsTheFileTheCurrentPresetAndTheList)
{
    writeBytes (folder.getChildFile ("Listed.qnt2"), mixPreset (20));
    const auto readOnly = folder.getChildFile ("ReadOnly");
    const auto old = readOnly.getChildFile ("Old.qnt2");
    writeBytes (old, mixPreset (21));

    auto manager = makeManager();
    // Gives the user a current preset to lose. "Listed.qnt2" sorts before the ReadOnly folder, so
    // it is the first entry.
    manager->loadNextPreset();
    ASSERT_EQ (manager->getCurrentPresetName(), "Listed");
    const auto listedPath = Access::currentPath (*manager);
    const auto listBefore = Access::list (*manager);
    const juce::String saveFailed = "Error|The preset could not be saved!";

    // Each failure shows the message once and leaves the current preset where it was.
    const auto expectFailed = [&] (const char* why)
    {
        EXPECT_EQ (messages, std::vector<juce::String>{saveFailed}) << why;
        EXPECT_EQ (Access::currentPath (*manager), listedPath) << why;
        EXPECT_EQ (manager->getCurrentPresetName(), "Listed") << why;
        // Later steps put more preset files in the folder after the walk. The list stays equal
        // because a failed save does not walk again.
        EXPECT_EQ (Access::list (*manager), listBefore) << why;
        // Emptied so that the next failure is checked for a single message of its own.
        messages.clear();
    };

    // Into a folder that does not exist: the file cannot be created.
    const auto missing = folder.getChildFile ("Missing/New.qnt2");
    saveWithDialog (*manager, missing);
    EXPECT_FALSE (missing.exists());
    expectFailed ("missing folder");

    // Onto a folder.
    const auto aFolder = folder.getChildFile ("Folder.qnt2");
    // The folder has contents, so a replacement that removed it first would be visible.
    writeBytes (aFolder.getChildFile ("inside.txt"), "x");
    saveWithDialog (*manager, aFolder);
    EXPECT_TRUE (aFolder.isDirectory());
    EXPECT_EQ (readBytes (aFolder.getChildFile ("inside.txt")), "x");
    expectFailed ("a folder as target");

#if defined(__linux__)
    // Over a file that could itself be rewritten, in a folder this user cannot write to.
    std::filesystem::permissions (fsPathOf (old), std::filesystem::perms (0666));
    // The folder is closed after the file's own mode is set. With the file writable, the check on
    // the target passes and the failure has to come from creating the temporary file or moving it.
    std::filesystem::permissions (fsPathOf (readOnly), std::filesystem::perms (0555));
    {
        ScopedUnprivilegedFileAccess unprivileged;
        ASSERT_TRUE (unprivileged.isEffective());
        saveWithDialog (*manager, old);
    }
    EXPECT_EQ (readBytes (old), mixPreset (21));
    // Old.qnt2 alone: no temporary file was left beside it.
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    expectFailed ("read-only folder");

    // Over a file when the disk fills up during the write: no file may grow past 40 bytes.
    const auto full = folder.getChildFile ("Full.qnt2");
    writeBytes (full, mixPreset (22));
    {
        rlimit previous{};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
        auto limited = previous;
        // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
        // without privileges. The first line of a preset takes 16 bytes, and nine entries need far
        // more than the remaining 24.
        limited.rlim_cur = 40;
        // The default action of this signal ends the process. When it is ignored, the write
        // returns an error that the save can handle.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN); // the write fails instead
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
        saveWithDialog (*manager, full);
        // The limit is lifted before the handler is restored; in the other order a write in
        // between could still end the process.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    EXPECT_EQ (readBytes (full), mixPreset (22));
    expectFailed ("full disk");

    // Onto links that lead round in a loop.
    const auto loop = folder.getChildFile ("Loop.qnt2");
    std::filesystem::create_symlink ("Loop2.qnt2", fsPathOf (loop));
    std::filesystem::create_symlink ("Loop.qnt2", fsPathOf (folder.getChildFile ("Loop2.qnt2")));
    saveWithDialog (*manager, loop);
    EXPECT_TRUE (std::filesystem::is_symlink (fsPathOf (loop)));
    expectFailed ("a loop of links");
#endif

    EXPECT_TRUE (temporaryNamesIn (folder).empty()) << "a temporary file was left behind";

    // Stepping goes on from the preset the user had: the one after "Listed".
    manager->loadNextPreset();
    // Just Listed.qnt2 and ReadOnly/Old.qnt2. Full.qnt2 is on the disk by now on Linux but was
    // never listed, so stepping does not visit it.
    ASSERT_EQ (listBefore.size(), 2u);
    EXPECT_EQ (Access::currentPath (*manager), listBefore[1]);
    EXPECT_EQ (manager->getCurrentPresetName(), "Old");
    EXPECT_EQ (value ("mixId"), 21.0f);
    manager->loadPreviousPreset();
    EXPECT_EQ (Access::currentPath (*manager), listedPath);
    EXPECT_EQ (value ("mixId"), 20.0f);
}

//==============================================================================
// Reading preset files

struct ReadCase
{
    const char* name;
    // A std::string and not a character pointer, because some cases contain NUL bytes.
    std::string bytes;
    bool accepted;                         // false: the message box and nothing changed
    std::map<std::string, float> expected; // values after the load; the rest keep the markers
};

// Test names and failure messages show a case by its name.
void PrintTo (const ReadCase& readCase, std::ostream* out)
{
    *out << readCase.name;
}

// Builds the body of a preset: an ID line and a value line for each pair, ended by CR LF.
// {"mixId", "0.6"} gives "mixId\r\n0.6\r\n", 12 bytes.
std::string entries (const std::vector<std::pair<std::string, std::string>>& lines)
{
    std::string text;
    for (const auto& [id, value] : lines)
        text += id + "\r\n" + value + "\r\n";
    return text;
}

// Expected values when the load resets the parameters from a position in parameterIds onwards.
// Those before it are left out, which tells the test that they keep their markers.
std::map<std::string, float> withDefaultsFrom (std::size_t position,
                                               std::map<std::string, float> values = {})
{
    // Overwrites what was passed in, so a value given by the caller survives only if its parameter
    // stands before the position.
    for (auto i = position; i < parameterIds.size(); ++i)
        values[parameterIds[i]] = defaults.at (parameterIds[i]);
    return values;
}

const std::vector<std::pair<std::string, std::string>> nineEntries{
    {"powerId", "1"},
    {"mixId", "0.6"},
    {"speedId", "0.61"},
    {"depthId", "0.62"},
    {"freqLoId", "0"},
    {"freqHiId", "1"},
    {"freqModeId", "0"},
    {"driveId", "0.63"},
    {"muteSourceId", "0"},
};

const std::map<std::string, float> nineValues{{"powerId", 1.0f},
                                              {"mixId", 60.0f},
                                              {"speedId", 61.0f},
                                              {"depthId", 62.0f},
                                              {"freqLoId", 20.0f},
                                              {"freqHiId", 20000.0f},
                                              {"freqModeId", 0.0f},
                                              {"driveId", 63.0f},
                                              {"muteSourceId", 0.0f}};

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would match at every step and the loop would
// not end.
std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

// 14 characters and a line end, 16 bytes in all. The cases that swap the first line cut the
// default preset at 16 for this reason.
const std::string header = "Orvanta Dravel\r\n";

// The first line must match byte for byte up to a NUL, or the file is rejected unchanged. The
// count comes next and is read leniently: leading blanks, a plus sign and trailing text are
// accepted, while text or a negative number acts as zero. Parameters from position "count" onwards
// are then reset to their defaults, so zero resets all of them and a count of nine or more resets
// none.
std::vector<ReadCase> readCases()
{
    // At most nine entries are applied. With count 12, mixId is set to 0.1 and then 0.6, and the
    // eleventh entry's 0.9 is not used; freqHiId comes tenth and keeps its marker. With count 2,
    // driveId is read and then reset with the rest, while mixId stays at 80. Entries that are
    // missing although counted leave their parameters alone. Unknown IDs use up a place in the
    // count without any effect.
    return {
        {"CrLf", defaultPresetBytes, true, defaults},
        {"BareLf", replaceAll (defaultPresetBytes, "\r\n", "\n"), true, defaults},
        {"NoFinalLineEnd",
         header + "9\r\n" + entries (nineEntries).substr (0, entries (nineEntries).size() - 2),
         true,
         nineValues},
        {"FirstLineOtherCase", "orvanta dravel\r\n" + defaultPresetBytes.substr (16), false, {}},
        {"FirstLineTrailingBlank",
         "Orvanta Dravel \r\n" + defaultPresetBytes.substr (16),
         false,
         {}},
        {"FirstLineByteOrderMark", "\xEF\xBB\xBF" + defaultPresetBytes, false, {}},
        {"FirstLineOfAnotherProduct",
         "Other Product\r\n" + defaultPresetBytes.substr (16),
         false,
         {}},
        {"EmptyFile", "", false, {}},
        {"FirstLineWithoutBreak", std::string (10'000'000, 'O'), false, {}},
        {"FirstLineUpToNul",
         std::string ("Orvanta Dravel\0junk\r\n", 21) + "9\r\n" + entries (nineEntries),
         true,
         nineValues},
        {"OnlyTheProductName", header, true, defaults},
        {"CountZeroReadsNoEntry", header + "0\r\n" + entries (nineEntries), true, defaults},
        {"CountNotANumber", header + "x\r\n" + entries (nineEntries), true, defaults},
        {"CountNegative", header + "-5\r\n" + entries (nineEntries), true, defaults},
        {"CountWithBlanksAndSign",
         header + "  +9 presets\r\n" + entries (nineEntries),
         true,
         nineValues},
        {"CountTooLargeForInt",
         header + "99999999999\r\n" + entries (nineEntries) + entries ({{"mixId", "0.9"}}),
         true,
         nineValues},
        {"CountTwoResetsTheRest",
         header + "2\r\n" + entries ({{"driveId", "0.9"}, {"mixId", "0.8"}}),
         true,
         withDefaultsFrom (2, {{"mixId", 80.0f}})},
        {"CountNineWithFiveEntries",
         header + "9\r\n"
             + entries ({{"powerId", "1"},
                         {"mixId", "0.6"},
                         {"speedId", "0.61"},
                         {"depthId", "0.62"},
                         {"freqLoId", "0"}}),
         true,
         {{"powerId", 1.0f},
          {"mixId", 60.0f},
          {"speedId", 61.0f},
          {"depthId", 62.0f},
          {"freqLoId", 20.0f}}},
        {"CountTwelveAppliesNineLaterDuplicateWins",
         header + "12\r\n"
             + entries ({{"mixId", "0.1"},
                         {"speedId", "0.61"},
                         {"mixId", "0.6"},
                         {"depthId", "0.62"},
                         {"driveId", "0.63"},
                         {"powerId", "1"},
                         {"freqModeId", "0"},
                         {"muteSourceId", "0"},
                         {"freqLoId", "0"},
                         {"freqHiId", "1"},
                         {"mixId", "0.9"},
                         {"driveId", "0.9"}}),
         true,
         {{"powerId", 1.0f},
          {"mixId", 60.0f},
          {"speedId", 61.0f},
          {"depthId", 62.0f},
          {"freqLoId", 20.0f},
          {"freqModeId", 0.0f},
          {"driveId", 63.0f},
          {"muteSourceId", 0.0f}}},
        {"UnknownAndEmptyIdsAreSkipped",
         header + "3\r\n" + entries ({{"volumeId", "0.9"}, {"MixId", "0.9"}, {"", "0.9"}}),
         true,
         withDefaultsFrom (3)},
        // A file longer than any preset is no preset, whatever it starts with; up to the
        // bound, anything after the entries is never read.
        {"TenMegabyteLineWithoutBreak",
         header + "9\r\n" + std::string (10'000'000, '5'),
         false,
         {}},
        {"PaddedToTheBound",
         defaultPresetBytes
             + std::string (Access::maxPresetFileBytes - defaultPresetBytes.size(), 'x'),
         true,
         defaults},
        {"OneByteBeyondTheBound",
         defaultPresetBytes
             + std::string (Access::maxPresetFileBytes + 1 - defaultPresetBytes.size(), 'x'),
         false,
         {}},
        // Overlong forms are no UTF-8: such an ID names no parameter (the framework's own
        // conversion would read past its copy, or make "mixId" of the second one).
        {"OverlongNulInAnId",
         header + "1\r\nA\xC0\x80" + std::string (90, 'B') + "\r\n0.5\r\n",
         true,
         withDefaultsFrom (1)},
        {"OverlongNulAfterAnId",
         header + "1\r\nmixId\xC0\x80\r\n0.9\r\n",
         true,
         withDefaultsFrom (1)},
        {"SurrogateInAnId",
         header + "1\r\nmixId\xED\xA0\x80\r\n0.9\r\n",
         true,
         withDefaultsFrom (1)},
    };
}

class PresetReadTest : public PresetFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P (PresetReadTest, LoadsOrRejectsTheFile)
{
    const auto& readCase = GetParam();
    const auto file = folder.getChildFile ("Case.qnt2");
    writeBytes (file, readCase.bytes);
    // A folder that is never created, so the list is empty and the file can be reached only
    // through the dialog.
    auto manager = makeManager (folder.getChildFile ("empty"));
    setValues (markers);

    loadWithDialog (*manager, file);

    // Starts from the markers and replaces what the case names, so a parameter that a case leaves
    // out must come through the load untouched.
    auto expected = markers;
    for (const auto& [id, wanted] : readCase.expected)
        expected[id] = wanted;

    expectValues (expected);
    // Holds for rejected files too: the path changes as soon as the file is chosen, whereas the
    // name changes only after a successful load.
    EXPECT_EQ (Access::currentPath (*manager), pathOf (file));

    if (readCase.accepted)
    {
        EXPECT_TRUE (messages.empty());
        EXPECT_EQ (manager->getCurrentPresetName(), "Case");
    }
    else
    {
        EXPECT_EQ (messages, std::vector<juce::String>{notAPresetMessage});
        EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    }
}

INSTANTIATE_TEST_SUITE_P (Files,
                          PresetReadTest,
                          ::testing::ValuesIn (readCases()),
                          [] (const ::testing::TestParamInfo<ReadCase>& info)
                          { return info.param.name; });

TEST_F (PresetFixture, ValueLinesReadAsLocaleFreeNumbersClampedToTheRange)
{
    // The facet is created with new and not deleted here, because the locale takes ownership of
    // it.
    const ScopedGlobalLocale locale (std::locale (std::locale::classic(), new CommaDecimalPoint));
    auto manager = makeManager();
    HostNotifications host;
    processor.addListener (&host);

    // Parsing stops at the first character that cannot belong to a number: "0,5" gives 0 even
    // under the comma locale and "0.5x" gives 0.5. Numbers outside 0..1 are clamped, so "7" and
    // the overflowing "1e400" give 100. The words "inf" and "nan" are not taken as numbers and
    // give 0, unlike an overflow.
    const std::vector<std::pair<std::string, float>> cases{
        {"0.5", 50.0f},
        {"5e-1", 50.0f},
        {"  0.25", 25.0f},
        {".5", 50.0f},
        {"+0.5", 50.0f},
        {"0,5", 0.0f},
        {"0.5x", 50.0f},
        {"x0.5", 0.0f},
        {"", 0.0f},
        {"nan", 0.0f},
        {"-nan", 0.0f},
        {"inf", 0.0f},
        {"-inf", 0.0f},
        {"1e400", 100.0f},
        {"-1e400", 0.0f},
        {"1e-400", 0.0f},
        {"7", 100.0f},
        {"-0.5", 0.0f},
        {"0.0000000000000000000000000000000000000000000001", 0.0f},
        {std::string (100, '9'), 100.0f},
    };

    for (const auto& [text, mix] : cases)
    {
        // 33 is not an expected result of any case, so an entry that was skipped would show.
        processor.parameters.setValue ("mixId", 33.0f);
        // Cleared after the line above, which may notify the host itself.
        host.values.clear();

        // The count is nine although one entry follows, because a smaller count would reset mixId
        // or its neighbours to defaults.
        std::istringstream in (header + "9\r\nmixId\r\n" + text + "\r\n");
        Access::read (*manager, in, "Values.qnt2");

        EXPECT_EQ (value ("mixId"), mix) << '"' << text << '"';
        // The stored value alone would not reveal a NaN or an unclamped number that was passed to
        // the host on the way. Comparisons with NaN are false, so it fails here as well.
        for (const auto told : host.values)
            EXPECT_TRUE (told >= 0.0f && told <= 1.0f)
                << '"' << text << "\" told the host " << told;
    }

    // The listener is a local object and the processor belongs to the fixture, so it has to be
    // removed before it goes out of scope.
    processor.removeListener (&host);
}

TEST_F (PresetFixture, AFirstLineThatNeverEndsIsRejectedWithoutReadingIt)
{
    auto manager = makeManager();
    EndlessLine endless;
    std::istream in (&endless);

    // Must return after a bounded number of characters. A reader that looked for the line end
    // first would hang the test instead of failing it.
    Access::read (*manager, in, "Endless.qnt2");

    EXPECT_EQ (messages, std::vector<juce::String>{notAPresetMessage});
}

//==============================================================================
// The dialogs

TEST_F (PresetFixture, DialogsHaveTheirTitlesFlagsAndFolder)
{
    auto manager = makeManager();
    int done = 0;

    manager->loadPresetWithDialog ([&done] { ++done; });
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Load preset");
    EXPECT_EQ (dialogs[0].flags,
               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    // The plain number pins the combined flags independently of the names: open mode is 1 and
    // selecting files is 4.
    EXPECT_EQ (dialogs[0].flags, 5);
    EXPECT_EQ (dialogs[0].initialFolder, folder);
    // An empty file stands for a cancelled dialog. It has to be answered before the next request,
    // which would otherwise be ignored.
    answerDialog ({});

    manager->savePresetWithDialog ([&done] { ++done; });
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs[1].title, "Save preset");
    EXPECT_EQ (dialogs[1].flags, 0x86);
    EXPECT_EQ (dialogs[1].initialFolder, folder);
    answerDialog ({});

    // Cancelled dialogs change nothing, and still report that they are done.
    EXPECT_EQ (done, 2);
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    EXPECT_EQ (Access::currentPath (*manager), "");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (PresetFixture, ASecondRequestWhileADialogIsOpenDoesNothing)
{
    auto manager = makeManager();
    int firstDone = 0, secondDone = 0;

    manager->savePresetWithDialog ([&firstDone] { ++firstDone; });
    EXPECT_TRUE (manager->isDialogOpen());
    // These requests are dropped, not queued: no dialog is recorded for them and their completions
    // never run, so a caller cannot rely on its callback when isDialogOpen is true.
    manager->savePresetWithDialog ([&secondDone] { ++secondDone; });
    manager->loadPresetWithDialog ([&secondDone] { ++secondDone; });
    EXPECT_EQ (dialogs.size(), 1u);

    const auto file = folder.getChildFile ("Once.qnt2");
    answerDialog (file);
    // The request ended with the first answer. A second save would create Twice.qnt2 and run the
    // completion again.
    answerDialog (folder.getChildFile ("Twice.qnt2")); // a second answer to the same dialog

    EXPECT_FALSE (manager->isDialogOpen());
    EXPECT_EQ (firstDone, 1);
    EXPECT_EQ (secondDone, 0);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Twice.qnt2").exists());

    // Shows that the open state was really cleared: a new request reaches the launcher again, here
    // without a completion.
    manager->loadPresetWithDialog();
    EXPECT_EQ (dialogs.size(), 2u);
}

TEST_F (PresetFixture, ADialogAnsweredAfterTheManagerIsGoneDoesNothing)
{
    const auto file = folder.getChildFile ("Late.qnt2");
    writeBytes (file, mixPreset (44));
    bool done = false;

    auto manager = makeManager();
    manager->loadPresetWithDialog ([&done] { done = true; });
    manager->savePresetWithDialog(); // ignored: the load dialog is open
    manager.reset();

    // The processor belongs to the fixture and is still alive, so a late load would be visible in
    // its values.
    setValues (markers);
    answerDialog (file);

    EXPECT_FALSE (done);
    expectValues (markers);
}

TEST_F (PresetFixture, ADialogAnsweredLaterThroughTheMessageLoopRunsItsWork)
{
    const auto file = folder.getChildFile ("Async.qnt2");
    writeBytes (file, mixPreset (45));
    auto manager = makeManager();
    // Replaces the recording launcher by one that returns at once and answers from the message
    // loop, the way a native dialog does. File and callback are captured by value, because the
    // launcher's parameters are gone when the posted call runs.
    manager->setDialogLauncherForTesting (
        [file] (const juce::String&,
                int,
                const juce::File&,
                std::function<void (const juce::File&)> chosen)
        { juce::MessageManager::callAsync ([file, chosen] { chosen (file); }); });

    bool done = false;
    manager->loadPresetWithDialog (
        [&done]
        {
            // Captured by reference, which is valid because the loop runs inside this test and so
            // while the variable exists.
            done = true;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
    // Checked before the loop starts: the request has returned, but its answer is still waiting in
    // the queue.
    EXPECT_TRUE (manager->isDialogOpen());
    EXPECT_FALSE (done);

    // The loop runs until the completion stops it, or the watchdog does.
    struct Watchdog : juce::Timer
    {
        void timerCallback() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
    } watchdog;
    // Ten seconds. If the completion never comes, the loop still ends and the check on done fails,
    // instead of the test run hanging.
    watchdog.startTimer (10000);
    juce::MessageManager::getInstance()->runDispatchLoop();

    EXPECT_TRUE (done);
    EXPECT_FALSE (manager->isDialogOpen());
    EXPECT_EQ (value ("mixId"), 45.0f);
    EXPECT_EQ (manager->getCurrentPresetName(), "Async");
}

TEST_F (PresetFixture, LoadDialogIgnoresFoldersAndMissingFilesAndRejectsForeignFiles)
{
    auto manager = makeManager();
    setValues (markers);

    // Neither choice is an existing file, so both are dropped before the current path is set and
    // without a message.
    for (const auto& ignored : {folder, folder.getChildFile ("missing.qnt2")})
    {
        loadWithDialog (*manager, ignored);
        EXPECT_EQ (Access::currentPath (*manager), "") << pathOf (ignored);
    }

    const auto foreign = folder.getChildFile ("Foreign.qnt2");
    writeBytes (foreign, "Other Product\r\n9\r\n");
    loadWithDialog (*manager, foreign);
    EXPECT_EQ (messages, std::vector<juce::String>{notAPresetMessage});
    // An existing file becomes the current path even though its contents are refused; the name and
    // the values stay.
    EXPECT_EQ (Access::currentPath (*manager), pathOf (foreign));
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    expectValues (markers);
}

#if ! defined(_WIN32)
TEST_F (PresetFixture, LoadDialogOpensNoFifo)
{
    // Opening a FIFO for reading would wait for a writer and hang the message thread.
    const auto fifo = folder.getChildFile ("pipe.qnt2");
    ASSERT_EQ (::mkfifo (pathOf (fifo).c_str(), 0644), 0);
    auto manager = makeManager();
    setValues (markers);

    loadWithDialog (*manager, fifo);

    // The FIFO exists, so its path is taken over as for a foreign file, but it is never read and
    // no message appears.
    EXPECT_EQ (Access::currentPath (*manager), pathOf (fifo));
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    EXPECT_TRUE (messages.empty());
    expectValues (markers);
}
#endif
