#include "StateText.h"

#include "UntrustedBytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace StateText
{
namespace
{
// The strict UTF-8 check shared by every reader of untrusted bytes. (The framework's own check
// accepts overlong forms, which its writer then saves in a form its reader does not take back.)
using UntrustedBytes::isStrictUtf8;

bool isSpace (unsigned char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** ASCII XML name characters; the framework's writer asserts on names that start otherwise. */
bool isNameStart (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (unsigned char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int hexDigitValue (unsigned char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

/** One pass over the text that follows the framework's reader wherever it accepts the text,
    and refuses wherever the two could read it differently or the reader would do work beyond
    the limits. */
class Scanner
{
public:
    Scanner (const char* text, std::size_t numBytes) noexcept
        : p (reinterpret_cast<const unsigned char*> (text)), end (p + numBytes)
    {
    }

    bool scan() noexcept
    {
        // The prolog: an XML declaration (or another processing instruction) at the start only,
        // then white space and comments.
        skipSpace();

        if (startsWith ("<?") && ! skipPast (2, "?>"))
            return false;

        for (;;)
        {
            skipSpace();

            if (! startsWith ("<!--"))
                break;

            if (! skipPast (4, "-->"))
                return false;
        }

        if (p >= end || *p != '<')
            return false;

        // The root element and its content. The framework's reader ignores whatever follows
        // the root's end, so the scan stops there.
        int depth = 0;

        do
        {
            if (p >= end)
                return false; // an element left open

            if (*p == '<')
            {
                if (startsWith ("</"))
                {
                    // The framework's reader takes anything up to the next '>' as the end tag.
                    if (! skipPast (2, ">"))
                        return false;

                    --depth;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast (9, "]]>"))
                        return false;
                }
                else
                {
                    // Processing instructions here make the framework's reader loop for ever;
                    // other declarations ("<!DOCTYPE", "<!ENTITY") are never written. Both
                    // fail as a start tag's name.
                    bool isOpen = false;

                    if (! readStartTag (depth + 1, isOpen))
                        return false;

                    if (isOpen)
                        ++depth;
                }
            }
            else if (*p == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++p;
            }
        } while (depth > 0);

        return true;
    }

private:
    /** An attribute name of the element being read, where it is in the text. */
    struct Name
    {
        const unsigned char* start;
        std::size_t length;
        std::uint32_t hash;
    };

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        return (std::size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    void skipSpace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    /** Moves past the first occurrence of the terminator that starts at least `offset` bytes
        on (where the framework's reader starts its search); false when there is none. */
    bool skipPast (std::size_t offset, const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);

        for (auto* q = p + offset; q + length <= end; ++q)
        {
            if (*q == (unsigned char)terminator[0] && std::memcmp (q, terminator, length) == 0)
            {
                p = q + length;
                return true;
            }
        }

        return false;
    }

    bool readName() noexcept
    {
        if (p >= end || ! isNameStart (*p))
            return false;

        while (p < end && isNameChar (*p))
            ++p;

        return true;
    }

    /** At '<': a start tag at the given depth with its attributes. Sets isOpen when the tag
        ends with '>' (content follows), not "/>". */
    bool readStartTag (int elementDepth, bool& isOpen) noexcept
    {
        ++p;

        if (elementDepth > Limits::maxDepth || ++numElements > Limits::maxElements)
            return false;

        if (! readName())
            return false;

        int attributesHere = 0;

        for (;;)
        {
            // Like the framework's reader, no space is needed between attributes.
            skipSpace();

            if (p >= end)
                return false;

            if (*p == '>')
            {
                ++p;
                isOpen = true;
                return true;
            }

            if (startsWith ("/>"))
            {
                p += 2;
                isOpen = false;
                return true;
            }

            const auto* nameStart = p;

            if (! readName())
                return false;

            const auto nameLength = (std::size_t) (p - nameStart);

            if (++attributesHere > Limits::maxAttributesPerElement
                || ++numAttributes > Limits::maxAttributes)
                return false;

            const Name name{nameStart, nameLength, hashName (nameStart, nameLength)};

            if (isBinaryName (name) || isRepeatedName (name, attributesHere - 1))
                return false;

            names[attributesHere - 1] = name;

            skipSpace();

            if (p >= end || *p != '=')
                return false;

            ++p;
            skipSpace();

            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            if (! readAttributeValue())
                return false;
        }
    }

    /** The framework's tree reads an attribute whose name starts with "base64:" (compared
        with case, as the framework compares it) as binary data whose size the value's text
        gives, up to SIZE_MAX bytes. The processor never writes such a name. */
    static bool isBinaryName (const Name& name) noexcept
    {
        static constexpr char prefix[] = "base64:";
        constexpr auto prefixLength = sizeof (prefix) - 1;
        return name.length >= prefixLength && std::memcmp (name.start, prefix, prefixLength) == 0;
    }

    static std::uint32_t hashName (const unsigned char* name, std::size_t length) noexcept
    {
        std::uint32_t hash = 2166136261u; // FNV-1a

        for (std::size_t i = 0; i < length; ++i)
            hash = (hash ^ name[i]) * 16777619u;

        return hash;
    }

    /** True when one of the element's first `count` attributes has the same name (compared as
        bytes: the framework's names are exact). The framework's tree would keep both, play one
        value and save another. With at most maxAttributesPerElement names per element and the
        bytes compared only where length and hash agree, the work stays within a fixed multiple
        of the text's length. */
    bool isRepeatedName (const Name& name, int count) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (names[i].length == name.length && names[i].hash == name.hash
                && std::memcmp (names[i].start, name.start, name.length) == 0)
                return true;

        return false;
    }

    /** At the opening quote: the value up to the same quote. A raw '<' is refused (the
        framework's writer never leaves one in a value). */
    bool readAttributeValue() noexcept
    {
        const auto quote = *p++;
        const auto* start = p;
        long long referencesHere = 0;

        for (;;)
        {
            if (p >= end || *p == '<')
                return false;

            if (*p == quote)
                break;

            if (*p == '&')
            {
                if (! readReference())
                    return false;

                ++referencesHere;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        referenceWork += referencesHere * (long long)(p - start);
        return referenceWork <= Limits::maxReferenceWork;
    }

    /** At '&': one of the five predefined entities (in any case, as the framework's reader
        takes them) or a character reference to a character other than zero. Named entities
        are refused: without a declaration they only lose text, and the framework's reader
        searches for their end past quotes and tags. */
    bool readReference() noexcept
    {
        if (++numReferences > Limits::maxReferences)
            return false;

        ++p;

        for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const auto length = std::strlen (name);

            if ((std::size_t) (end - p) < length)
                continue;

            std::size_t i = 0;

            while (i < length
                   && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)p[i])
                          == (juce::juce_wchar)name[i])
                ++i;

            if (i == length)
            {
                p += length;
                return true;
            }
        }

        if (p >= end || *p != '#')
            return false;

        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        const int maxDigits = hex ? 8 : 12; // the framework's reader refuses longer ones

        if (hex)
            ++p;

        long long code = 0;
        int digits = 0;

        while (p < end && *p != ';')
        {
            const auto value = hex ? hexDigitValue (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (value < 0 || ++digits > maxDigits)
                return false;

            code = code * (hex ? 16 : 10) + value;
            ++p;
        }

        if (p >= end || digits == 0)
            return false;

        ++p; // the ';'
        return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    const unsigned char* p;
    const unsigned char* const end;
    Name names[Limits::maxAttributesPerElement]{};
    int numElements = 0, numAttributes = 0, numReferences = 0;
    long long referenceWork = 0;
};

//==============================================================================
/** The framework's shortening of a number's text: trailing zeros of the fraction and leading
    zeros of the exponent go ("4999.997558593750000" -> "4999.99755859375",
    "1.000000000000000e+07" -> "1.0e7"). */
std::string reduceLengthOfNumberText (const std::string& input)
{
    const auto end = input.size();
    auto trimStart = end, trimEnd = end;
    auto exponentTrimStart = end, exponentTrimEnd = end;
    char currentChar = 0;

    for (auto c = end - 1; c > 0; --c)
    {
        currentChar = input[c];

        if (currentChar == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (currentChar == '.')
        {
            if (trimStart == c + 1 && trimStart != end && input[trimStart] == '0')
                ++trimStart;

            break;
        }
        else if (currentChar == 'e' || currentChar == 'E')
        {
            auto next = c + 1;

            if (next != end)
            {
                if (input[next] == '-')
                    ++next;

                exponentTrimStart = next;

                if (next != end && input[next] == '+')
                    ++next;

                exponentTrimEnd = next;
            }

            while (next != end && input[next++] == '0')
                exponentTrimEnd = next;

            if (exponentTrimEnd == end)
                exponentTrimStart = c;

            trimStart = c;
            trimEnd = trimStart;
        }
    }

    if ((trimStart != trimEnd && currentChar == '.') || exponentTrimStart != exponentTrimEnd)
    {
        if (trimStart == trimEnd)
            return input.substr (0, exponentTrimStart) + input.substr (exponentTrimEnd);

        if (exponentTrimStart == exponentTrimEnd)
            return input.substr (0, trimStart) + input.substr (trimEnd);

        if (trimEnd == exponentTrimStart)
            return input.substr (0, trimStart) + input.substr (exponentTrimEnd);

        return input.substr (0, trimStart) + input.substr (trimEnd, exponentTrimStart - trimEnd)
               + input.substr (exponentTrimEnd);
    }

    return input;
}

std::string classicNumber (double value, int decimalPlaces, bool scientific)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.setf (scientific ? std::ios_base::scientific : std::ios_base::fixed);
    out.precision ((std::streamsize)decimalPlaces);
    out << value;
    return out.str();
}

/** Number properties of the tree and its descendants become their classic texts, so that the
    framework's XML writer (whose number formatting follows the process's C++ locale) only
    copies them. */
void writeNumbersAsText (juce::ValueTree tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto value = tree.getProperty (name);

        if (value.isDouble())
            tree.setProperty (name, numberToText (static_cast<double> (value)), nullptr);
    }

    for (auto child : tree)
        writeNumbersAsText (child);
}

void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}
} // namespace

//==============================================================================
bool isReadable (const char* text, std::size_t numBytes) noexcept
{
    if (text == nullptr)
        return false;

    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    return isStrictUtf8 (bytes, bytes + numBytes) && Scanner (text, numBytes).scan();
}

std::unique_ptr<juce::XmlElement> parseBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return {};

    const auto length = (int)juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const auto* text = bytes + 8;
    auto numBytes = (std::size_t)juce::jmin (length, sizeInBytes - 8);

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (std::size_t) (zero - text);

    if (! isReadable (text, numBytes))
        return {};

    auto xml = juce::parseXML (
        juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + numBytes)));

    if (xml != nullptr)
        removeTextElements (*xml);

    return xml;
}

juce::String toXmlText (const juce::ValueTree& tree)
{
    auto copy = tree.createCopy();
    writeNumbersAsText (copy);

    if (const auto xml = copy.createXml())
        return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    return {};
}

bool readsBack (const juce::ValueTree& tree)
{
    const auto text = toXmlText (tree);

    if (text.isEmpty() || ! isReadable (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return false;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return false;

    removeTextElements (*xml);
    const auto again = juce::ValueTree::fromXml (*xml);
    return again.isValid() && toXmlText (again) == text;
}

juce::String numberToText (double value)
{
    // Not a number: the classic stream's words, which no reader takes as a finite value.
    // (The framework's own conversion would cast a NaN to int.)
    if (std::isnan (value))
        return "nan";

    if (std::isinf (value))
        return value > 0 ? "inf" : "-inf";

    // The framework's own choice of form and precision (var's double-to-text conversion),
    // written through a stream in the classic locale.
    const auto magnitude = std::abs (value);

    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return reduceLengthOfNumberText (classicNumber (value, 15, true));

    // Here the magnitude is below 1e6, so the value fits an int.
    if ((double)(int)value == value)
        return classicNumber (value, 1, false);

    const auto decimalPlaces = [magnitude]
    {
        if (magnitude < 1.0)
        {
            if (magnitude >= 1.0e-3)
            {
                if (magnitude >= 1.0e-1)
                    return 16;
                if (magnitude >= 1.0e-2)
                    return 17;
                return 18;
            }

            return magnitude >= 1.0e-4 ? 19 : 20;
        }

        if (magnitude < 1.0e3)
        {
            if (magnitude < 1.0e1)
                return 15;
            if (magnitude < 1.0e2)
                return 14;
            return 13;
        }

        if (magnitude < 1.0e4)
            return 12;

        return magnitude < 1.0e5 ? 11 : 10;
    }();

    return reduceLengthOfNumberText (classicNumber (value, decimalPlaces, false));
}
} // namespace StateText
