#include "ParameterSpec.h"

#include <charconv>
#include <cmath>
#include <limits>

ParameterSpec::ParameterSpec() : range (0.0f, 1.0f, 1.0f) {}

//==============================================================================
namespace
{
// printf-style "%.<decimals>f" of a double in the "C" locale. std::to_chars rounds the exact
// binary value as printf does, but never uses the process locale's decimal comma.
juce::String formatFixed (double value, int decimals, const char* suffix)
{
    char buffer[64];
    const auto result = std::to_chars (
        buffer, buffer + sizeof (buffer) - 1, value, std::chars_format::fixed, decimals);

    if (result.ec != std::errc())
        return {};

    *result.ptr = '\0';
    return juce::String (buffer) + suffix;
}
} // namespace

double parseFiniteNumber (const juce::String& text)
{
    // The framework's parser already reads in the "C" locale, but accepts "nan" and "inf"
    // and turns overflowing exponents into infinity.
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

float narrowToFloat (double value)
{
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());

    if (std::isnan (value))
        return 0.0f;

    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

//==============================================================================
juce::String onOffToText (float value)
{
    return value < 0.5f ? "off" : "on";
}

float textToOnOff (const juce::String& text)
{
    return text == "on" ? 1.0f : 0.0f;
}

juce::String frequencyToText (float valueHz)
{
    if (valueHz < 1000.0f)
        return formatFixed (static_cast<double> (valueHz), 0, "");

    const auto kiloHertz = static_cast<double> (valueHz) * 0.001;

    if (valueHz < 20000.0f)
        return formatFixed (kiloHertz, 1, "k");

    return formatFixed (kiloHertz, 0, "k");
}

float textToFrequency (const juce::String& text)
{
    float result = 0.0f;

    if (text.containsChar ('k'))
    {
        // Cut before the first k of either case: "5K1k" reads as 5.
        const auto number = text.upToFirstOccurrenceOf ("k", false, true);
        const auto value = narrowToFloat (parseFiniteNumber (number));
        result = narrowToFloat (static_cast<double> (value) * 1000.0);
    }
    else
    {
        result = narrowToFloat (parseFiniteNumber (text));
    }

    if (result > 20000.0f)
        return 20000.0f;

    if (result < 20.0f)
        return 20.0f;

    return static_cast<float> (juce::roundToInt (result));
}

juce::String defaultValueToText (float value)
{
    // Not juce::String (value, 2): its stream takes the C++ global locale's decimal comma.
    return formatFixed (static_cast<double> (value), 2, "");
}

float defaultTextToValue (const juce::String& text)
{
    return narrowToFloat (parseFiniteNumber (text));
}

//==============================================================================
float logConvertFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    // The ends map exactly onto the range's ends: in single precision the formula gives
    // 19999.996 for 1, which would show as "20.0k" instead of "20k". (The framework limits the
    // proportion before the call; a NaN would pass its limit.)
    if (! (proportion > 0.0f))
        return rangeStart;

    if (proportion >= 1.0f)
        return rangeEnd;

    const float octaves = std::log2 (rangeEnd / rangeStart);
    const float exponent = proportion * octaves;
    return static_cast<float> (static_cast<double> (rangeStart)
                               * std::exp2 (static_cast<double> (exponent)));
}

float logConvertTo0To1 (float rangeStart, float rangeEnd, float value)
{
    // Outside start..end (0 or below in particular) the logarithm would give NaN or a
    // proportion outside 0..1.
    value = std::isnan (value) ? rangeStart : juce::jlimit (rangeStart, rangeEnd, value);

    const float numerator = std::log2 (value / rangeStart);
    const float denominator = std::log2 (rangeEnd / rangeStart);
    return numerator / denominator;
}
