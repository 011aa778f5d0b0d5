#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

/*
    The few operating-system services the preset manager needs: the all-users
    application-data folder, a small opendir/readdir-style folder listing, file
    kind tests, and the exclusive creation of a file and its move over another.

    Every path passed in or returned here is UTF-8. The Windows implementation
    converts to wide strings at each Win32 call; the Linux implementation passes
    the bytes through unchanged.

    Listing contract (the same on both platforms):
      - an entry is a folder, a file or something else; "something else" covers
        devices, FIFOs, sockets, broken links and names that cannot be converted;
      - links are followed: a link to a folder is a folder, a link to a file a file;
      - "." and ".." may be reported as folders (Windows reports them, Linux does
        not), callers skip them by name;
      - on Linux the entries of one folder come in byte order of their names; on
        Windows the file system's own order stands (NTFS sorts without regard to case).
    Nothing here throws.
*/
namespace PresetFolderPlatform
{

/** The character that separates the parts of the preset folder's path:
    a backslash on Windows, a slash elsewhere. */
char folderSeparator() noexcept;

/** The folder that all users of the machine share for application data
    (ProgramData on Windows, /opt on Linux); empty when it cannot be found. */
std::string getAllUsersDataFolder();

enum class EntryKind
{
    folder,
    file,
    other
};

struct DirectoryEntry
{
    std::string name;
    EntryKind kind = EntryKind::other;
    /** For a folder, what getFolderIdentity would give, when the listing already learnt it
        while finding the kind (Linux); empty otherwise, and the caller asks for it. */
    std::string identity;
};

/** Reads the entries of one folder, in the order described above. The folder is
    opened by the constructor and closed by the destructor (or once the last entry
    has been read), so no search handle outlives its reader.

    At most maxEntries entries are read from the system, so that a folder of any size
    costs a bounded time. When the folder holds more, which ones are handed out depends
    on the system's own order (on Linux those few are then put in byte order).

    Each entry is examined once, when readNext hands it out, and only as far as its kind
    needs: on Linux the kind that the folder listing itself gives is taken for files and
    folders, and only links (and entries of a kind the file system does not tell) are
    followed, so a caller that stops reading stops paying for the entries it did not read. */
class DirectoryReader
{
public:
    explicit DirectoryReader (const std::string& folderPath,
                              std::size_t maxEntries = std::numeric_limits<std::size_t>::max());
    ~DirectoryReader();

    DirectoryReader (const DirectoryReader&) = delete;
    DirectoryReader& operator= (const DirectoryReader&) = delete;

    /** False when the folder could not be opened (an empty path, a missing or
        unreadable folder, a path that is no folder). */
    bool isOpen() const noexcept;

    /** Fills the next entry and returns true, or returns false after the last one. */
    bool readNext (DirectoryEntry& entry);

private:
    struct State;
    std::unique_ptr<State> state;
};

/** A text that names the folder itself rather than the path to it (device and
    inode, or volume and file index), so that a walk can tell when a link leads to a
    folder it has already visited. Empty when the folder cannot be identified. */
std::string getFolderIdentity (const std::string& folderPath);

/** True when the path names a folder or its attributes cannot be read
    (a missing file included). */
bool isFolderOrInaccessible (const std::string& path);

/** True only for an existing regular file (links followed): never a folder,
    FIFO, socket or device, which could block a reader or be no file at all. */
bool isRegularFile (const std::string& path);

/** The path in the form the standard file streams open correctly. */
std::filesystem::path toNativePath (const std::string& path);

/** The file that a save to path must replace: path itself, or, when path is a
    symbolic link (or a chain of them), the file the last link names, whether or not
    that file exists yet. Replacing the target rather than the link keeps the link and
    puts the new contents where every other user of the link looks. Empty when the
    links go round in a loop or cannot be read.

    A link is followed only where the system's protection of shared folders would let the
    saving user follow it (Linux's fs.protected_symlinks, whether or not it is switched on):
    a link in a sticky folder that every user may write to is followed only when it belongs
    to the saving user (the effective user) or to the folder's owner. The rule holds at every
    link of a chain; a link it refuses gives an empty result, so the save fails and nothing
    is touched. Windows has no such folders, and follows every link. */
std::string resolveSaveTarget (const std::string& path);

/** True when a save may replace the file at target (a resolved target: no link): when no
    file of that name exists yet (whether one may be created is decided by the folder, at the
    replace), or when the saving user may open the existing file for writing, as the system
    would decide for an open (Linux: the effective user, root included; Windows: the file's
    access rights and its read-only attribute). The check does not open the file on Linux;
    on Windows it opens it for writing without changing it and closes it at once.
    A move over the file needs only the folder's permission, so without this check a save
    would replace a file its user may not write. */
bool mayWriteTarget (const std::string& target);

enum class NewFileResult
{
    written,
    nameTaken, // something, a link included, already has that name: nothing was touched
    failed
};

/** Creates a file that must not exist yet (a link of that name counts as existing and is
    never followed), writes the bytes, flushes them to the disk and closes the file. When
    permissionsFrom names an existing file, the new file gets that file's permission bits
    (Linux; Windows has no such bits to keep). After any failure past the creation the
    new file is removed again. */
NewFileResult writeNewFile (const std::string& path,
                            const std::string& bytes,
                            const std::string& permissionsFrom);

/** Moves source over target, replacing target if it exists. False on failure,
    in which case target is as it was. */
bool replaceFile (const std::string& sourcePath, const std::string& targetPath);

/** Deletes a file; failures are ignored. */
void removeFile (const std::string& path);

} // namespace PresetFolderPlatform
