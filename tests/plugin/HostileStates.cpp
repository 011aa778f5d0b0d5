#include "HostileStates.h"

#include <cstdint>

namespace HostileStates
{
namespace
{
const std::string mixParam = "<PARAM id=\"mixId\" value=\"12\"/>";

std::string repeat (const std::string& piece, std::size_t count)
{
    std::string result;
    result.reserve (piece.size() * count);

    for (std::size_t i = 0; i < count; ++i)
        result += piece;

    return result;
}

std::string inRoot (const std::string& content)
{
    return "<Wyvern_1>" + mixParam + content + "</Wyvern_1>";
}

std::string deepNesting (std::size_t targetBytes)
{
    const auto depth = targetBytes / 7; // "<a>" and "</a>"
    return inRoot (repeat ("<a>", depth) + repeat ("</a>", depth));
}

std::string entityExpansion()
{
    // Seven entities, each ten copies of the one before: the last one stands for 10^7 bytes
    // (the framework's reader expands them; a few more levels and it never finishes).
    std::string declarations = "<!ENTITY e0 \"xxxxxxxxxx\">";

    for (int i = 1; i < 7; ++i)
        declarations += "<!ENTITY e" + std::to_string (i) + " \""
                        + repeat ("&e" + std::to_string (i - 1) + ";", 10) + "\">";

    return "<!DOCTYPE Wyvern_1 [" + declarations + "]>"
           + inRoot ("<PARAM id=\"speedId\" value=\"&e6;\"/>");
}

std::string characterReferences (std::size_t targetBytes)
{
    return inRoot ("<EXTRA note=\"" + repeat ("&#49;", targetBytes / 5) + "\"/>");
}

std::string manyAttributes (std::size_t targetBytes)
{
    std::string attributes;

    for (std::size_t i = 0; attributes.size() < targetBytes; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";

    return inRoot ("<EXTRA" + attributes + "/>");
}

std::string manyElements (std::size_t targetBytes)
{
    return inRoot (repeat ("<a/>", targetBytes / 4));
}

std::string overlongName (std::size_t targetBytes)
{
    // "<A" followed by an overlong two-byte form of 'r', padded with an ordinary long value.
    return inRoot ("<A\xc1\xb2 note=\"" + std::string (targetBytes, 'x') + "\"/>");
}

std::string unsavableValue (std::size_t targetBytes)
{
    // Raw tabs read fine, but each is saved as "&#9;": the saved text would not be read back.
    return inRoot ("<EXTRA note=\"" + std::string (targetBytes, '\t') + "\"/>");
}
std::string binaryAttribute (std::size_t targetBytes)
{
    // The framework's tree reads a "base64:" attribute as binary data of the size before the
    // dot: 100 MB here, which every later save would write out again.
    return inRoot ("<EXTRA base64:data=\"100000000." + std::string (targetBytes, 'A') + "\"/>");
}

std::string repeatedAttribute (std::size_t targetBytes)
{
    // The framework's tree keeps both: the parameter would take one value and save the other.
    return inRoot ("<PARAM id=\"driveId\" note=\"" + std::string (targetBytes, 'x')
                   + "\" value=\"10.0\" note=\"\" value=\"90.0\"/>");
}
} // namespace

std::string makeBlob (const std::string& xml)
{
    std::string blob = "VC2!";
    const auto length = (std::uint32_t)xml.size();

    for (int i = 0; i < 4; ++i)
        blob += (char)((length >> (8 * i)) & 0xffu);

    return blob + xml + '\0';
}

std::vector<Shape> shapes (std::size_t targetBytes)
{
    return {{"DeepNesting", makeBlob (deepNesting (targetBytes))},
            {"EntityExpansion", makeBlob (entityExpansion())},
            {"CharacterReferences", makeBlob (characterReferences (targetBytes))},
            {"ManyAttributes", makeBlob (manyAttributes (targetBytes))},
            {"ManyElements", makeBlob (manyElements (targetBytes))},
            {"OverlongUtf8InAName", makeBlob (overlongName (targetBytes))},
            {"ValueThatSavesUnreadable", makeBlob (unsavableValue (targetBytes))},
            {"BinaryAttribute", makeBlob (binaryAttribute (targetBytes))},
            {"RepeatedAttribute", makeBlob (repeatedAttribute (targetBytes))}};
}
} // namespace HostileStates
