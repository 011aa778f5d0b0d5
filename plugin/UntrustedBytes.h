#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <string>

//==============================================================================
/** Bytes from outside the plug-in (a preset file, a name in the shared preset folder, a state
    from a host): the one strict UTF-8 check, their conversion to juce::String, and the bounded
    reading of a small file that another local user may have put in place.

    The framework's own UTF-8 check accepts overlong forms, such as C0 80 for a NUL, and its
    String::fromUTF8 then sizes its copy by the decoded text but copies the raw bytes: a heap
    overflow. So every conversion of untrusted bytes to a juce::String goes through here, and
    the framework is only ever handed text that this check passed.

    Strict UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no
    sequence cut short, no stray continuation byte. A NUL byte is well-formed UTF-8, but no
    juce::String holds one, so the conversions treat it as not text.

    Reading a file (links followed): the file is opened first, for reading and without
    blocking (a FIFO or a device would otherwise hold the caller until a writer comes), then
    the open file is checked (a regular file only, never a folder, FIFO, socket or device) and
    at most a fixed number of bytes is read from it. A check of the name before the open would
    leave a window in which another user swaps the file; this way the bytes always come from
    the file that was checked.

    Nothing here throws (a failed allocation aside), and nothing is for the audio thread.
*/
namespace UntrustedBytes
{
/** The length of the strict UTF-8 sequence that starts at first (before last), or 0 when none
    starts there. first must be before last. */
std::size_t sequenceLength (const unsigned char* first, const unsigned char* last) noexcept;

/** True when all the bytes are strict UTF-8 (NUL bytes allowed). Linear, no allocation. */
bool isStrictUtf8 (const unsigned char* first, const unsigned char* last) noexcept;
bool isStrictUtf8 (const std::string& bytes) noexcept;

/** The bytes as a juce::String when they are strict UTF-8 without a NUL; otherwise false, and
    text is left empty. */
bool toString (const std::string& bytes, juce::String& text);

/** The bytes as text that can be shown: strict UTF-8 is kept, and every byte that is no part
    of a strict sequence (a name in some other encoding, on a system whose file names are plain
    bytes), and every NUL, becomes U+FFFD, the replacement character. The result is strict
    UTF-8, as bytes or as a juce::String. */
std::string toDisplayText (const std::string& bytes);
juce::String toDisplayString (const std::string& bytes);

enum class FileRead
{
    read,     // the whole file, at most maxBytes, is in bytes
    notAFile, // missing, unreadable, a folder, a FIFO, a socket or a device: nothing read
    tooLong,  // a regular file longer than maxBytes: bytes is empty
    failed    // a read error part-way: bytes is empty
};

/** Reads a whole file of at most maxBytes bytes, as described above. On Windows the file is
    opened with sharing for reading, writing and deletion, and must be a disk file and no
    folder. */
FileRead readFile (const std::string& path, std::size_t maxBytes, std::string& bytes);

/** The reading part of readFile, shared by both platforms' forms: from a file already checked
    to be a regular file of sizeHint bytes (at most maxBytes), reads to its end, but never more
    than maxBytes + 1 bytes, so that a file that grew since its size was taken is still found
    too long. readSome reads up to count bytes into buffer and returns how many (0 at the end
    of the file, a negative number on an error). bytes holds the file only when the result is
    FileRead::read, and is empty otherwise. */
FileRead
readCheckedFile (std::size_t sizeHint,
                 std::size_t maxBytes,
                 std::string& bytes,
                 const std::function<long long (char* buffer, std::size_t count)>& readSome);
} // namespace UntrustedBytes
