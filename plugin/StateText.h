#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

//==============================================================================
/** The XML text inside the processor's state blob: reading it within fixed bounds, and writing
    it with the same bytes whatever locale the host process has set.

    The framework's XML reader is recursive and copies strings in ways that grow with the
    square of their size, and it expands the entities of a document type declaration. A blob
    from a host is untrusted, so the text is first scanned once, in linear time, and handed to
    the framework's reader only when it keeps to the form the processor writes, with generous
    room: valid UTF-8, ASCII names, no declarations other than an XML declaration at the start,
    comments and character data sections allowed, and every count below its limit.

    Two forms of attribute that the processor never writes are refused as well, because the
    framework's tree would take them in a way that the next save does not give back:
    - a name that starts with "base64:" (compared with case, as the framework does): the tree
      reads such an attribute as binary data of the size its value names, up to SIZE_MAX
      bytes ("-1."), so one short attribute could throw, take minutes and gigabytes, or be kept
      and make every later save hundreds of megabytes;
    - a name given twice in one element: the tree keeps both, a parameter takes one value and
      the save writes the other.
    Finding a repeated name compares each name with the others of its element (at most
    maxAttributesPerElement), bytes only where length and hash agree: the scan stays linear.

    All functions may allocate and are for the message thread (or wherever the host saves and
    restores state), never the audio thread.
*/
namespace StateText
{
/** The blob's first four bytes, "VC2!", as a little-endian number. */
constexpr juce::uint32 blobMagic = 0x21324356;

/** The bounds of an accepted text. The processor writes a root with nine children, two
    attributes each, and no references. */
struct Limits
{
    /** Nesting depth, the root counting as 1 (the processor writes 2). */
    static constexpr int maxDepth = 16;
    /** Elements in the document, the root included. */
    static constexpr int maxElements = 4096;
    static constexpr int maxAttributesPerElement = 256;
    static constexpr int maxAttributes = 16384;
    /** Entity and character references ("&amp;", "&#10;") in the document. */
    static constexpr int maxReferences = 16384;
    /** The framework's reader copies an attribute's value once for each reference in it: the
        sum over all values of references times the value's length in bytes. */
    static constexpr long long maxReferenceWork = 1ll << 24;
};

/** True when the text (numBytes bytes, no zero byte among them) is one the framework's reader
    may be given: it keeps to the form and the limits described above. Linear in numBytes,
    with no allocation. */
bool isReadable (const char* text, std::size_t numBytes) noexcept;

/** The XML inside a state blob: the magic "VC2!", a little-endian length and the text, as the
    processor writes it or with an XML declaration (the framework's own form). The text runs to
    the length or the end of the blob, whichever comes first, and stops at a zero byte. Returns
    null for a blob of neither form, a text that isReadable refuses or that does not parse.
    Text elements are left out (a parameter tree has no place for them). */
std::unique_ptr<juce::XmlElement> parseBlob (const void* data, int sizeInBytes);

/** The tree as the blob's text: one line, no declaration, numbers in the classic form. */
juce::String toXmlText (const juce::ValueTree& tree);

/** True when the text that toXmlText gives for the tree is readable, parses, and gives the
    same text again: what would be saved from the tree is read back by a later restore. */
bool readsBack (const juce::ValueTree& tree);

/** A number as the framework's var writes it in the classic locale ("4999.99755859375",
    "1.0e7"), whatever the C and C++ locales of the process are. A value that is not finite
    (which the processor never saves) is written "nan", "inf" or "-inf": words that the state
    reader takes as no finite value. */
juce::String numberToText (double value);
} // namespace StateText
