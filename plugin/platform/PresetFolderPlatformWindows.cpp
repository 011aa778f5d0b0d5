// The preset manager's platform layer for Windows: the shell's all-users folder, a
// small opendir/readdir layer over the Win32 file-search calls, and attribute tests.
// Paths arrive as UTF-8 and are converted to UTF-16 at every Win32 call, so the wide
// forms of the calls are used throughout (SHGetSpecialFolderPathW for the ANSI one).

#if defined(_WIN32)

#include "PresetFolderPlatform.h"

#include "../UntrustedBytes.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// After windows.h, which it builds on.
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <limits>

namespace PresetFolderPlatform
{
namespace
{
// The all-users application-data folder ("ProgramData").
constexpr int allUsersDataFolderId = 35;
static_assert (allUsersDataFolderId == CSIDL_COMMON_APPDATA,
               "folder id 35 is CSIDL_COMMON_APPDATA");

// Gives true with an empty result for empty text, and false for text that is too long or not valid
// UTF-8. Callers that need a real path must therefore test for emptiness themselves.
bool toWide (const std::string& text, std::wstring& wide)
{
    wide.clear();

    if (text.empty())
        return true;

    // The Win32 call takes its length as an int, so a longer text would be cut or turn negative in
    // the cast below.
    if (text.size() > static_cast<std::size_t> (INT_MAX))
        return false;

    const auto length = static_cast<int> (text.size());
    // With an explicit length the count has no terminating zero: the two UTF-8 bytes of "é" need 1
    // wide unit, and the string gets exactly that size.
    const auto needed =
        MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);

    if (needed <= 0)
        return false;

    wide.resize (static_cast<std::size_t> (needed));
    return MultiByteToWideChar (
               CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0], needed)
           == needed;
}

// Expects zero-terminated text. Length -1 makes the call count the terminator too: "ab" needs 3
// bytes, is converted into 3, then cut to 2. Empty text needs 1 and succeeds with an empty result.
bool toUtf8 (const wchar_t* wide, std::string& text)
{
    text.clear();

    // WC_ERR_INVALID_CHARS: an unpaired surrogate fails instead of becoming U+FFFD.
    const auto needed =
        WideCharToMultiByte (CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);

    if (needed <= 0)
        return false;

    text.resize (static_cast<std::size_t> (needed));

    if (WideCharToMultiByte (
            CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, &text[0], needed, nullptr, nullptr)
        != needed)
    {
        text.clear();
        return false;
    }

    text.resize (static_cast<std::size_t> (needed - 1)); // the terminating zero
    return true;
}

DWORD attributesOf (const std::string& path)
{
    std::wstring wide;

    if (path.empty() || ! toWide (path, wide))
        return INVALID_FILE_ATTRIBUTES;

    return GetFileAttributesW (wide.c_str());
}
/** Opens a file or folder only to query it (access 0; backup semantics are needed to open a
    folder). A link is followed to what it leads to. */
HANDLE openForQuery (const std::wstring& wide)
{
    return CreateFileW (wide.c_str(),
                        0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr,
                        OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS,
                        nullptr);
}
} // namespace

char folderSeparator() noexcept
{
    return '\\';
}

std::string getAllUsersDataFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};

    // No owner window, and the folder is not created when it is missing.
    if (! SHGetSpecialFolderPathW (nullptr, folder, allUsersDataFolderId, FALSE))
        return {};

    std::string result;
    return toUtf8 (folder, result) ? result : std::string();
}

//==============================================================================
struct DirectoryReader::State
{
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool hasFound = false;
    std::size_t entriesLeft = 0;

    ~State()
    {
        if (search != INVALID_HANDLE_VALUE)
            FindClose (search);
    }
};

DirectoryReader::DirectoryReader (const std::string& folderPath, std::size_t maxEntries)
{
    std::wstring wide;

    if (folderPath.empty() || ! toWide (folderPath, wide))
        return;

    const auto needed = GetFullPathNameW (wide.c_str(), 0, nullptr, nullptr);

    if (needed == 0)
        return;

    std::wstring pattern (needed, L'\0');
    const auto length = GetFullPathNameW (wide.c_str(), needed, &pattern[0], nullptr);

    if (length == 0 || length >= needed)
        return;

    pattern.resize (length);

    const auto last = pattern.back();

    if (last != L'\\' && last != L'/' && last != L':')
        pattern += L'\\';

    pattern += L'*';

    auto opened = std::make_unique<State>();
    opened->search = FindFirstFileExW (
        pattern.c_str(), FindExInfoStandard, &opened->found, FindExSearchNameMatch, nullptr, 0);

    if (opened->search == INVALID_HANDLE_VALUE)
        return;

    opened->hasFound = maxEntries > 0;
    opened->entriesLeft = maxEntries;
    state = std::move (opened);
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::isOpen() const noexcept
{
    return state != nullptr;
}

bool DirectoryReader::readNext (DirectoryEntry& entry)
{
    if (state == nullptr || ! state->hasFound)
        return false;

    const auto& found = state->found;
    const auto attributes = found.dwFileAttributes;
    entry.identity.clear(); // the walk asks for a folder's identity itself

    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        entry.kind = EntryKind::other;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        entry.kind = EntryKind::folder;
    else
        entry.kind = EntryKind::file;

    // The long name, else the short 8.3 name; an entry with neither is skipped.
    if (! toUtf8 (found.cFileName, entry.name)
        && (found.cAlternateFileName[0] == L'\0'
            || ! toUtf8 (found.cAlternateFileName, entry.name)))
    {
        entry.name.clear();
        entry.kind = EntryKind::other;
    }

    // The search goes on only while entries are left to hand out.
    state->hasFound = --state->entriesLeft > 0 && FindNextFileW (state->search, &state->found) != 0;

    if (! state->hasFound)
    {
        FindClose (state->search);
        state->search = INVALID_HANDLE_VALUE;
    }

    return true;
}

//==============================================================================
std::string getFolderIdentity (const std::string& folderPath)
{
    std::wstring wide;

    if (folderPath.empty() || ! toWide (folderPath, wide))
        return {};

    const auto handle = openForQuery (wide);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    BY_HANDLE_FILE_INFORMATION info{};
    const auto ok = GetFileInformationByHandle (handle, &info) != 0;
    CloseHandle (handle);

    if (! ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};

    return std::to_string (info.dwVolumeSerialNumber) + ":" + std::to_string (info.nFileIndexHigh)
           + ":" + std::to_string (info.nFileIndexLow);
}

// An empty path or one that is not valid UTF-8 counts as inaccessible and gives true as well.
bool isFolderOrInaccessible (const std::string& path)
{
    // A failed query returns INVALID_FILE_ATTRIBUTES, all bits set, the folder bit among them.
    return (attributesOf (path) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Not the opposite of isFolderOrInaccessible: an entry with the device attribute gives false from
// both.
bool isRegularFile (const std::string& path)
{
    const auto attributes = attributesOf (path);
    return attributes != INVALID_FILE_ATTRIBUTES
           && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::filesystem::path toNativePath (const std::string& path)
{
    std::wstring wide;
    return toWide (path, wide) ? std::filesystem::path (wide) : std::filesystem::path();
}

std::string resolveSaveTarget (const std::string& path)
{
    std::wstring wide;

    if (path.empty() || ! toWide (path, wide))
        return {};

    const auto attributes = GetFileAttributesW (wide.c_str());

    // Ordinary files (and names that do not exist yet) are replaced where they are.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;

    // A link: opening it without FILE_FLAG_OPEN_REPARSE_POINT opens what it leads to.
    const auto handle = openForQuery (wide);

    if (handle == INVALID_HANDLE_VALUE)
        return path; // a dangling link is replaced like a file

    std::wstring finalPath (MAX_PATH, L'\0');
    auto length = GetFinalPathNameByHandleW (
        handle, &finalPath[0], static_cast<DWORD> (finalPath.size()), VOLUME_NAME_DOS);

    if (length >= finalPath.size())
    {
        finalPath.resize (length + 1);
        length = GetFinalPathNameByHandleW (
            handle, &finalPath[0], static_cast<DWORD> (finalPath.size()), VOLUME_NAME_DOS);
    }

    CloseHandle (handle);

    if (length == 0 || length >= finalPath.size())
        return {};

    finalPath.resize (length);

    // The answer comes as \\?\C:\... or \\?\UNC\server\...: back to the ordinary forms.
    if (finalPath.rfind (L"\\\\?\\UNC\\", 0) == 0)
        finalPath = L"\\\\" + finalPath.substr (8);
    else if (finalPath.rfind (L"\\\\?\\", 0) == 0)
        finalPath = finalPath.substr (4);

    std::string result;
    return toUtf8 (finalPath.c_str(), result) ? result : std::string();
}

bool mayWriteTarget (const std::string& target)
{
    std::wstring wide;

    if (target.empty() || ! toWide (target, wide))
        return false;

    const auto attributes = GetFileAttributesW (wide.c_str());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; // a new file
    }

    // The read-only attribute refuses every writer, an administrator too (the open below
    // would say so on Windows; Wine run as root lets it open).
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;

    // Opened for writing as it is (OPEN_EXISTING truncates nothing) and closed at once: the
    // system decides by the file's access rights and its read-only attribute, as for any
    // writer. A folder cannot be opened this way, and is no target either.
    const auto handle = CreateFileW (wide.c_str(),
                                     GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr,
                                     OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL,
                                     nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        // A dangling link: nothing to write into, and the link is replaced like a file.
        const auto error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    CloseHandle (handle);
    return true;
}

NewFileResult writeNewFile (const std::string& path,
                            const std::string& bytes,
                            const std::string& /*permissionsFrom*/)
{
    std::wstring wide;

    if (path.empty() || ! toWide (path, wide))
        return NewFileResult::failed;

    // CREATE_NEW fails on any existing name, so nothing planted under it is written through.
    const auto handle = CreateFileW (
        wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                   ? NewFileResult::nameTaken
                   : NewFileResult::failed;
    }

    bool ok = true;
    const char* data = bytes.data();
    std::size_t left = bytes.size();

    while (ok && left > 0)
    {
        const auto chunk = static_cast<DWORD> (std::min<std::size_t> (left, 1u << 30));
        DWORD written = 0;
        ok = WriteFile (handle, data, chunk, &written, nullptr) != 0 && written > 0;
        data += written;
        left -= written;
    }

    ok = ok && FlushFileBuffers (handle) != 0; // on the disk before it may replace anything
    ok = CloseHandle (handle) != 0 && ok;

    if (! ok)
    {
        DeleteFileW (wide.c_str());
        return NewFileResult::failed;
    }

    return NewFileResult::written;
}

bool replaceFile (const std::string& sourcePath, const std::string& targetPath)
{
    std::wstring source, target;

    // toWide accepts empty text, hence the separate tests for empty paths.
    if (! toWide (sourcePath, source) || ! toWide (targetPath, target) || source.empty()
        || target.empty())
        return false;

    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so source and target must be
    // on the same one. Write-through holds the return back until the move has reached the disk.
    return MoveFileExW (
               source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}

void removeFile (const std::string& path)
{
    std::wstring wide;

    if (! path.empty() && toWide (path, wide))
        DeleteFileW (wide.c_str());
}

} // namespace PresetFolderPlatform

//==============================================================================
// The Windows form of the bounded read of an untrusted file (UntrustedBytes.h): opened first,
// with every sharing mode so no other program is kept from its file, then checked through the
// handle (a disk file, no folder), then read up to the bound.
UntrustedBytes::FileRead
UntrustedBytes::readFile (const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::wstring wide;

    if (path.empty() || ! PresetFolderPlatform::toWide (path, wide))
        return FileRead::notAFile;

    const auto handle = CreateFileW (wide.c_str(),
                                     GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr,
                                     OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL,
                                     nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return FileRead::notAFile;

    auto result = FileRead::read;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};

    if (GetFileType (handle) != FILE_TYPE_DISK || GetFileInformationByHandle (handle, &info) == 0
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        || GetFileSizeEx (handle, &size) == 0 || size.QuadPart < 0)
        result = FileRead::notAFile;
    else if (static_cast<unsigned long long> (size.QuadPart) > maxBytes)
        result = FileRead::tooLong;

    if (result == FileRead::read)
        result = UntrustedBytes::readCheckedFile (
            static_cast<std::size_t> (size.QuadPart),
            maxBytes,
            bytes,
            [handle] (char* buffer, std::size_t count) -> long long
            {
                DWORD got = 0;
                const auto chunk = static_cast<DWORD> (std::min<std::size_t> (count, 1u << 30));
                return ReadFile (handle, buffer, chunk, &got, nullptr) != 0 ? got : -1;
            });

    CloseHandle (handle);
    return result;
}

#endif
