/*
 * Exercises the thin file-system layer that preset listing and saving stand on, using real files,
 * links and permissions in the fixture's folder. Tests build a small tree, call one or two
 * platform functions on it, and then read the tree back, so a wrong side effect shows as well as a
 * wrong return value. Failure is reported by plain values: false, an empty string or a result
 * code. Links, FIFOs and permission bits are set up outside Windows, and the write check runs
 * without privileges on Linux because root passes permission checks.
 */
#include "platform/PresetFolderPlatform.h"
#include "PresetTestSupport.h"

#if ! defined(_WIN32)
#include <sys/stat.h>
#endif

using namespace PresetTestSupport;
namespace Platform = PresetFolderPlatform;

namespace
{
// Drains a reader into a map from entry name to kind. The map drops the order of the entries and
// would merge a name reported twice, so callers can check the set of names but not their sequence.
// A folder that cannot be opened gives an empty map, since readNext fails at once.
std::map<std::string, Platform::EntryKind> readAll (const juce::File& folder)
{
    std::map<std::string, Platform::EntryKind> entries;
    Platform::DirectoryReader reader (pathOf (folder));
    Platform::DirectoryEntry entry;

    while (reader.readNext (entry))
        entries[entry.name] = entry.kind;

    return entries;
}
} // namespace

using PresetFolderPlatformTest = PresetFixture;

TEST_F (PresetFolderPlatformTest, AllUsersFolderIsTheSystemsCommonApplicationDataFolder)
{
    const auto expected =
        juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    EXPECT_EQ (Platform::getAllUsersDataFolder(), pathOf (expected));
    EXPECT_FALSE (Platform::getAllUsersDataFolder().empty());
}

TEST_F (PresetFolderPlatformTest, ReaderOpensOnlyFolders)
{
    // Gives the third path below something that exists but is not a folder. With the empty and the
    // missing path, that makes three different reasons for an open to fail.
    writeBytes (folder.getChildFile ("file.qnt2"), "x");

    for (const auto& path : {std::string(),
                             pathOf (folder.getChildFile ("missing")),
                             pathOf (folder.getChildFile ("file.qnt2"))})
    {
        Platform::DirectoryReader reader (path);
        Platform::DirectoryEntry entry;
        EXPECT_FALSE (reader.isOpen()) << path;
        EXPECT_FALSE (reader.readNext (entry)) << path;
    }

    Platform::DirectoryReader empty (pathOf (folder));
    EXPECT_TRUE (empty.isOpen());
}

TEST_F (PresetFolderPlatformTest, EntryKindsAndFileTests)
{
    using Kind = Platform::EntryKind;
    writeBytes (folder.getChildFile ("file"), "x");
    folder.getChildFile ("folder").createDirectory();

    // What one directory entry must look like to the three functions under test. The two flags are
    // not opposites: a FIFO is false for both, so code that wants a readable file has to ask
    // isRegularFile rather than negate the other.
    struct Row
    {
        std::string name;
        Kind kind;
        bool regularFile;
        bool folderOrInaccessible;
    };

    std::vector<Row> rows{{"file", Kind::file, true, false}, {"folder", Kind::folder, false, true}};

#if ! defined(_WIN32)
    namespace fs = std::filesystem;
    ASSERT_EQ (::mkfifo (pathOf (folder.getChildFile ("fifo")).c_str(), 0644), 0);
    // Link targets given as bare names are resolved from the folder that holds the link, so this
    // one reaches the "file" written above whatever the working directory is.
    fs::create_symlink ("file", fsPathOf (folder.getChildFile ("linkToFile")));
    fs::create_directory_symlink ("folder", fsPathOf (folder.getChildFile ("linkToFolder")));
    fs::create_symlink ("nowhere", fsPathOf (folder.getChildFile ("dangling")));

    rows.push_back ({"fifo", Kind::other, false, false});
    rows.push_back ({"linkToFile", Kind::file, true, false});
    rows.push_back ({"linkToFolder", Kind::folder, false, true});
    // Nothing is found at the end of this link, so it counts as inaccessible, just as the missing
    // path does at the end of the test.
    rows.push_back ({"dangling", Kind::other, false, true});
#endif

    auto entries = readAll (folder);

#if defined(_WIN32)
    // The Windows search reports "." and ".." like any folder; the walk skips them by name.
    EXPECT_EQ (entries["."], Kind::folder);
    EXPECT_EQ (entries[".."], Kind::folder);
    entries.erase (".");
    entries.erase ("..");
#endif

    // With the lookup of each row's name below, equal sizes prove that the reader reported no
    // entry beyond the expected ones.
    EXPECT_EQ (entries.size(), rows.size());

    for (const auto& row : rows)
    {
        const auto path = pathOf (folder.getChildFile (row.name));
        // This must come before the subscript below, which would insert a missing name with a zero
        // kind instead of reporting it.
        ASSERT_EQ (entries.count (row.name), 1u) << row.name;
        EXPECT_EQ (entries[row.name], row.kind) << row.name;
        EXPECT_EQ (Platform::isRegularFile (path), row.regularFile) << row.name;
        EXPECT_EQ (Platform::isFolderOrInaccessible (path), row.folderOrInaccessible) << row.name;
    }

    EXPECT_FALSE (Platform::isRegularFile (pathOf (folder.getChildFile ("missing"))));
    EXPECT_TRUE (Platform::isFolderOrInaccessible (pathOf (folder.getChildFile ("missing"))));
    EXPECT_FALSE (Platform::isRegularFile (""));
    EXPECT_TRUE (Platform::isFolderOrInaccessible (""));
}

TEST_F (PresetFolderPlatformTest, FolderIdentityNamesTheFolderNotThePath)
{
    const auto a = folder.getChildFile ("a");
    const auto b = folder.getChildFile ("b");
    a.createDirectory();
    b.createDirectory();

    const auto identityOfA = Platform::getFolderIdentity (pathOf (a));
    // Checked first because the empty string means "no identity"; two failed lookups would
    // otherwise compare equal and pass as the same folder.
    EXPECT_FALSE (identityOfA.empty());
    EXPECT_NE (identityOfA, Platform::getFolderIdentity (pathOf (b)));
    // Another spelling of the same folder: the path enters b, goes up and comes back to a. An
    // identity built from the path text would differ here.
    EXPECT_EQ (identityOfA, Platform::getFolderIdentity (pathOf (b) + "/../a"));
    EXPECT_EQ (Platform::getFolderIdentity (pathOf (folder.getChildFile ("missing"))), "");

    writeBytes (folder.getChildFile ("file"), "x");
    EXPECT_EQ (Platform::getFolderIdentity (pathOf (folder.getChildFile ("file"))), "");
}

TEST_F (PresetFolderPlatformTest, ReplaceFileReplacesTheTargetOrLeavesIt)
{
    const auto source = folder.getChildFile ("new");
    const auto target = folder.getChildFile ("old");
    writeBytes (source, "new contents");
    writeBytes (target, "old contents");

    EXPECT_TRUE (Platform::replaceFile (pathOf (source), pathOf (target)));
    EXPECT_EQ (readBytes (target), "new contents");
    EXPECT_FALSE (source.exists());

    // The first call moved the source away, so this one has nothing to move. It must fail before
    // it disturbs the target.
    EXPECT_FALSE (Platform::replaceFile (pathOf (source), pathOf (target)));
    EXPECT_EQ (readBytes (target), "new contents");

    Platform::removeFile (pathOf (target));
    EXPECT_FALSE (target.exists());
}

TEST_F (PresetFolderPlatformTest, ASaveTargetMayBeWrittenAsAnOpenForWritingWouldDecide)
{
    const auto writable = folder.getChildFile ("writable");
    const auto readOnly = folder.getChildFile ("read-only");
    writeBytes (writable, "w");
    writeBytes (readOnly, "r");
    ASSERT_TRUE (readOnly.setReadOnly (true));

    // Names that do not exist yet: the folder decides, when the new file is moved there.
    EXPECT_TRUE (Platform::mayWriteTarget (pathOf (folder.getChildFile ("new"))));
    // A true answer is no promise that the save will succeed: the parent folder is missing here,
    // and writeNewFile fails for such a path.
    EXPECT_TRUE (Platform::mayWriteTarget (pathOf (folder.getChildFile ("missing/new"))));
    EXPECT_FALSE (Platform::mayWriteTarget (""));

#if defined(__linux__)
    // As an ordinary user (root would be let write either); the check changes neither file.
    ASSERT_EQ (::chmod (pathOf (writable).c_str(), 0666), 0);
    // Stays in force until the test ends, so the checks below run under it. The mode 0666 set
    // above lets the reduced user write the file even if it is not the owner.
    ScopedUnprivilegedFileAccess unprivileged;
    ASSERT_TRUE (unprivileged.isEffective());
#endif

    EXPECT_TRUE (Platform::mayWriteTarget (pathOf (writable)));
    EXPECT_FALSE (Platform::mayWriteTarget (pathOf (readOnly)));
    // The contents are compared because a check that opened the file with truncation would give
    // the right answer and still empty it.
    EXPECT_EQ (readBytes (writable), "w");
    EXPECT_EQ (readBytes (readOnly), "r");

#if defined(_WIN32)
    readOnly.setReadOnly (false); // so that the folder can be removed
#endif
}

TEST_F (PresetFolderPlatformTest, NewFilesAreCreatedOnlyUnderFreeNames)
{
    using Result = Platform::NewFileResult;
    // The length is explicit because a constructor from a plain literal would stop at the inner
    // NUL. The 29 characters written here and the literal's own terminator make 30 bytes.
    const std::string bytes ("line\r\nwith a NUL \0 and more\r\n", 30);

    const auto fresh = folder.getChildFile ("fresh");
    EXPECT_EQ (Platform::writeNewFile (pathOf (fresh), bytes, {}), Result::written);
    EXPECT_EQ (readBytes (fresh), bytes);

    // An existing name is left exactly as it was.
    EXPECT_EQ (Platform::writeNewFile (pathOf (fresh), "other", {}), Result::nameTaken);
    EXPECT_EQ (readBytes (fresh), bytes);

    EXPECT_EQ (Platform::writeNewFile (pathOf (folder.getChildFile ("missing/file")), bytes, {}),
               Result::failed);
    EXPECT_EQ (Platform::writeNewFile ("", bytes, {}), Result::failed);

#if ! defined(_WIN32)
    namespace fs = std::filesystem;
    // Links of that name are never written through, whether they lead anywhere or not.
    const auto linkToFile = folder.getChildFile ("linkToFile");
    fs::create_symlink (fsPathOf (fresh), fsPathOf (linkToFile));
    EXPECT_EQ (Platform::writeNewFile (pathOf (linkToFile), "other", {}), Result::nameTaken);
    EXPECT_EQ (readBytes (fresh), bytes);

    const auto dangling = folder.getChildFile ("dangling");
    // The link leads to a name that does not exist, so an open that followed it would create
    // "created".
    fs::create_symlink (fsPathOf (folder.getChildFile ("created")), fsPathOf (dangling));
    EXPECT_EQ (Platform::writeNewFile (pathOf (dangling), "other", {}), Result::nameTaken);
    EXPECT_FALSE (folder.getChildFile ("created").exists());

    // The permission bits of the model file, whatever the process's mask.
    fs::permissions (fsPathOf (fresh), fs::perms (0604));
    const auto copy = folder.getChildFile ("copy");
    // Under this mask an ordinary create could give at most 0600, so finding 0604 on the copy
    // shows that the bits were set explicitly. The mask belongs to the whole process and is put
    // back straight after the call.
    const auto oldMask = ::umask (077);
    EXPECT_EQ (Platform::writeNewFile (pathOf (copy), bytes, pathOf (fresh)), Result::written);
    ::umask (oldMask);
    EXPECT_EQ (fs::status (fsPathOf (copy)).permissions(), fs::perms (0604));
#endif
}

#if ! defined(_WIN32)
TEST_F (PresetFolderPlatformTest, SaveTargetsFollowLinksToTheirEnd)
{
    namespace fs = std::filesystem;
    // Only the folder is made; sub/real never exists. Resolving must therefore work for a link
    // whose final file has yet to be saved.
    const auto sub = folder.getChildFile ("sub");
    sub.createDirectory();
    fs::create_symlink ("sub/real", fsPathOf (folder.getChildFile ("relative")));
    fs::create_symlink (fsPathOf (sub.getChildFile ("real")),
                        fsPathOf (folder.getChildFile ("absolute")));
    fs::create_symlink ("real", fsPathOf (sub.getChildFile ("inner")));
    // Two hops with different bases: "sub/inner" is read from the top folder, then "real" from
    // sub, which ends at sub/real.
    fs::create_symlink ("sub/inner", fsPathOf (folder.getChildFile ("chain")));
    fs::create_symlink ("loopB", fsPathOf (folder.getChildFile ("loopA")));
    fs::create_symlink ("loopA", fsPathOf (folder.getChildFile ("loopB")));

    const auto real = fs::path (pathOf (sub.getChildFile ("real")));
    // Paths are compared as normalised text, because a resolved path may keep dot parts and there
    // is no file at the end to compare by identity.
    const auto resolved = [this] (const char* name)
    {
        return fs::path (Platform::resolveSaveTarget (pathOf (folder.getChildFile (name))))
            .lexically_normal();
    };

    EXPECT_EQ (resolved ("relative"), real);
    EXPECT_EQ (resolved ("absolute"), real);
    EXPECT_EQ (resolved ("chain"), real);
    EXPECT_EQ (Platform::resolveSaveTarget (pathOf (folder.getChildFile ("plain"))),
               pathOf (folder.getChildFile ("plain")));
    // A loop has no end, so the result is the empty string, which mayWriteTarget and writeNewFile
    // both refuse.
    EXPECT_EQ (Platform::resolveSaveTarget (pathOf (folder.getChildFile ("loopA"))), "");
}
#endif
