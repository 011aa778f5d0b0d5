// The shared preset folder as the users of one machine meet it: a sticky folder that every user
// may write to, links and files that another user put there, and a save or a load by an ordinary
// user. The save or load runs in a forked child that has given up root for "nobody", so these
// tests mean the same when the test program runs as root, as it does in CI; they skip with the
// reason when that cannot be had.

#include "PresetTestSupport.h"

#if defined(__linux__)

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace PresetTestSupport;
using Access = PresetManagerTestAccess;
namespace fs = std::filesystem;

namespace
{
const juce::String saveFailed = "Error|The preset could not be saved!";

// What a child reports through its exit status.
constexpr int childSucceeded = 0;
constexpr int childWasRefused = 1;
constexpr int childOther = 2;
constexpr int childCouldNotDropRoot = 99;

// A user who is neither root nor nobody (no account is needed for a file's owner).
constexpr uid_t thirdUser = 65533;

class SharedFolderTest : public PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();

        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to act as two users and to give files to a third";

        const auto* account = ::getpwnam ("nobody");

        if (account == nullptr)
            GTEST_SKIP() << "this system has no user nobody";

        nobody = account->pw_uid;
        nobodyGroup = account->pw_gid;

        // nobody must reach the folders: every parent must be traversable by other users.
        for (auto parent = fsPathOf (folder); ! parent.empty(); parent = parent.parent_path())
        {
            struct stat info
            {
            };

            if (::stat (parent.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
                GTEST_SKIP() << parent << " is not traversable by other users";

            if (parent == parent.parent_path())
                break;
        }

        // The shared folder (root's, as an installed preset folder is), and a folder outside
        // it that every user may write to, without the sticky bit.
        shared = folder.getChildFile ("shared");
        outside = folder.getChildFile ("outside");
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_EQ (::chmod (pathOf (shared).c_str(), 01777), 0);
        ASSERT_EQ (::chmod (pathOf (outside).c_str(), 0777), 0);
    }

    /** Runs work in a child process as nobody and returns its exit status, or 128 plus the
        signal that ended it; a child that takes longer than the watchdog ends with SIGALRM. */
    int asNobody (const std::function<int()>& work)
    {
        std::fflush (nullptr);
        const auto child = ::fork();

        if (child == 0)
        {
            ::alarm (20);

            if (::setgroups (0, nullptr) != 0 || ::setgid (nobodyGroup) != 0
                || ::setuid (nobody) != 0 || ::geteuid() != nobody)
                ::_exit (childCouldNotDropRoot);

            ::_exit (work());
        }

        int status = 0;

        if (child < 0 || ::waitpid (child, &status, 0) != child)
            return -1;

        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    /** A save of the default preset onto path by nobody: succeeded (no message), refused (the
        "Error" box, once) or something else. */
    int saveAsNobody (const juce::File& path)
    {
        return asNobody (
            [this, path]
            {
                auto manager = makeManager();
                saveWithDialog (*manager, path);

                if (messages.empty())
                    return childSucceeded;

                return messages == std::vector<juce::String>{saveFailed} ? childWasRefused
                                                                         : childOther;
            });
    }

    void giveTo (const juce::File& file, uid_t owner, mode_t mode)
    {
        ASSERT_EQ (::chown (pathOf (file).c_str(), owner, static_cast<gid_t> (-1)), 0);
        ASSERT_EQ (::chmod (pathOf (file).c_str(), mode), 0);
    }

    void linkOf (uid_t owner, const fs::path& target, const juce::File& link)
    {
        fs::create_symlink (target, fsPathOf (link));
        ASSERT_EQ (::lchown (pathOf (link).c_str(), owner, static_cast<gid_t> (-1)), 0);
    }

    /** No temporary file of a save is left in the folder. */
    static bool noTemporaryFilesIn (const juce::File& where)
    {
        for (const auto& entry : fs::directory_iterator (fsPathOf (where)))
            if (entry.path().filename().string().rfind (".~preset", 0) == 0)
                return false;

        return true;
    }

    uid_t nobody = 0;
    gid_t nobodyGroup = 0;
    juce::File shared, outside;
};

//==============================================================================
// Links in the shared folder

enum class LinkOwner
{
    saver,       // the user who saves
    folderOwner, // the owner of the shared folder
    thirdUser    // anyone else
};

struct LinkRuleCase
{
    const char* name;
    LinkOwner first;  // the link the save is aimed at
    bool chain;       // the first link leads to a second link in the folder
    LinkOwner second; // the second link's owner
    bool followed;    // else the save fails and the target keeps its bytes
};

void PrintTo (const LinkRuleCase& linkCase, std::ostream* out)
{
    *out << linkCase.name;
}

class SharedFolderLinkTest : public SharedFolderTest,
                             public ::testing::WithParamInterface<LinkRuleCase>
{
protected:
    uid_t uidOf (LinkOwner owner) const
    {
        switch (owner)
        {
            case LinkOwner::saver:
                return nobody;
            case LinkOwner::folderOwner:
                return 0;
            case LinkOwner::thirdUser:
                break;
        }

        return thirdUser;
    }
};

TEST_P (SharedFolderLinkTest, ASaveFollowsALinkOnlyWhereTheSystemWouldLetTheUserFollowIt)
{
    const auto& linkCase = GetParam();

    // The target is root's, outside the shared folder, and nobody may write it and replace it:
    // only the link rule decides.
    const auto target = outside.getChildFile ("Target.qnt2");
    writeBytes (target, mixPreset (31));
    giveTo (target, 0, 0666);

    const auto link = shared.getChildFile ("Evil.qnt2");
    if (linkCase.chain)
    {
        const auto second = shared.getChildFile ("Second.qnt2");
        linkOf (uidOf (linkCase.second), fsPathOf (target), second);
        linkOf (uidOf (linkCase.first), "Second.qnt2", link);
    }
    else
    {
        linkOf (uidOf (linkCase.first), fsPathOf (target), link);
    }

    const auto outcome = saveAsNobody (link);

    ASSERT_NE (outcome, childCouldNotDropRoot);
    EXPECT_TRUE (fs::is_symlink (fsPathOf (link)));

    if (linkCase.followed)
    {
        EXPECT_EQ (outcome, childSucceeded);
        EXPECT_EQ (readBytes (target), defaultPresetBytes);
    }
    else
    {
        EXPECT_EQ (outcome, childWasRefused);
        EXPECT_EQ (readBytes (target), mixPreset (31));
    }

    EXPECT_TRUE (noTemporaryFilesIn (shared));
    EXPECT_TRUE (noTemporaryFilesIn (outside));
}

INSTANTIATE_TEST_SUITE_P (
    Owners,
    SharedFolderLinkTest,
    ::testing::Values (
        LinkRuleCase{"OwnLink", LinkOwner::saver, false, LinkOwner::saver, true},
        LinkRuleCase{"FolderOwnersLink", LinkOwner::folderOwner, false, LinkOwner::saver, true},
        LinkRuleCase{"AnotherUsersLink", LinkOwner::thirdUser, false, LinkOwner::saver, false},
        LinkRuleCase{
            "OwnLinkToFolderOwnersLink", LinkOwner::saver, true, LinkOwner::folderOwner, true},
        LinkRuleCase{
            "OwnLinkToAnotherUsersLink", LinkOwner::saver, true, LinkOwner::thirdUser, false},
        LinkRuleCase{
            "AnotherUsersLinkToOwnLink", LinkOwner::thirdUser, true, LinkOwner::saver, false}),
    [] (const ::testing::TestParamInfo<LinkRuleCase>& info) { return info.param.name; });

TEST_F (SharedFolderTest, RootSavingThroughAnotherUsersLinkLeavesRootsFileAlone)
{
    // nobody plants a link to a file of root's; root saves under the link's name.
    const auto rootsFile = outside.getChildFile ("system.conf");
    writeBytes (rootsFile, "root's own contents\n");
    giveTo (rootsFile, 0, 0600);
    const auto link = shared.getChildFile ("Evil.qnt2");
    linkOf (nobody, fsPathOf (rootsFile), link);

    auto manager = makeManager();
    saveWithDialog (*manager, link);

    EXPECT_EQ (messages, std::vector<juce::String>{saveFailed});
    EXPECT_EQ (readBytes (rootsFile), "root's own contents\n");
    EXPECT_TRUE (fs::is_symlink (fsPathOf (link)));
    EXPECT_EQ (manager->getCurrentPresetName(), "Default");
    EXPECT_TRUE (noTemporaryFilesIn (shared));
    EXPECT_TRUE (noTemporaryFilesIn (outside));
}

//==============================================================================
// Files the saving user may not write

struct TargetCase
{
    const char* name;
    bool inShared; // else in the folder outside, which has no sticky bit
    bool ownedBySaver;
    mode_t mode;
    bool replaced;
};

void PrintTo (const TargetCase& targetCase, std::ostream* out)
{
    *out << targetCase.name;
}

class SharedFolderTargetTest : public SharedFolderTest,
                               public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P (SharedFolderTargetTest, ASaveReplacesOnlyAFileTheUserMayWrite)
{
    const auto& targetCase = GetParam();
    const auto file = (targetCase.inShared ? shared : outside).getChildFile ("Preset.qnt2");
    writeBytes (file, mixPreset (32));
    giveTo (file, targetCase.ownedBySaver ? nobody : 0, targetCase.mode);

    const auto outcome = saveAsNobody (file);

    ASSERT_NE (outcome, childCouldNotDropRoot);
    EXPECT_EQ (outcome, targetCase.replaced ? childSucceeded : childWasRefused);
    EXPECT_EQ (readBytes (file), targetCase.replaced ? defaultPresetBytes : mixPreset (32));
    EXPECT_TRUE (noTemporaryFilesIn (shared));
    EXPECT_TRUE (noTemporaryFilesIn (outside));
}

INSTANTIATE_TEST_SUITE_P (
    Targets,
    SharedFolderTargetTest,
    ::testing::Values (TargetCase{"OwnPreset", true, true, 0644, true},
                       TargetCase{"OwnReadOnlyPreset", true, true, 0444, false},
                       TargetCase{"AnotherUsersFileInTheSharedFolder", true, false, 0644, false},
                       TargetCase{"AnotherUsersFileInAWritableFolder", false, false, 0644, false},
                       TargetCase{
                           "AnotherUsersWritableFileInAWritableFolder", false, false, 0666, true}),
    [] (const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

//==============================================================================
// Loads

TEST_F (SharedFolderTest, AFifoSwappedInUnderAListedNameIsRefusedAtOnce)
{
    // Listed as a file; then, before the load, another user puts a FIFO in its place. Opening
    // a FIFO by name would wait for a writer for ever.
    const auto listed = shared.getChildFile ("Swap.qnt2");
    writeBytes (listed, mixPreset (33));
    giveTo (listed, nobody, 0644);

    const auto outcome = asNobody (
        [this, listed]
        {
            auto manager = makeManager (shared);

            if (Access::list (*manager) != std::vector<std::string>{pathOf (listed)})
                return childOther;

            if (::unlink (pathOf (listed).c_str()) != 0
                || ::mkfifo (pathOf (listed).c_str(), 0666) != 0)
                return childOther;

            setValues (markers);
            manager->loadNextPreset(); // the watchdog ends a child that hangs here

            const bool unchanged = value ("mixId") == markers.at ("mixId")
                                   && manager->getCurrentPresetName() == "Default";
            return unchanged && messages.empty() ? childWasRefused : childOther;
        });

    EXPECT_NE (outcome, 128 + SIGALRM) << "the load waited on the FIFO";
    EXPECT_EQ (outcome, childWasRefused);
}

TEST_F (SharedFolderTest, APlantedPresetWithAnOverlongNulLoadsNoValueFromThatEntry)
{
    // The file another user can leave in the shared folder; under AddressSanitizer the old
    // conversion of its ID was a heap overflow.
    const auto planted = shared.getChildFile ("Planted.qnt2");
    writeBytes (planted,
                "Orvanta Dravel\r\n1\r\nA\xC0\x80" + std::string (90, 'B') + "\r\n0.5\r\n");
    giveTo (planted, thirdUser, 0644);

    const auto outcome = asNobody (
        [this]
        {
            auto manager = makeManager (shared);
            setValues (markers);
            manager->loadNextPreset();

            // The one entry names no parameter: Power keeps its value, the rest reset.
            const bool ok = messages.empty() && value ("powerId") == markers.at ("powerId")
                            && value ("mixId") == defaults.at ("mixId")
                            && manager->getCurrentPresetName() == "Planted";
            return ok ? childSucceeded : childOther;
        });

    EXPECT_EQ (outcome, childSucceeded);
}
} // namespace

#endif
