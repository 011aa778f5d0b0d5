// The preset manager's platform layer for every system but Windows: std::filesystem
// with error_code overloads (nothing throws), and POSIX calls for listings, folder
// identities and the checks of a save.

#if ! defined(_WIN32)

#include "PresetFolderPlatform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace PresetFolderPlatform
{
namespace fs = std::filesystem;

char folderSeparator() noexcept
{
    return '/';
}

std::string getAllUsersDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getFullPathName()
        .toStdString();
}

//==============================================================================
// readdir's order depends on the file system and its history, so the names are read in full
// when the folder is opened and handed out in byte order: the same listing on every Linux
// machine. Reading the names costs little; examining an entry (following a link) may cost much
// more, so that is left to readNext, relative to the folder's own descriptor.
struct DirectoryReader::State
{
    struct Name
    {
        std::string name;
        unsigned char type = DT_UNKNOWN;
    };

    ~State()
    {
        if (folder >= 0)
            ::close (folder);
    }

    int folder = -1;
    std::vector<Name> names;
    std::size_t next = 0;
};

namespace
{
std::string identityOf (const struct stat& info)
{
    return std::to_string (static_cast<unsigned long long> (info.st_dev)) + ":"
           + std::to_string (static_cast<unsigned long long> (info.st_ino));
}
} // namespace

DirectoryReader::DirectoryReader (const std::string& folderPath, std::size_t maxEntries)
{
    if (folderPath.empty())
        return;

    auto opened = std::make_unique<State>();
    opened->folder = ::open (folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);

    if (opened->folder < 0)
        return;

    // The listing gets a descriptor of its own: closedir closes it, the State keeps the other.
    const int listed = ::fcntl (opened->folder, F_DUPFD_CLOEXEC, 0);
    DIR* const listing = listed >= 0 ? ::fdopendir (listed) : nullptr;

    if (listing == nullptr)
    {
        if (listed >= 0)
            ::close (listed);

        return;
    }

    bool failed = false;

    while (opened->names.size() < maxEntries)
    {
        errno = 0;
        const auto* found = ::readdir (listing);

        if (found == nullptr)
        {
            failed = errno != 0;
            break;
        }

        const std::string name (found->d_name);

        if (name != "." && name != "..")
            opened->names.push_back ({name, found->d_type});
    }

    ::closedir (listing);

    if (failed)
        return; // a folder that fails half-way is treated as one that could not be opened

    std::sort (opened->names.begin(),
               opened->names.end(),
               [] (const State::Name& a, const State::Name& b) { return a.name < b.name; });

    state = std::move (opened);
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::isOpen() const noexcept
{
    return state != nullptr;
}

bool DirectoryReader::readNext (DirectoryEntry& entry)
{
    if (state == nullptr || state->next >= state->names.size())
        return false;

    auto& next = state->names[state->next++];
    entry.name = std::move (next.name);
    entry.identity.clear();
    entry.kind = EntryKind::other; // FIFO, socket, device, a broken link, a vanished entry

    if (next.type == DT_REG)
    {
        entry.kind = EntryKind::file;
        return true;
    }

    if (next.type != DT_DIR && next.type != DT_LNK && next.type != DT_UNKNOWN)
        return true;

    // A folder (whose identity the walk needs), a link (followed, like the Windows listing),
    // or an entry the file system gives no kind for.
    struct stat info
    {
    };

    if (::fstatat (state->folder, entry.name.c_str(), &info, 0) != 0)
        return true;

    if (S_ISDIR (info.st_mode))
    {
        entry.kind = EntryKind::folder;
        entry.identity = identityOf (info);
    }
    else if (S_ISREG (info.st_mode))
    {
        entry.kind = EntryKind::file;
    }

    return true;
}

//==============================================================================
std::string getFolderIdentity (const std::string& folderPath)
{
    struct stat info
    {
    };

    if (folderPath.empty() || ::stat (folderPath.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    return identityOf (info);
}

bool isFolderOrInaccessible (const std::string& path)
{
    std::error_code error;
    const auto status = fs::status (fs::path (path), error);
    return error || ! fs::exists (status) || fs::is_directory (status);
}

bool isRegularFile (const std::string& path)
{
    std::error_code error;
    return ! path.empty() && fs::is_regular_file (fs::path (path), error) && ! error;
}

fs::path toNativePath (const std::string& path)
{
    return fs::path (path);
}

namespace
{
/** The rule of fs.protected_symlinks for one link (lstat's record of it): outside a sticky
    folder that every user may write to any link is followed; inside one, only a link of the
    saving user's or of the folder owner's. */
bool mayFollowLink (const fs::path& link, const struct stat& linkInfo)
{
    const auto folder = link.has_parent_path() ? link.parent_path() : fs::path (".");
    struct stat folderInfo
    {
    };

    if (::stat (folder.c_str(), &folderInfo) != 0)
        return false;

    const bool sharedSticky =
        (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;

    return ! sharedSticky || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}
} // namespace

std::string resolveSaveTarget (const std::string& path)
{
    // The kernel's own limit on the links it follows in one path lookup.
    constexpr int maxLinks = 40;
    fs::path current (path);

    if (path.empty())
        return {};

    for (int links = 0; links <= maxLinks; ++links)
    {
        struct stat info
        {
        };

        if (::lstat (current.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current.string(); // no link (or nothing at all): the path itself

        if (! mayFollowLink (current, info))
            return {};

        std::error_code error;
        const auto target = fs::read_symlink (current, error);

        if (error || target.empty())
            return {};

        current = target.is_absolute() ? target : current.parent_path() / target;
    }

    return {};
}

bool mayWriteTarget (const std::string& target)
{
    struct stat info
    {
    };

    if (target.empty())
        return false;

    if (::lstat (target.c_str(), &info) != 0)
        return errno == ENOENT; // a new file: the folder decides

    // AT_EACCESS: the effective user, as open decides (access() would ask for the real one).
    // Nothing is opened, so nothing about the file can change.
    return ::faccessat (AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace
{
bool writeAll (int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();

    while (left > 0)
    {
        const auto written =
            ::write (fd, data, std::min (left, static_cast<std::size_t> (SSIZE_MAX)));

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        left -= static_cast<std::size_t> (written);
    }

    return true;
}

/** Flushes the folder's entries, so that a rename in it survives a crash. */
void syncFolderOf (const fs::path& path)
{
    const auto folder = path.has_parent_path() ? path.parent_path() : fs::path (".");
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

NewFileResult
writeNewFile (const std::string& path, const std::string& bytes, const std::string& permissionsFrom)
{
    if (path.empty())
        return NewFileResult::failed;

    // O_EXCL: fails on any existing name, a link (even a dangling one) included, so a file
    // or link planted under this name is never written through.
    const int fd =
        ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

    if (fd < 0)
        return errno == EEXIST ? NewFileResult::nameTaken : NewFileResult::failed;

    bool ok = true;
    struct stat model
    {
    };

    // The permission bits only: set-user-ID and the like are never copied onto a new file.
    if (! permissionsFrom.empty() && ::stat (permissionsFrom.c_str(), &model) == 0
        && S_ISREG (model.st_mode))
        ok = ::fchmod (fd, model.st_mode & 0777) == 0;

    ok = ok && writeAll (fd, bytes);
    ok = ok && ::fsync (fd) == 0; // on the disk before it may replace anything
    ok = (::close (fd) == 0) && ok;

    if (! ok)
    {
        ::unlink (path.c_str());
        return NewFileResult::failed;
    }

    return NewFileResult::written;
}

bool replaceFile (const std::string& sourcePath, const std::string& targetPath)
{
    // rename(2) replaces the target atomically: a reader sees the old file or the new one.
    std::error_code error;
    fs::rename (fs::path (sourcePath), fs::path (targetPath), error);

    if (error)
        return false;

    syncFolderOf (fs::path (targetPath));
    return true;
}

void removeFile (const std::string& path)
{
    std::error_code error;
    fs::remove (fs::path (path), error);
}

} // namespace PresetFolderPlatform

#endif
