#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

//==============================================================================
/** The plain record that describes one plug-in parameter before it is registered with the
    ParameterManager: ID, names, range and default in real units, and two optional text
    conversions. A default-constructed record describes a switch from 0 to 1 in whole steps.

    Records are copied freely; nothing in them refers back to an owner.
*/
struct ParameterSpec
{
    /** Display text of a value in real units; may be empty. */
    using ValueToText = std::function<juce::String (float)>;
    /** Value in real units of a text typed by the user; may be empty. */
    using TextToValue = std::function<float (const juce::String&)>;

    ParameterSpec();

    juce::String paramID;                 // the key every other part addresses it by ("powerId")
    juce::String name;                    // the name hosts show ("Power")
    juce::String label;                   // the unit label ("%", "hz" or empty)
    juce::NormalisableRange<float> range; // in real units
    float defaultValue = 0.0f;            // in real units
    ValueToText valueToText;
    TextToValue textToValue;
};

//==============================================================================
// Text and range functions for the records. All are stateless and may be called on any thread.
// Every text they write or read is locale-independent ("C" conventions whatever the process set).

/** "off" below 0.5, "on" from 0.5 up. */
juce::String onOffToText (float value);

/** 1 for exactly "on" (case-sensitive, no trimming), otherwise 0. */
float textToOnOff (const juce::String& text);

/** A frequency in Hz as "80", "1.5k" or "20k" (no unit). */
juce::String frequencyToText (float valueHz);

/** A frequency text ("80", "1.5k", "5kHz") in Hz, limited to 20..20000 and rounded to whole
    hertz. A text without a number, or with "nan" or "inf", reads as 0 and so gives 20. */
float textToFrequency (const juce::String& text);

/** The value with exactly two decimals ("75.00"). */
juce::String defaultValueToText (float value);

/** The number at the start of the text; a text without a finite number reads as 0. Values
    beyond the float range are limited to it. */
float defaultTextToValue (const juce::String& text);

/** Logarithmic mapping of a proportion 0..1 onto start..end:
    start * 2^(proportion * log2 (end / start)). */
float logConvertFrom0To1 (float rangeStart, float rangeEnd, float proportion);

/** The inverse of logConvertFrom0To1: log2 (value / start) / log2 (end / start). The value is
    limited to start..end first, so the result always lies in 0..1. */
float logConvertTo0To1 (float rangeStart, float rangeEnd, float value);

/** Reads the number at the start of a text the way the framework does (leading blanks, sign,
    digits, decimals, exponent; "C" conventions), as a finite double: a text without a number,
    and "nan" or "inf", read as 0. */
double parseFiniteNumber (const juce::String& text);

/** Narrows a double to float, limiting it to the float range first. */
float narrowToFloat (double value);
