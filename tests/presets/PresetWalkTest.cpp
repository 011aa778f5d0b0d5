// The walk of the preset folder when the folder holds more than presets: links that lead to
// folders already visited, trees too deep or too large to list, and file names that are no UTF-8.

#include "platform/PresetFolderPlatform.h"
#include "PresetTestSupport.h"

#include <algorithm>
#include <set>

using namespace PresetTestSupport;
using Access = PresetManagerTestAccess;
namespace Platform = PresetFolderPlatform;

namespace
{
/** Makes `link` a symbolic link to the folder `target`; false where the system cannot make one. */
bool makeFolderLink (const juce::File& target, const juce::File& link)
{
    // Where links are not supported the call fails, or (under some Wine versions) reports
    // success and makes nothing, so the link's target is looked at through it.
    std::error_code error;
    std::filesystem::create_directory_symlink (fsPathOf (target), fsPathOf (link), error);
    return ! error && std::filesystem::is_directory (fsPathOf (link), error) && ! error;
}

/** Empty files with the given names in `folder`, written without a stream per file check. */
void writeEmptyFiles (const juce::File& folder, const std::vector<std::string>& names)
{
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& name : names)
    {
        std::ofstream out (fsPathOf (folder.getChildFile (name)), std::ios::binary);
        ASSERT_TRUE (out.is_open()) << name;
    }
}

std::string repeated (const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}
} // namespace

//==============================================================================
// Links

struct FanOutCase
{
    const char* name;
    int levels;
};

void PrintTo (const FanOutCase& fanOut, std::ostream* out)
{
    *out << fanOut.name;
}

class PresetFanOutTest : public PresetFixture, public ::testing::WithParamInterface<FanOutCase>
{
};

// A chain of real folders 0, 1, 2, ... where each holds a preset and two links to the next one:
// followed blindly, the last level is reached by 2^(levels - 1) paths.
TEST_P (PresetFanOutTest, EachRealFolderIsWalkedOnceByTheFirstLinkToIt)
{
    const int levels = GetParam().levels;
    const auto store = folder.getChildFile ("store");
    const auto level = [&store] (int index) { return store.getChildFile (juce::String (index)); };

    for (int index = 0; index < levels; ++index)
        writeBytes (level (index).getChildFile ("p.qnt2"), mixPreset (index));

    for (int index = 0; index + 1 < levels; ++index)
    {
        if (! makeFolderLink (level (index + 1), level (index).getChildFile ("a"))
            || ! makeFolderLink (level (index + 1), level (index).getChildFile ("b")))
            GTEST_SKIP() << "this system makes no folder links";
    }

    const auto top = level (0);
    const auto manager = makeManager (top);

    // Through "a" each level is met once, depth first, until the depth limit; "b" leads only to
    // folders already visited.
    const int deepest = std::min (levels - 1, Access::maxFolderDepth);
    std::vector<std::string> expected;

    for (int depth = deepest; depth >= 0; --depth)
        expected.push_back (pathOf (top) + repeated ("/a", depth) + "/p.qnt2");

    EXPECT_EQ (Access::list (*manager), expected);

    // The deepest listed preset loads through its chain of links.
    manager->loadNextPreset();
    EXPECT_EQ (value ("mixId"), static_cast<float> (deepest));
    EXPECT_EQ (manager->getCurrentPresetName(), "p");
}

INSTANTIATE_TEST_SUITE_P (Levels,
                          PresetFanOutTest,
                          ::testing::Values (FanOutCase{"TwelveLevels", 12},
                                             FanOutCase{"EighteenLevels", 18},
                                             FanOutCase{"TwentyLevels", 20}),
                          [] (const ::testing::TestParamInfo<FanOutCase>& info)
                          { return info.param.name; });

TEST_F (PresetFixture, AFolderReachedThroughALinkHasTheIdentityOfItsTarget)
{
    const auto target = folder.getChildFile ("target");
    ASSERT_TRUE (target.createDirectory());

    if (! makeFolderLink (target, folder.getChildFile ("link")))
        GTEST_SKIP() << "this system makes no folder links";

    const auto identity = Platform::getFolderIdentity (pathOf (target));
    ASSERT_FALSE (identity.empty());
    EXPECT_EQ (Platform::getFolderIdentity (pathOf (folder) + "/link"), identity);
}

//==============================================================================
// Bounds

TEST_F (PresetFixture, FoldersBelowTheDepthLimitAreNotWalked)
{
    // Real folders d/d/d/..., each holding a preset, four levels deeper than the limit.
    constexpr int levels = Access::maxFolderDepth + 5;
    std::vector<std::string> expected;
    auto here = folder;

    for (int depth = 0; depth < levels; ++depth)
    {
        writeBytes (here.getChildFile ("p.qnt2"), mixPreset (depth));

        if (depth <= Access::maxFolderDepth)
            expected.insert (expected.begin(),
                             pathOf (folder) + repeated ("/d", depth) + "/p.qnt2");

        here = here.getChildFile ("d");
    }

    const auto manager = makeManager();
    EXPECT_EQ (Access::list (*manager), expected);
}

TEST_F (PresetFixture, TheWalkReadsNoMoreEntriesThanItsLimit)
{
    // A subfolder holding more presets than the walk reads, then a preset after it: the limit
    // counts every entry of every folder, so the walk ends inside the subfolder.
    const auto big = folder.getChildFile ("Big");
    std::vector<std::string> names;

    for (std::size_t i = 0; i < Access::maxWalkEntries + 100; ++i)
        names.push_back (std::to_string (100000 + i) + ".qnt2");

    writeEmptyFiles (big, names);
    writeBytes (folder.getChildFile ("zz.qnt2"), mixPreset (1));

    const auto manager = makeManager();
    const auto list = Access::list (*manager);

    // Windows also reports "." and ".." of both folders; "Big" itself is one entry.
    EXPECT_LE (list.size(), Access::maxWalkEntries - 1);
    EXPECT_GE (list.size(), Access::maxWalkEntries - 5);

    const std::set<std::string> distinct (list.begin(), list.end());
    EXPECT_EQ (distinct.size(), list.size());

    const auto prefix = pathOf (folder) + "/Big/";
    EXPECT_TRUE (std::all_of (list.begin(),
                              list.end(),
                              [&prefix] (const std::string& path)
                              { return path.compare (0, prefix.size(), prefix) == 0; }));
}

TEST_F (PresetFixture, TheReaderHandsOutAtMostItsLimit)
{
    writeEmptyFiles (folder, {"a", "b", "c", "d", "e"});

    for (const std::size_t limit : {std::size_t (0), std::size_t (3), std::size_t (100)})
    {
        Platform::DirectoryReader reader (pathOf (folder), limit);
        EXPECT_TRUE (reader.isOpen()) << limit;

        std::size_t count = 0;
        Platform::DirectoryEntry entry;

        while (reader.readNext (entry))
            ++count;

#if defined(_WIN32)
        const std::size_t all = 7; // with "." and ".."
#else
        const std::size_t all = 5;
#endif
        EXPECT_EQ (count, std::min (limit, all)) << limit;
    }
}

//==============================================================================
// Names that are no UTF-8

struct DisplayNameCase
{
    const char* name;
    std::string path;
    std::string presetName;
};

void PrintTo (const DisplayNameCase& displayName, std::ostream* out)
{
    *out << displayName.name;
}

class PresetDisplayNameTest : public PresetFixture,
                              public ::testing::WithParamInterface<DisplayNameCase>
{
};

TEST_P (PresetDisplayNameTest, NamesAreValidUtf8WithEachStrayByteReplaced)
{
    const auto manager = makeManager();
    const auto name = Access::presetName (*manager, GetParam().path);

    EXPECT_EQ (name, GetParam().presetName);
    EXPECT_TRUE (
        juce::CharPointer_UTF8::isValidString (name.data(), static_cast<int> (name.size())));
}

namespace
{
const std::string replacement = "\xef\xbf\xbd"; // U+FFFD in UTF-8

std::vector<DisplayNameCase> displayNameCases()
{
    const auto r = replacement;
    return {
        {"Utf8IsKept",
         "F/S\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb8.qnt2",
         "S\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb8"},
        {"EdgesOfTheRangesAreKept",
         "F/\x7f\xc2\x80\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf.qnt2",
         "\x7f\xc2\x80\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"Latin1Byte", "F/Caf\xe9.qnt2", "Caf" + r},
        {"BytesOfNoEncoding", "F/\xff\xfe.qnt2", r + r},
        {"LoneContinuationByte", "F/\x80x.qnt2", r + "x"},
        {"OverlongSlash", "F/\xc0\xaf.qnt2", r + r},
        {"OverlongThreeBytes", "F/\xe0\x80\xaf.qnt2", r + r + r},
        {"Surrogate", "F/\xed\xa0\x80.qnt2", r + r + r},
        {"BeyondU10FFFF", "F/\xf4\x90\x80\x80.qnt2", r + r + r + r},
        {"TruncatedSequence", "F/a\xe2\x82.qnt2", "a" + r + r},
        {"CutByTheDroppedCharacter", "F/\xc3\x9cqnt2", r},
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Names,
                          PresetDisplayNameTest,
                          ::testing::ValuesIn (displayNameCases()),
                          [] (const ::testing::TestParamInfo<DisplayNameCase>& info)
                          { return info.param.name; });

#if defined(__linux__)
// Linux file names are bytes in no particular encoding; Windows names are UTF-16 and always
// convert (an unpaired surrogate is skipped), so only Linux can hold these files.
TEST_F (PresetFixture, FilesNamedInNoUtf8AreListedByTheirBytesAndLoadWithReadableNames)
{
    for (const auto& [name, mix] : {std::pair<std::string, int>{"Caf\xe9.qnt2", 45},
                                    std::pair<std::string, int>{"\xff\xfe.qnt2", 44}})
    {
        std::ofstream out (pathOf (folder) + "/" + name, std::ios::binary);
        out << mixPreset (mix);
        ASSERT_TRUE (out.good()) << mix;
    }

    const auto manager = makeManager();
    const auto first = pathOf (folder) + "/Caf\xe9.qnt2";
    const auto second = pathOf (folder) + "/\xff\xfe.qnt2";
    ASSERT_EQ (Access::list (*manager), (std::vector<std::string>{first, second}));

    struct Step
    {
        std::string path;
        float mix;
        std::string name;
    };

    // Round twice, so that stepping on from each of them finds it by its path.
    const auto r = replacement;
    for (const auto& step : {Step{first, 45.0f, "Caf" + r},
                             Step{second, 44.0f, r + r},
                             Step{first, 45.0f, "Caf" + r},
                             Step{second, 44.0f, r + r}})
    {
        manager->loadNextPreset();
        EXPECT_EQ (Access::currentPath (*manager), step.path);
        EXPECT_EQ (value ("mixId"), step.mix);

        // The label as the editor makes it from the name (which asserts on bytes that are no
        // UTF-8).
        const auto name = manager->getCurrentPresetName();
        EXPECT_EQ (name, step.name);
        EXPECT_EQ (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())),
                   juce::String (juce::CharPointer_UTF8 (step.name.c_str())));
    }

    EXPECT_TRUE (messages.empty());
}
#endif
