/*
 * Builds the argument list as UTF-8 strings by one of two routes. On Windows the wide command line
 * is split and converted piece by piece; if any step fails, or the list is empty, the other route
 * copies argv unchanged.
 */
#include "CommandLine.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>
#endif

namespace CommandLine
{
namespace
{
std::vector<std::string> fromArgv (int argc, char* argv[])
{
    std::vector<std::string> arguments;

    for (int i = 0; i < argc; ++i)
        arguments.emplace_back (argv[i]);

    return arguments;
}

#if defined(_WIN32)
bool toUtf8 (const wchar_t* wide, std::string& result)
{
    // Length -1 makes the size count the terminating zero: "é" gives 3 here and 2 bytes in the
    // result.
    const int size = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);

    if (size <= 0)
        return false;

    std::string text (static_cast<size_t> (size), '\0');

    if (WideCharToMultiByte (CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr) != size)
        return false;

    text.resize (static_cast<size_t> (size - 1)); // without the terminating zero
    result = std::move (text);
    return true;
}
#endif
} // namespace

std::vector<std::string> utf8Arguments (int argc, char* argv[])
{
#if defined(_WIN32)
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW (GetCommandLineW(), &count);

    if (wide != nullptr)
    {
        std::vector<std::string> arguments;
        bool ok = true;

        for (int i = 0; i < count && ok; ++i)
        {
            arguments.emplace_back();
            ok = toUtf8 (wide[i], arguments.back());
        }

        // The array and its strings are one allocation, so it is freed once, after the last
        // conversion.
        LocalFree (wide);

        if (ok && count > 0)
            return arguments;
    }
#endif

    return fromArgv (argc, argv);
}
} // namespace CommandLine
