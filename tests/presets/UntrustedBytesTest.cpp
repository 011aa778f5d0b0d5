// The strict UTF-8 check and the conversions every reader of outside bytes goes through, and
// the bounded read of a file that another local user may have put in place.

#include "PresetTestSupport.h"
#include "StateText.h"
#include "UntrustedBytes.h"

#include <chrono>

#if ! defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace PresetTestSupport;
namespace fs = std::filesystem;

namespace
{
// Runs one table of byte sequences through the strict check, the conversion to text, the display
// conversions and the state reader, and requires their answers to fit together, so a change to one
// that the others do not follow fails here. The second half tries the bounded read on real file
// system objects and compares both the result code and what is left in the output string. The
// cases that need symbolic links, FIFOs, devices or sparse files are compiled on non-Windows
// systems only.
struct Utf8Case
{
    // Also becomes the last part of the generated test's name, so it must be unique in the table
    // and hold only letters, digits and underscores.
    const char* name;
    // A std::string rather than a char pointer, so that a case can carry a NUL; such a case must
    // give its length, as "Nul" does with 3.
    std::string bytes;
    // Whether the bytes are well-formed UTF-8. A NUL counts as well-formed here, although the
    // conversion to text refuses it.
    bool strict;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Utf8Case; failures then show the case's name instead of its raw bytes.
void PrintTo (const Utf8Case& utf8Case, std::ostream* out)
{
    *out << utf8Case.name;
}

class StrictUtf8Test : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P (StrictUtf8Test, TheCheckTheConversionsAndTheStateReaderAgree)
{
    const auto& utf8Case = GetParam();
    const auto& bytes = utf8Case.bytes;
    const bool hasNul = bytes.find ('\0') != std::string::npos;

    EXPECT_EQ (UntrustedBytes::isStrictUtf8 (bytes), utf8Case.strict);

    // Refused unless strict and free of NULs; accepted text keeps its bytes exactly.
    juce::String text ("left over");
    // The text starts out non-empty, so the check below also proves that a refusal clears it.
    const bool converted = UntrustedBytes::toString (bytes, text);
    EXPECT_EQ (converted, utf8Case.strict && ! hasNul);
    EXPECT_EQ (text.toStdString(), converted ? bytes : std::string());

    // Display text is always strict, and is the bytes themselves when they were text.
    const auto shown = UntrustedBytes::toDisplayText (bytes);
    EXPECT_TRUE (UntrustedBytes::isStrictUtf8 (shown));
    EXPECT_EQ (shown.find ('\0'), std::string::npos);
    if (converted)
    {
        EXPECT_EQ (shown, bytes);
    }
    else
    {
        // Reached for strict bytes with a NUL too: "a\0b" passes the strict check but is not
        // converted, so its display text must hold U+FFFD and no NUL.
        EXPECT_NE (shown.find ("\xef\xbf\xbd"), std::string::npos);
    }
    EXPECT_EQ (UntrustedBytes::toDisplayString (bytes).toStdString(), shown);

    // The state reader takes an attribute's value only when it is strict UTF-8.
    if (! hasNul)
    {
        // The bytes go into the attribute unescaped, so a new case must not contain a double
        // quote, "<" or "&", which would upset the XML itself.
        const auto xml = "<PARAMS v=\"" + bytes + "\"/>";
        EXPECT_EQ (StateText::isReadable (xml.data(), xml.size()), utf8Case.strict);
    }
}

// Several cases sit right at a limit: F4 8F BF BF is U+10FFFF and accepted, F4 90 80 80 is one
// beyond it and refused; E0 9F BF would decode to U+07FF, which fits in two bytes, so it is
// overlong. "OverlongNul" is split into two literals because "B" would otherwise be read as
// another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P (
    Sequences,
    StrictUtf8Test,
    ::testing::Values (Utf8Case{"Empty", "", true},
                       Utf8Case{"Ascii", "mixId", true},
                       Utf8Case{"TwoBytes", "Gr\xC3\xBC\xC3\x9F", true},
                       Utf8Case{"ThreeBytes", "\xE2\x82\xAC", true},
                       Utf8Case{"FourBytes", "\xF0\x9F\x8E\xB5", true},
                       Utf8Case{"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
                       Utf8Case{"Nul", std::string ("a\0b", 3), true},
                       Utf8Case{"OverlongNul",
                                "A\xC0\x80"
                                "B",
                                false},
                       Utf8Case{"OverlongTwoBytes", "\xC1\xBF", false},
                       Utf8Case{"OverlongThreeBytes", "\xE0\x9F\xBF", false},
                       Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
                       Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                       Utf8Case{"BeyondLastCodePoint", "\xF4\x90\x80\x80", false},
                       Utf8Case{"LeadF5", "\xF5\x80\x80\x80", false},
                       Utf8Case{"StrayContinuation", "a\x80", false},
                       Utf8Case{"CutShortTwo", "a\xC3", false},
                       Utf8Case{"CutShortFour", "\xF0\x9F\x8E", false},
                       Utf8Case{"BadContinuation", "\xE2\x28\xA1", false},
                       Utf8Case{"Latin1Name", "Caf\xE9", false}),
    [] (const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

//==============================================================================
// The bounded read

using UntrustedBytes::FileRead;

class UntrustedFileTest : public PresetFixture
{
protected:
    FileRead read (const juce::File& file, std::size_t maxBytes, std::string& bytes)
    {
        return UntrustedBytes::readFile (pathOf (file), maxBytes, bytes);
    }
};

TEST_F (UntrustedFileTest, ReadsARegularFileUpToTheBoundAndRefusesAnythingElse)
{
    // 19 bytes, so the bounds below are 19, which still reads the file, and 18, which does not.
    // The CR LF pairs would show any newline translation.
    const std::string small = "Orvanta Dravel\r\n0\r\n";
    const auto file = folder.getChildFile ("small");
    writeBytes (file, small);
    const auto empty = folder.getChildFile ("empty");
    writeBytes (empty, "");
    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());

    struct Case
    {
        const char* name;
        juce::File file;
        std::size_t maxBytes;
        FileRead result;
        std::string bytes;
    };

    std::vector<Case> cases{
        {"whole file", file, 1000, FileRead::read, small},
        {"exactly the bound", file, small.size(), FileRead::read, small},
        {"one byte beyond", file, small.size() - 1, FileRead::tooLong, ""},
        {"empty file", empty, 10, FileRead::read, ""},
        {"a folder", sub, 1000, FileRead::notAFile, ""},
        {"missing", folder.getChildFile ("missing"), 1000, FileRead::notAFile, ""},
    };

#if ! defined(_WIN32)
    // The target is relative and resolves against the link's own folder, not the working
    // directory.
    fs::create_symlink ("small", fsPathOf (folder.getChildFile ("link")));
    ASSERT_EQ (::mkfifo (pathOf (folder.getChildFile ("fifo")).c_str(), 0644), 0);
    fs::create_symlink ("fifo", fsPathOf (folder.getChildFile ("link-to-fifo")));

    cases.push_back (
        {"a link to the file", folder.getChildFile ("link"), 1000, FileRead::read, small});
    // A FIFO without a writer: an open by name that blocks would hang this test.
    cases.push_back ({"a FIFO", folder.getChildFile ("fifo"), 1000, FileRead::notAFile, ""});
    cases.push_back (
        {"a link to a FIFO", folder.getChildFile ("link-to-fifo"), 1000, FileRead::notAFile, ""});
    // Reading this device never reaches an end of file, so it has to be refused for its type.
    cases.push_back ({"a device", juce::File ("/dev/zero"), 1000, FileRead::notAFile, ""});
#endif

    for (const auto& c : cases)
    {
        // Filled beforehand so that each refusal must empty the string, not merely leave it
        // untouched.
        std::string bytes = "left over";
        EXPECT_EQ (read (c.file, c.maxBytes, bytes), c.result) << c.name;
        EXPECT_EQ (bytes, c.bytes) << c.name;
    }
}

#if ! defined(_WIN32)
TEST_F (UntrustedFileTest, AHugeSparseFileIsRefusedWithoutReadingIt)
{
    // A gigabyte of zeros that takes no room on the disk; it is refused by its size.
    const auto file = folder.getChildFile ("sparse");
    const int fd = ::open (pathOf (file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0);
    // Extending an empty file this way leaves a hole of 2^30 bytes that reads as zeros.
    ASSERT_EQ (::ftruncate (fd, off_t (1) << 30), 0);
    ::close (fd);

    std::string bytes;
    // Expecting tooLong relies on the preset limit staying below 2^30 bytes.
    EXPECT_EQ (read (file, PresetManagerTestAccess::maxPresetFileBytes, bytes), FileRead::tooLong);
    EXPECT_TRUE (bytes.empty());
}
#endif
} // namespace
