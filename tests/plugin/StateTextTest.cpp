/*
 * Checks two functions of StateText: isReadable, which accepts or refuses a state text, and
 * numberToText, which writes a double as text. Texts and wanted verdicts come from one table,
 * textCases, that feeds a single parameterised test, so a new rule for the scan needs a row and no
 * new test. Rows about sizes are built by small helpers from StateText::Limits and so follow a
 * changed limit. The number tests take the framework's juce::var conversion as the reference for
 * finite values, and fixed words for the others.
 */
#include "StateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <string>

namespace
{
// A count of zero or less gives an empty string.
std::string repeat (const std::string& piece, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += piece;

    return result;
}

// nested (2) opens the element a twice and then closes it twice, which makes two levels. A root
// around the result adds one more level.
std::string nested (int depth)
{
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

/** An element with `count` attributes a0, a1, ..., then the given text. */
std::string withAttributes (int count, const std::string& after = {})
{
    // The tag of EXTRA stays open here so that attributes can be appended to it. The root carries
    // none, so the count applies to a single element.
    std::string tag = "<Wyvern_1><EXTRA";

    // Numbered names keep the attributes distinct; equal ones would be refused as repeated names
    // before the limit could decide the case.
    for (int i = 0; i < count; ++i)
        tag += " a" + std::to_string (i) + "=\"\"";

    // The extra text lands inside the tag, before its end, so it has to begin with a space.
    // Passing a further a0 repeats the first name.
    return tag + after + "/></Wyvern_1>";
}

// One row of the table: a text and the verdict the scan must give for it.
struct TextCase
{
    // Becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores and must be unique within the table.
    const char* name;
    // Built mostly from literals, so a zero byte inside a literal would end the text there.
    std::string text;
    bool readable;
};

// GoogleTest finds this overload through the type's namespace. Without it a failure would dump the
// bytes of the struct; the name alone also keeps the very long texts out of the log.
void PrintTo (const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class StateTextScan : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (StateTextScan, AcceptsOnlyTheFormWithinItsLimits)
{
    const auto& c = GetParam();
    // The length travels beside the pointer, so the Empty row passes a size of 0.
    EXPECT_EQ (StateText::isReadable (c.text.data(), c.text.size()), c.readable);
}

// The second value is what the default of 5000 Hz becomes as a float after its trip through the
// parameter's range: five float steps of 0.00048828125 below 5000.
const std::string own = "<Wyvern_1><PARAM id=\"powerId\" value=\"1.0\"/>"
                        "<PARAM id=\"freqHiId\" value=\"4999.99755859375\"/></Wyvern_1>";

// Refused rows mostly change one thing in an otherwise readable text, so that a failing name
// points at one rule. In the non-ASCII row the letter e is written as an escape, because a plain e
// after a hexadecimal escape would be read as one more digit of it.
std::vector<TextCase> textCases()
{
    using L = StateText::Limits;

    // The limit rows sit next to the boundary. The root counts as a level: nested (maxDepth - 1)
    // inside it makes maxDepth levels and is accepted, nested (maxDepth) makes one more and is
    // refused. It counts as an element too, so maxElements children are already one too many.
    // Character references end at U+10FFFF, which makes 0x110000 the first value beyond.
    return {
        {"OwnForm", own, true},
        {"FrameworkForm",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Wyvern_1>\n  <PARAM id=\"mixId\" "
         "value=\"42.0\"/>\n</Wyvern_1>\n",
         true},
        {"CommentsAndCharacterData",
         "<!-- saved --><Wyvern_1><!-- a <b> --><![CDATA[<x>&]]><PARAM id='mixId' value='1'/>"
         "</Wyvern_1>",
         true},
        {"PredefinedAndCharacterReferences",
         "<Wyvern_1 a=\"&amp;&QUOT;&apos;&lt;&gt;&#65;&#x1F600;\">&#10;</Wyvern_1>",
         true},
        {"NonAsciiTextInValues",
         "<Wyvern_1 note=\"Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x8e\xb5\"/>",
         true},
        {"AnythingAfterTheRootIsIgnored", own + "<<<&&<!DOCTYPE", true},
        {"DepthAtTheLimit", "<Wyvern_1>" + nested (L::maxDepth - 1) + "</Wyvern_1>", true},
        {"DepthBeyondTheLimit", "<Wyvern_1>" + nested (L::maxDepth) + "</Wyvern_1>", false},
        {"AttributesAtTheLimit", withAttributes (L::maxAttributesPerElement), true},
        {"AttributesBeyondTheLimit", withAttributes (L::maxAttributesPerElement + 1), false},
        {"ElementsBeyondTheLimit",
         "<Wyvern_1>" + repeat ("<a/>", L::maxElements) + "</Wyvern_1>",
         false},
        {"ReferencesBeyondTheLimit",
         "<Wyvern_1>" + repeat ("&amp;", L::maxReferences + 1) + "</Wyvern_1>",
         false},
        {"ReferencesInALongValue",
         "<Wyvern_1 a=\"" + repeat ("&amp;", 4096) + std::string (4096, 'x') + "\"/>",
         false},
        {"DocumentTypeDeclaration", "<!DOCTYPE Wyvern_1 [<!ENTITY e \"x\">]><Wyvern_1/>", false},
        {"DeclarationInside", "<Wyvern_1><!ENTITY e \"x\"></Wyvern_1>", false},
        {"NamedEntity", "<Wyvern_1 a=\"&e;\"/>", false},
        {"ReferenceToCharacterZero", "<Wyvern_1 a=\"&#0;\"/>", false},
        {"ReferenceToASurrogate", "<Wyvern_1 a=\"&#xD800;\"/>", false},
        {"ReferenceBeyondUnicode", "<Wyvern_1 a=\"&#x110000;\"/>", false},
        {"ReferenceWithoutEnd", "<Wyvern_1 a=\"&#12\"/>", false},
        {"ProcessingInstructionInside", "<Wyvern_1>x<?pi?></Wyvern_1>", false},
        {"ProcessingInstructionAfterTheProlog", "<!-- c --><?pi?><Wyvern_1/>", false},
        {"RawLessThanInAValue", "<Wyvern_1 a=\"<\"/>", false},
        {"NonAsciiName", "<Wyvern_1><\xc3\x84/></Wyvern_1>", false},
        {"NameStartingWithADigit", "<Wyvern_1><1a/></Wyvern_1>", false},
        {"SpaceBeforeTheName", "<Wyvern_1>< a/></Wyvern_1>", false},
        {"AttributeWithoutQuotes", "<Wyvern_1 a=1/>", false},
        {"UnclosedRoot", "<Wyvern_1><PARAM id=\"mixId\"/>", false},
        {"UnclosedComment", "<Wyvern_1><!-- </Wyvern_1>", false},
        {"NoElement", "this is not XML", false},
        {"Empty", "", false},
        {"OverlongUtf8", "<Wyvern_1><A\xc1\xb2/></Wyvern_1>", false},
        {"OverlongThreeByteUtf8", "<Wyvern_1 a=\"\xe0\x81\xbf\"/>", false},
        {"SurrogateInUtf8", "<Wyvern_1 a=\"\xed\xa0\x80\"/>", false},
        {"Utf8BeyondUnicode", "<Wyvern_1 a=\"\xf4\x90\x80\x80\"/>", false},
        {"TruncatedUtf8", "<Wyvern_1 a=\"\xe2\x82\"/>", false},
        {"StrayContinuationByte", "<Wyvern_1 a=\"\x80\"/>", false},
        // Names the framework's tree reads as binary data of the size the value gives.
        {"BinaryNameSizeMinusOne", "<Wyvern_1 base64:x=\"-1.\"/>", false},
        {"BinaryNameLargestInt", "<Wyvern_1 base64:x=\"2147483647.\"/>", false},
        {"BinaryNameInAChild",
         "<Wyvern_1><PARAM id=\"mixId\" base64:value=\"100000000.\"/></Wyvern_1>",
         false},
        {"BinaryNameAfterOtherAttributes", "<Wyvern_1 a=\"1\" b=\"2\" base64:=\"AAAA\"/>", false},
        {"BinaryNameWithoutADot", "<Wyvern_1 base64:x=\"AAAA\"/>", false},
        // The framework compares the prefix with case: these stay text.
        {"BinaryPrefixInOtherCase", "<Wyvern_1 Base64:x=\"-1.\" BASE64:y=\"-1.\"/>", true},
        {"BinaryPrefixInsideAName", "<Wyvern_1 xbase64:x=\"-1.\" base64=\"-1.\"/>", true},
        // A name given twice in one element.
        {"RepeatedValue",
         "<Wyvern_1><PARAM id=\"mixId\" value=\"10.0\" value=\"90.0\"/></Wyvern_1>",
         false},
        {"RepeatedValueNotANumber",
         "<Wyvern_1><PARAM id=\"mixId\" value=\"75.0\" value=\"nan\"/></Wyvern_1>",
         false},
        {"RepeatedNameOnTheRoot", "<Wyvern_1 a=\"1\" b=\"2\" a=\"1\"/>", false},
        {"RepeatedNameInOtherQuotes", "<Wyvern_1 a=\"1\"a='1'/>", false},
        {"RepeatedNameAsTheLastAttributeAllowed",
         withAttributes (L::maxAttributesPerElement - 1, " a0=\"\""),
         false},
        // Names are exact: case, length and position in the document tell them apart.
        {"NamesDifferingInCaseOrLength",
         "<Wyvern_1 value=\"1\" VALUE=\"2\" values=\"3\" valu=\"4\"/>",
         true},
        {"SameNameInSeveralElements",
         "<Wyvern_1 id=\"r\"><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"2\"/></Wyvern_1>",
         true},
    };
}

// The lambda names the tests after their rows; by default they would carry an index that shifts
// when a row is inserted.
INSTANTIATE_TEST_SUITE_P (Texts,
                          StateTextScan,
                          ::testing::ValuesIn (textCases()),
                          [] (const ::testing::TestParamInfo<TextCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
TEST (StateTextNumbers, MatchTheFrameworksTextInTheClassicLocale)
{
    // The process runs in the classic locale here, where the framework's own text is right.
    std::vector<double> values = {0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  75.0,
                                  100.0,
                                  20.0,
                                  20000.0,
                                  1.0e-5,
                                  1.01e-5,
                                  9.99e-6,
                                  1.0e6,
                                  999999.5,
                                  1.0e7,
                                  -3.7e-27,
                                  1.0e40,
                                  0.76378,
                                  10691.01,
                                  364.0};

    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // Adds three values per turn, 60000 in all, to the 19 chosen by hand.
    for (int i = 0; i < 20000; ++i)
    {
        const auto x = unit (random);
        // The product is rounded to float before it is widened, as with values held by parameters,
        // so the double often needs many digits.
        values.push_back ((double)(x * 100.0f));                    // a linear parameter
        // Spreads x over 20 to 20000 logarithmically: x = 0.5 gives about 632.46.
        values.push_back ((double)(20.0f * std::pow (1000.0f, x))); // a frequency
        // The exponent runs from -15 (i = 0) to 14 (i = 29) and then starts again, so very small
        // and very large magnitudes are covered.
        values.push_back ((double)(x * std::pow (10.0f, (float)(i % 30 - 15))));
    }

    // ASSERT ends the test at the first mismatch instead of logging thousands of them.
    for (const auto value : values)
        ASSERT_EQ (StateText::numberToText (value), juce::var (value).toString()) << value;
}

// The sign of a NaN must not show in the text, while that of an infinity must.
TEST (StateTextNumbers, NonFiniteValuesAreWrittenAsWordsThatNoReaderTakesForANumber)
{
    // The framework's own conversion casts these to int; nothing the processor saves holds
    // one, but the function takes any double.
    const std::pair<double, const char*> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };

    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ (StateText::numberToText (value), text) << value;
        // Reading the word back has to give a non-finite number too. If it read as 0, a restore
        // could not tell it from a real value.
        EXPECT_FALSE (std::isfinite (juce::String (text).getDoubleValue())) << text;
    }

    // The largest finite values and those beyond an int's range keep the framework's text.
    for (const auto value : {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             2147483648.0,
                             -2147483649.0,
                             1.0e19})
        EXPECT_EQ (StateText::numberToText (value), juce::var (value).toString()) << value;
}
} // namespace
