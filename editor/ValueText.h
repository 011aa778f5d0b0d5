#pragma once

#include <locale>
#include <sstream>

#include <juce_core/juce_core.h>

/** Text of a value for the value readouts and the value entry.

    The same text as juce::String (value, decimals): with decimals > 0 exactly that many decimals,
    otherwise the general form with up to six significant digits ("75", "5000", "632.456"). It is
    always written in the classic locale, so the entry reads back with getDoubleValue whatever
    locale the host process has made global (a grouping locale would otherwise write "5.000").
*/
namespace ValueText
{
inline juce::String format (double value, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());

    if (decimals > 0)
    {
        stream.setf (std::ios_base::fixed);
        stream.precision ((std::streamsize)decimals);
    }

    stream << value;
    return juce::String (stream.str());
}
} // namespace ValueText
