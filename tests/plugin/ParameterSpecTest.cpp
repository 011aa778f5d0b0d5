/*
 * Checks the parameter record, the conversions between values and display texts, and the
 * logarithmic frequency mapping, mostly with tables of input and expected result. Round trips feed
 * the output of one direction into the other, with a tolerance where the text or the float
 * arithmetic loses digits. The locale tests run each body under two ways of setting a German
 * locale; that state belongs to the whole process, so the fixture sets it before the body and
 * restores it afterwards.
 */
#include "GermanLocale.h"
#include "ParameterSpec.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{
struct TextCase
{
    float value;
    const char* text;
};

struct ParseCase
{
    const char* text;
    float value;
};

//==============================================================================
TEST (ParameterSpec, DefaultRecordIsAWholeStepSwitchWithoutTextFunctions)
{
    const ParameterSpec spec;

    EXPECT_TRUE (spec.paramID.isEmpty());
    EXPECT_TRUE (spec.name.isEmpty());
    EXPECT_TRUE (spec.label.isEmpty());
    EXPECT_EQ (spec.range.start, 0.0f);
    EXPECT_EQ (spec.range.end, 1.0f);
    // Over 0 to 1 a step of 1 leaves just two positions, the ends.
    EXPECT_EQ (spec.range.interval, 1.0f);
    EXPECT_EQ (spec.range.skew, 1.0f);
    EXPECT_FALSE (spec.range.symmetricSkew);
    EXPECT_EQ (spec.defaultValue, 0.0f);
    EXPECT_FALSE (spec.valueToText);
    EXPECT_FALSE (spec.textToValue);
}

TEST (ParameterSpec, CopiesKeepEveryField)
{
    ParameterSpec spec;
    // Each value set here differs from the default record, so a field lost in copying shows up
    // below.
    spec.paramID = "freqLoId";
    spec.name = "Low frequency";
    spec.label = "hz";
    spec.range =
        juce::NormalisableRange<float> (20.0f, 20000.0f, logConvertFrom0To1, logConvertTo0To1);
    spec.defaultValue = 80.0f;
    spec.valueToText = frequencyToText;
    spec.textToValue = textToFrequency;

    const ParameterSpec copied (spec);
    ParameterSpec assigned;
    // The target already holds the defaults, so assignment has to replace them, for example the
    // interval of 1 by 0.
    assigned = spec;

    // The cast gives both pointers the same type; the braced list could not be deduced from a
    // const and a non-const pointer.
    for (const ParameterSpec* copy : {&copied, static_cast<const ParameterSpec*> (&assigned)})
    {
        EXPECT_EQ (copy->paramID, "freqLoId");
        EXPECT_EQ (copy->name, "Low frequency");
        EXPECT_EQ (copy->label, "hz");
        EXPECT_EQ (copy->range.start, 20.0f);
        EXPECT_EQ (copy->range.end, 20000.0f);
        EXPECT_EQ (copy->range.interval, 0.0f);
        // 632.455532 is the square root of 20 * 20000, the middle on a logarithmic scale. A range
        // that lost its mapping functions would be linear and give about 0.03 here.
        EXPECT_NEAR (
            copy->range.convertTo0to1 (632.455532f), 0.5f, 1.0e-5f); // the mapping came along
        EXPECT_EQ (copy->defaultValue, 80.0f);
        // ASSERT rather than EXPECT: an empty function must not be called by the lines below.
        ASSERT_TRUE (copy->valueToText);
        ASSERT_TRUE (copy->textToValue);
        EXPECT_EQ (copy->valueToText (5000.0f), "5.0k");
        EXPECT_EQ (copy->textToValue ("1.5k"), 1500.0f);
    }
}

//==============================================================================
TEST (OnOffText, HalfAndAboveIsOn)
{
    const TextCase cases[] = {
        {0.0f, "off"}, {0.49f, "off"}, {0.5f, "on"}, {1.0f, "on"}, {-1.0f, "off"}};

    for (const auto& c : cases)
        EXPECT_EQ (onOffToText (c.value), c.text) << c.value;
}

TEST (OnOffText, OnlyExactlyOnReadsAsOne)
{
    // The match is exact, with no trimming and no change of case; even "1" reads as off.
    const ParseCase cases[] = {{"on", 1.0f},
                               {"off", 0.0f},
                               {"On", 0.0f},
                               {"ON", 0.0f},
                               {" on", 0.0f},
                               {"on ", 0.0f},
                               {"1", 0.0f},
                               {"", 0.0f},
                               {"nan", 0.0f}};

    for (const auto& c : cases)
        EXPECT_EQ (textToOnOff (c.text), c.value) << '"' << c.text << '"';
}

//==============================================================================
TEST (FrequencyText, WholeHertzBelowOneKilohertzThenKilohertz)
{
    // The unit follows the value before rounding: 999.6 is still below 1000, so it shows as "1000"
    // and not "1.0k". Likewise 19999 rounds to "20.0k", while only the top of the range itself has
    // the short form "20k". Halves go to the even neighbour, 80.5 to 80 and 81.5 to 82.
    const TextCase cases[] = {{20.0f, "20"},
                              {80.0f, "80"},
                              {999.0f, "999"},
                              {999.6f, "1000"},
                              {1000.0f, "1.0k"},
                              {1500.0f, "1.5k"},
                              {5000.0f, "5.0k"},
                              {19999.0f, "20.0k"},
                              {20000.0f, "20k"},
                              {632.46f, "632"},
                              {80.5f, "80"},
                              {81.5f, "82"}};

    for (const auto& c : cases)
        EXPECT_EQ (frequencyToText (c.value), c.text) << c.value;
}

TEST (FrequencyText, ParsesKilohertzHertzAndLimits)
{
    // Text without a usable number gives the lower limit, 20, and a finite number is limited to 20
    // to 20000. "0.01k" is 10 Hz and is raised to 20. "1e39" is too large for a float but fits a
    // double, so it counts as a number and ends at 20000; "1e400" fits neither.
    const ParseCase cases[] = {
        {"5k", 5000.0f},
        {"1.5kHz", 1500.0f},
        {"5K", 20.0f}, // capital K alone: read as 5,
                       // raised to 20
        {"80", 80.0f},
        {"80.5", 80.0f},
        {"81.5", 82.0f}, // halves to the even neighbour
        {"30000", 20000.0f},
        {"25k", 20000.0f},
        {"", 20.0f},
        {"abc", 20.0f},
        {"0.01k", 20.0f},
        {"  440", 440.0f},
        {"2K5k", 2000.0f}, // cut before the first k of
                           // either case
        {"-5k", 20.0f},
        {"-300", 20.0f},
        {"nan", 20.0f},
        {"NaNk", 20.0f},
        {"inf", 20.0f}, // no number
        {"-inf", 20.0f},
        {"infk", 20.0f},
        {"1e400", 20.0f}, // overflow is no number
        {"1e39", 20000.0f},
        {"1e38k", 20000.0f}, // huge but finite: limited
    };

    for (const auto& c : cases)
    {
        const auto value = textToFrequency (c.text);
        EXPECT_TRUE (std::isfinite (value)) << '"' << c.text << '"';
        EXPECT_EQ (value, c.value) << '"' << c.text << '"';
    }
}

TEST (FrequencyText, EveryWholeHertzSurvivesItsDisplayText)
{
    // Below 1 kHz the text is exact; above it one decimal of kilohertz (50 Hz either way).
    for (int hz = 20; hz <= 20000; ++hz)
    {
        const auto value = (float)hz;
        const auto back = textToFrequency (frequencyToText (value));

        // 12345 shows as "12.3k" and comes back as 12300, 45 Hz off; 20000 has a text of its own
        // and must come back exactly. ASSERT stops at the first bad value instead of reporting up
        // to 19981 of them.
        if (hz < 1000)
            ASSERT_EQ (back, value) << hz;
        else
            ASSERT_LE (std::abs (back - value), hz < 20000 ? 50.0f : 0.0f) << hz;
    }
}

#if ! defined(_WIN32)
// The texts must not follow the process locale: a German locale writes "1,5k" with printf and
// "42,50" through a C++ stream, which read back as 1000 and 42. Hosts set either the C locale
// (setlocale) or the C++ global one (std::locale::global); each case sets one and leaves the
// other classic. The locale is generated for the test with localedef into a temporary folder,
// so it need not be installed.
enum class LocaleKind
{
    c,  // setlocale only
    cpp // std::locale::global only
};

class TextLocale : public ::testing::TestWithParam<LocaleKind>
{
protected:
    void SetUp() override
    {
        // This has to come first: it sets LOCPATH, where the C library looks when the next call
        // loads the locale.
        GermanLocale::makeAvailable();
        const auto set = GetParam() == LocaleKind::c ? GermanLocale::setCLocale()
                                                     : GermanLocale::setCppGlobalLocale (true);
        // A skip in SetUp keeps the test body from running, but TearDown still follows and undoes
        // whatever was set.
        if (! set)
            GTEST_SKIP() << GermanLocale::missing;
    }

    void TearDown() override { GermanLocale::restore(); }

    /** 1.5 as the locale under test writes it. */
    static std::string probe()
    {
        // snprintf follows the C locale, while a new string stream takes the C++ global locale at
        // its construction. Each kind is therefore probed through the route it changes.
        if (GetParam() == LocaleKind::c)
        {
            char text[16];
            std::snprintf (text, sizeof (text), "%.1f", 1.5);
            return text;
        }

        std::ostringstream stream;
        stream << std::fixed << std::setprecision (1) << 1.5;
        return stream.str();
    }
};

TEST_P (TextLocale, TextsAndParsingIgnoreADecimalComma)
{
    // Without this check the expectations below would also pass under a classic locale and prove
    // nothing.
    ASSERT_EQ (probe(), "1,5") << "the test locale should write a decimal comma";

    EXPECT_EQ (frequencyToText (1500.0f), "1.5k");
    EXPECT_EQ (frequencyToText (632.46f), "632");
    EXPECT_EQ (textToFrequency ("1.5k"), 1500.0f);
    // One decimal of kilohertz is kept: 12345 becomes "12.3k", hence 12300.
    EXPECT_EQ (textToFrequency (frequencyToText (12345.0f)), 12300.0f);
    EXPECT_EQ (defaultValueToText (42.5f), "42.50");
    EXPECT_EQ (defaultValueToText (-1.5f), "-1.50");
    EXPECT_EQ (defaultTextToValue ("42.5"), 42.5f);
    EXPECT_EQ (defaultTextToValue ("42,5"), 42.0f) << "a comma ends the number";
}

TEST_P (TextLocale, RegisteredParametersWriteAndReadClassicTexts)
{
    // Constructed after SetUp, so the parameters are also registered while the German locale is in
    // force.
    TemplateEffectAudioProcessor processor;
    auto* mix = processor.parameters.treeState.getParameter ("mixId");
    auto* high = processor.parameters.treeState.getParameter ("freqHiId");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (high, nullptr);

    // getText takes the normalised value, so 0.42 stands for 42; the second argument is the
    // maximum text length.
    EXPECT_EQ (mix->getText (0.42f, 100), "42.00");
    EXPECT_NEAR (mix->getValueForText ("42.4"), 0.42f, 1.0e-6f) << "42.4 snaps to 42";
    EXPECT_EQ (high->getText (high->getDefaultValue(), 100), "5.0k");
    // getValueForText returns a normalised value too, so it is mapped back to hertz before
    // comparing. The small tolerance covers rounding in the logarithm and its inverse.
    EXPECT_NEAR (high->convertFrom0to1 (high->getValueForText ("1.5k")), 1500.0f, 0.01f);
}

// The lambda supplies the last part of each test name, so a failure tells which way of setting the
// locale was active.
INSTANTIATE_TEST_SUITE_P (German,
                          TextLocale,
                          ::testing::Values (LocaleKind::c, LocaleKind::cpp),
                          [] (const ::testing::TestParamInfo<LocaleKind>& info)
                          { return info.param == LocaleKind::c ? "CLocale" : "CppGlobalLocale"; });
#endif

//==============================================================================
TEST (DefaultText, TwoDecimals)
{
    // 42.126 becoming "42.13" shows that the text is rounded, not cut off.
    const TextCase cases[] = {
        {75.0f, "75.00"}, {0.0f, "0.00"}, {100.0f, "100.00"}, {42.126f, "42.13"}, {-1.5f, "-1.50"}};

    for (const auto& c : cases)
        EXPECT_EQ (defaultValueToText (c.value), c.text) << c.value;
}

TEST (DefaultText, ParsesTheLeadingNumberAndRejectsNonFinite)
{
    // Text after the number is ignored, and text without a finite number gives 0. No parameter
    // range applies here, so -7 stays. "1e39" fits a double but not a float and is held at the
    // largest float, whereas "1e400" overflows the double as well and counts as no number.
    const ParseCase cases[] = {{"42", 42.0f},
                               {" 42.5 %", 42.5f},
                               {"-7", -7.0f},
                               {"abc", 0.0f},
                               {"", 0.0f},
                               {"nan", 0.0f},
                               {"inf", 0.0f},
                               {"-inf", 0.0f},
                               {"1e400", 0.0f},
                               {"1e39", std::numeric_limits<float>::max()},
                               {"-1e39", -std::numeric_limits<float>::max()}};

    for (const auto& c : cases)
        EXPECT_EQ (defaultTextToValue (c.text), c.value) << '"' << c.text << '"';
}

//==============================================================================
TEST (LogMapping, EndsAndMiddleOfTheFrequencyRange)
{
    const struct
    {
        float hz, proportion;
    } cases[] = {{20.0f, 0.0f}, {632.455532f, 0.5f}, {20000.0f, 1.0f}};

    for (const auto& c : cases)
    {
        // The proportion has an absolute tolerance, the frequency a relative one: at 20000 Hz it
        // allows 0.02 Hz.
        EXPECT_NEAR (logConvertTo0To1 (20.0f, 20000.0f, c.hz), c.proportion, 1.0e-6f) << c.hz;
        EXPECT_NEAR (logConvertFrom0To1 (20.0f, 20000.0f, c.proportion), c.hz, c.hz * 1.0e-6f)
            << c.proportion;
    }

    // The ends are exact, so the top of the range shows as "20k".
    EXPECT_EQ (logConvertFrom0To1 (20.0f, 20000.0f, 0.0f), 20.0f);
    EXPECT_EQ (logConvertFrom0To1 (20.0f, 20000.0f, 1.0f), 20000.0f);
}

TEST (LogMapping, DefaultsSurviveTheRoundTrip)
{
    // Both directions round, so the allowance is twice that of a single conversion: 0.01 Hz at
    // 5000.
    for (const auto hz : {80.0f, 5000.0f, 1000.0f})
        EXPECT_NEAR (logConvertFrom0To1 (20.0f, 20000.0f, logConvertTo0To1 (20.0f, 20000.0f, hz)),
                     hz,
                     hz * 2.0e-6f);
}

TEST (LogMapping, OutOfRangeInputStaysInRange)
{
    // Zero and negative values have no finite real logarithm, and 20000.5 lies just past the upper
    // end, so the limits are tried close by as well as far out.
    const float values[] = {0.0f,
                            -5.0f,
                            10.0f,
                            20000.5f,
                            1.0e30f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};

    for (const auto v : values)
    {
        const auto p = logConvertTo0To1 (20.0f, 20000.0f, v);
        // Comparisons with NaN are false, so a NaN result fails this check too.
        EXPECT_TRUE (p >= 0.0f && p <= 1.0f) << v << " gave " << p;
    }

    // Unlimited, 1.5 would give 20 * 1000^1.5, about 632456 Hz, and -0.5 about 0.63 Hz.
    const float proportions[] = {-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN()};

    for (const auto p : proportions)
    {
        const auto hz = logConvertFrom0To1 (20.0f, 20000.0f, p);
        EXPECT_TRUE (hz >= 20.0f && hz <= 20000.0f) << p << " gave " << hz;
    }
}
} // namespace
