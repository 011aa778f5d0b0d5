#pragma once

// The program's arguments as UTF-8 text. Kept apart from JUCE's headers: the Windows names
// clash with JUCE's.

#include <string>
#include <vector>

namespace CommandLine
{
/** Every argument, the program's own name first, as UTF-8. On Windows the C runtime hands a
    console program its arguments in the 8-bit code page, which cannot hold every character of
    a file name: there they are read from the wide command line instead (argc and argv are used
    only when that fails). Elsewhere the arguments are taken as they are, already UTF-8. */
std::vector<std::string> utf8Arguments (int argc, char* argv[]);
} // namespace CommandLine
