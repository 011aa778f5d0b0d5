#pragma once

// A German locale (decimal comma) for tests of locale-independent texts, generated with
// localedef into a temporary folder so that it need not be installed. POSIX only.

#if ! defined(_WIN32)

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>

namespace GermanLocale
{
inline constexpr const char* name = "de_DE.UTF-8";
inline constexpr const char* missing =
    "no German locale could be made (localedef and the locales package are needed)";

/** Points LOCPATH at a folder holding de_DE.UTF-8, generating it once. Tests run as parallel
    processes: each generates into a folder of its own and renames it into place, so no process
    ever sees a half-written locale. */
inline void makeAvailable()
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvanta-locales");
    folder.createDirectory();
    const auto localeFolder = folder.getChildFile (name);

    if (! localeFolder.isDirectory())
    {
        const auto scratch = folder.getNonexistentChildFile ("making-", "");
        const auto command =
            "localedef -i de_DE -f UTF-8 \"" + scratch.getFullPathName() + "\" >/dev/null 2>&1";

        // A folder another process put in place first stays; the scratch copy goes.
        if (std::system (command.toRawUTF8()) == 0)
            scratch.moveFileTo (localeFolder);
        scratch.deleteRecursively();
    }

    setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
}

/** Sets the C locale (setlocale) to German; false when it cannot be had. */
inline bool setCLocale()
{
    return std::setlocale (LC_ALL, name) != nullptr;
}

/** Sets the C++ global locale to German; false when it cannot be had. std::locale::global sets
    the C locale too: restoreC puts that one back to "C". */
inline bool setCppGlobalLocale (bool restoreC)
{
    try
    {
        std::locale::global (std::locale (name));
    }
    catch (const std::runtime_error&)
    {
        return false;
    }

    if (restoreC)
        std::setlocale (LC_ALL, "C");

    return true;
}

/** Both locales back to the classic one. */
inline void restore()
{
    std::locale::global (std::locale::classic());
    std::setlocale (LC_ALL, "C");
    unsetenv ("LOCPATH");
}
} // namespace GermanLocale

#endif
