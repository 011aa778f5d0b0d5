/*
 * Reads the state of a VST3 instance's component directly, without the framework's own state
 * wrapping. The component is fetched through the extension visitor and told to write into a small
 * stream object, which stores the bytes in the caller's memory block. The stream keeps a reference
 * to that block and a write position, so both objects must outlive the getState call.
 */
#include "IdentityChecks.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wextra", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>

namespace CheckHost
{
namespace
{
/** A write-only memory stream for IComponent::getState; lives on the stack, so reference
    counting does nothing. */
class StateStream final : public Steinberg::IBStream
{
public:
    explicit StateStream (juce::MemoryBlock& target) : data (target) {}
    virtual ~StateStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (std::memcmp (iid, Steinberg::IBStream_iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // The constant count means that release never deletes the object. A component must therefore
    // not hold on to the stream after getState returns.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*,
                                        Steinberg::int32,
                                        Steinberg::int32* numBytesRead) override
    {
        // Reports zero bytes, so a caller that looks only at the count does not take its buffer as
        // filled.
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer,
                                         Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;

        const auto end = position + (size_t)numBytes;

        // The block only grows. After four bytes, a seek to 0 and a write of two, the size is
        // still four and the position is two. Growing with zero fill also gives defined bytes to a
        // gap left by a seek past the end.
        if (end > data.getSize())
            data.setSize (end, true);

        if (numBytes > 0)
            std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t)numBytes);

        position = end;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos,
                                        Steinberg::int32 mode,
                                        Steinberg::int64* result) override
    {
        Steinberg::int64 base = 0;

        if (mode == kIBSeekCur)
            base = (Steinberg::int64)position;
        else if (mode == kIBSeekEnd)
            base = (Steinberg::int64)data.getSize();

        // A target before the start is refused and the position stays as it was. With ten bytes
        // stored, kIBSeekEnd and -4 lead to position 6. A mode other than current or end counts
        // from the start.
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = (size_t)(base + pos);

        if (result != nullptr)
            *result = (Steinberg::int64)position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64)position;

        return Steinberg::kResultOk;
    }

private:
    juce::MemoryBlock& data;
    size_t position = 0;
};
} // namespace

bool getVst3ComponentState (juce::AudioPluginInstance& instance, juce::MemoryBlock& state)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    auto* component = visitor.component;

    // Another format leaves the pointer null; the caller's block is then returned untouched.
    if (component == nullptr)
        return false;

    // Old contents must go first, since the stream never shrinks the block and a shorter state
    // would keep a stale tail. When getState fails, the block holds whatever was written up to
    // then.
    state.reset();
    StateStream stream (state);
    return component->getState (&stream) == Steinberg::kResultOk;
}
} // namespace CheckHost
