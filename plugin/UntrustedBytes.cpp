#include "UntrustedBytes.h"

#include <algorithm>
#include <limits>

#if ! defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace UntrustedBytes
{
std::size_t sequenceLength (const unsigned char* first, const unsigned char* last) noexcept
{
    const auto lead = first[0];

    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte

    if (lead >= 0xc2 && lead <= 0xdf)
    {
        length = 2;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // overlong below U+0800
        high = lead == 0xed ? 0x9f : 0xbf; // surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;  // overlong below U+10000
        high = lead == 0xf4 ? 0x8f : 0xbf; // above U+10FFFF
    }
    else
    {
        return 0; // a continuation byte, an overlong two-byte lead (C0, C1), or F5..FF
    }

    if (static_cast<std::size_t> (last - first) < length || first[1] < low || first[1] > high)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if ((first[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

bool isStrictUtf8 (const unsigned char* first, const unsigned char* last) noexcept
{
    while (first < last)
    {
        const auto length = sequenceLength (first, last);

        if (length == 0)
            return false;

        first += length;
    }

    return true;
}

bool isStrictUtf8 (const std::string& bytes) noexcept
{
    const auto* first = reinterpret_cast<const unsigned char*> (bytes.data());
    return isStrictUtf8 (first, first + bytes.size());
}

bool toString (const std::string& bytes, juce::String& text)
{
    text = {};

    if (bytes.find ('\0') != std::string::npos || ! isStrictUtf8 (bytes)
        || bytes.size() > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return false;

    if (! bytes.empty())
        text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    return true;
}

std::string toDisplayText (const std::string& bytes)
{
    std::string text;
    text.reserve (bytes.size());

    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto* const last = p + bytes.size();

    while (p != last)
    {
        if (const auto length = sequenceLength (p, last); length > 0 && *p != 0)
        {
            text.append (reinterpret_cast<const char*> (p), length);
            p += length;
        }
        else
        {
            text += "\xef\xbf\xbd";
            ++p;
        }
    }

    return text;
}

juce::String toDisplayString (const std::string& bytes)
{
    juce::String text;
    toString (toDisplayText (bytes), text); // always strict UTF-8 without a NUL
    return text;
}

FileRead
readCheckedFile (std::size_t sizeHint,
                 std::size_t maxBytes,
                 std::string& bytes,
                 const std::function<long long (char* buffer, std::size_t count)>& readSome)
{
    // One byte more than the bound is asked for: a file that grew since its size was taken is
    // still seen to be too long.
    const auto wanted =
        maxBytes < std::numeric_limits<std::size_t>::max() ? maxBytes + 1 : maxBytes;
    bytes.resize (std::min (wanted, std::min (sizeHint, maxBytes) + 1));
    std::size_t filled = 0;
    auto result = FileRead::read;

    for (;;)
    {
        if (filled == bytes.size())
        {
            if (bytes.size() >= wanted)
                break;

            bytes.resize (std::min (wanted, bytes.size() * 2 + 64));
        }

        const auto got = readSome (&bytes[filled], bytes.size() - filled);

        if (got < 0)
        {
            result = FileRead::failed;
            break;
        }

        if (got == 0)
            break;

        filled += static_cast<std::size_t> (got);
    }

    if (result == FileRead::read && filled > maxBytes)
        result = FileRead::tooLong;

    bytes.resize (result == FileRead::read ? filled : 0);
    return result;
}

#if ! defined(_WIN32)
// The Windows form lives in the Windows platform layer, beside its other Win32 file calls.
FileRead readFile (const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();

    if (path.empty() || path.find ('\0') != std::string::npos)
        return FileRead::notAFile;

    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; it has no
    // effect on reading a regular file. O_NOCTTY: a terminal never becomes ours.
    int fd = -1;

    do
        fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return FileRead::notAFile;

    struct stat info
    {
    };

    auto result = FileRead::read;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        result = FileRead::notAFile;
    else if (info.st_size < 0 || static_cast<unsigned long long> (info.st_size) > maxBytes)
        result = FileRead::tooLong;

    // A regular file reads the same either way; blocking reads are the ordinary ones.
    if (result == FileRead::read)
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

    if (result == FileRead::read)
        result = readCheckedFile (static_cast<std::size_t> (info.st_size),
                                  maxBytes,
                                  bytes,
                                  [fd] (char* buffer, std::size_t count) -> long long
                                  {
                                      for (;;)
                                      {
                                          const auto got = ::read (fd, buffer, count);

                                          if (got >= 0 || errno != EINTR)
                                              return got;
                                      }
                                  });

    ::close (fd);
    return result;
}
#endif
} // namespace UntrustedBytes
