// The preset manager's platform layer for every system but Windows: std::filesystem
// with error_code overloads (nothing throws) and POSIX stat for folder identities.

#if ! defined(_WIN32)

#include "PresetFolderPlatform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <sys/stat.h>
#include <system_error>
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

bool replaceFile (const std::string& sourcePath, const std::string& targetPath)
{
    // rename(2) replaces the target atomically: a reader sees the old file or the new one.
    std::error_code error;
    fs::rename (fs::path (sourcePath), fs::path (targetPath), error);
    return ! error;
}

void removeFile (const std::string& path)
{
    std::error_code error;
    fs::remove (fs::path (path), error);
}

} // namespace PresetFolderPlatform

#endif
