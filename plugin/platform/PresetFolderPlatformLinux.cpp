// The preset manager's platform layer for every system but Windows: std::filesystem
// with error_code overloads (nothing throws) and POSIX stat for folder identities.

#if ! defined(_WIN32)

#include "PresetFolderPlatform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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
// readdir's order depends on the file system and its history, so the entries are
// read in full when the folder is opened and handed out in byte order of their names:
// the same listing on every Linux machine.
struct DirectoryReader::State
{
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

namespace
{
EntryKind kindOf (const fs::directory_entry& entry)
{
    std::error_code error;
    const auto status = entry.status (error); // follows links, like the Windows listing

    if (error)
        return EntryKind::other; // a broken link, or an entry that vanished

    if (fs::is_directory (status))
        return EntryKind::folder;

    if (fs::is_regular_file (status))
        return EntryKind::file;

    return EntryKind::other; // FIFO, socket, device
}
} // namespace

DirectoryReader::DirectoryReader (const std::string& folderPath, std::size_t maxEntries)
{
    if (folderPath.empty())
        return;

    std::error_code error;
    fs::directory_iterator iterator (fs::path (folderPath), error);

    if (error)
        return;

    auto opened = std::make_unique<State>();

    for (const fs::directory_iterator end; iterator != end && opened->entries.size() < maxEntries;
         iterator.increment (error))
    {
        if (error)
            break;

        opened->entries.push_back ({iterator->path().filename().string(), kindOf (*iterator)});
    }

    if (error)
        return; // a folder that fails half-way is treated as one that could not be opened

    std::sort (opened->entries.begin(),
               opened->entries.end(),
               [] (const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });

    state = std::move (opened);
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::isOpen() const noexcept
{
    return state != nullptr;
}

bool DirectoryReader::readNext (DirectoryEntry& entry)
{
    if (state == nullptr || state->next >= state->entries.size())
        return false;

    entry = std::move (state->entries[state->next++]);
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

    return std::to_string (static_cast<unsigned long long> (info.st_dev)) + ":"
           + std::to_string (static_cast<unsigned long long> (info.st_ino));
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

std::string resolveSaveTarget (const std::string& path)
{
    // The kernel's own limit on the links it follows in one path lookup.
    constexpr int maxLinks = 40;
    fs::path current (path);

    for (int links = 0; links <= maxLinks; ++links)
    {
        std::error_code error;
        const auto status = fs::symlink_status (current, error);

        if (error || ! fs::is_symlink (status))
            return current.string(); // no link (or nothing at all): the path itself

        const auto target = fs::read_symlink (current, error);

        if (error || target.empty())
            return {};

        current = target.is_absolute() ? target : current.parent_path() / target;
    }

    return {};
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
