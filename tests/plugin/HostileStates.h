#pragma once

#include <cstddef>
#include <string>
#include <vector>

//==============================================================================
/** State blobs that a hostile or broken host could hand the processor, each a shape that the
    framework's XML reader handles badly (deep recursion, entity expansion, work that grows
    with the square of the size, text that does not survive a save). Shared by the tests, the
    benchmark and the fuzz target's seeds; they use only the standard library.
*/
namespace HostileStates
{
struct Shape
{
    const char* name;
    std::string blob;
};

/** A blob in the processor's own form: magic, byte count, the text and a zero byte. */
std::string makeBlob (const std::string& xml);

/** One blob of every hostile shape, each about `targetBytes` long (the entity shape stays small:
    its harm is in the expansion). Every one of them carries a "mixId" child with the value 12,
    so that a blob accepted by mistake shows in the parameter. */
std::vector<Shape> shapes (std::size_t targetBytes);
} // namespace HostileStates
