// Fuzzes the states the format wrappers read before the processor does: each input goes to the
// built VST3 plug-in's component (IComponent::setState, through a stream that tells its size,
// as hosts give one) and to the built 2.x plug-in's dispatcher (effSetChunk, the whole bank),
// both loaded from their binaries as a host loads them. The wrappers' framing ("VstW" header,
// "CcnK" bank record, "VST3" preset file, the private data after the blob) is read there,
// before setStateInformation. After each input both instances still save a state.
//
// With ORVANTA_FUZZ_SEED_DIR set, the first run writes seeds there: each plug-in's own state.

// The harness uses the standard library only: the plug-ins carry their own copies of the
// framework, and the executable's must not stand in for theirs.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include <pluginterfaces/base/coreiids.cpp>
#include <pluginterfaces/base/funknown.cpp>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
} // namespace Steinberg::Vst
#pragma GCC diagnostic pop

namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#ifndef ORVANTA_VST3_BINARY
#error "ORVANTA_VST3_BINARY names the built VST3 plug-in's binary"
#endif
#ifndef ORVANTA_VST2_BINARY
#error "ORVANTA_VST2_BINARY names the built 2.x plug-in's binary"
#endif

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "wrapper state fuzz: %s\n", what);
    std::abort();
}

/** A read-and-write memory stream that tells its size (ISizeableStream), as hosts' are. */
class MemoryStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    MemoryStream (const std::uint8_t* bytes, size_t size) : data (bytes, bytes + size) {}
    MemoryStream() = default;
    virtual ~MemoryStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *object = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            *object = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer,
                                        Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;

        const auto available = position < data.size() ? data.size() - position : 0;
        const auto count = std::min ((size_t)numBytes, available);

        if (count > 0)
            std::memcpy (buffer, data.data() + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32)count;

        return count > 0 || numBytes == 0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer,
                                         Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;

        const auto* bytes = static_cast<const std::uint8_t*> (buffer);
        data.insert (data.end(), bytes, bytes + numBytes);
        position = data.size();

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
            base = (Steinberg::int64)data.size();

        if (base + pos < 0 || base + pos > (Steinberg::int64)data.size())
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

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64)data.size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override
    {
        return Steinberg::kNotImplemented;
    }

    const std::vector<std::uint8_t>& getData() const { return data; }

private:
    std::vector<std::uint8_t> data;
    size_t position = 0;
};

void* openBinary (const char* path)
{
    auto* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        fail ("cannot open a plug-in binary");
    }

    return handle;
}

/** The VST3 plug-in's component, made from its factory and initialised without a host. */
Steinberg::Vst::IComponent* makeComponent (void*& module)
{
    module = openBinary (ORVANTA_VST3_BINARY);

    using EntryFunction = bool (*) (void*);
    using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();

    if (auto entry = reinterpret_cast<EntryFunction> (dlsym (module, "ModuleEntry")))
        if (! entry (module))
            fail ("ModuleEntry failed");

    const auto getFactory =
        reinterpret_cast<GetFactoryFunction> (dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;

    if (factory == nullptr)
        fail ("no VST3 factory");

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};

        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk
            || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        Steinberg::Vst::IComponent* component = nullptr;

        if (factory->createInstance (
                info.cid, Steinberg::Vst::IComponent::iid, reinterpret_cast<void**> (&component))
                == Steinberg::kResultOk
            && component != nullptr && component->initialize (nullptr) == Steinberg::kResultOk)
            return component;
    }

    fail ("the VST3 factory made no component");
}

Vst2::VstIntPtr
hostCallback (Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr, void*, float)
{
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

/** A dispatcher call. The framework's wrapper defines its dispatcher with 64-bit integers of its
    own (long long), where the interface's headers say long: the same registers, but the
    sanitizer that checks indirect calls compares the function's declared type, so the call
    goes through the wrapper's type. */
Vst2::VstIntPtr
dispatch (Vst2::AEffect* effect, int opcode, int index, long long value, void* ptr, float opt)
{
    using WrapperDispatcher = long long (*) (Vst2::AEffect*, int, int, long long, void*, float);
    const auto dispatcher = reinterpret_cast<WrapperDispatcher> (effect->dispatcher);
    return (Vst2::VstIntPtr)dispatcher (effect, opcode, index, value, ptr, opt);
}

/** The 2.x plug-in's effect, opened and resumed. */
Vst2::AEffect* makeEffect()
{
    auto* module = openBinary (ORVANTA_VST2_BINARY);
    using MainFunction = Vst2::AEffect* (*)(Vst2::audioMasterCallback);
    const auto main = reinterpret_cast<MainFunction> (dlsym (module, "VSTPluginMain"));
    auto* effect = main != nullptr ? main (hostCallback) : nullptr;

    if (effect == nullptr || effect->magic != 0x56737450 /* 'VstP' */)
        fail ("no 2.x effect");

    dispatch (effect, Vst2::effOpen, 0, 0, nullptr, 0.0f);
    dispatch (effect, Vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effect, Vst2::effSetBlockSize, 0, 64, nullptr, 0.0f);
    dispatch (effect, Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    return effect;
}

struct Harness
{
    void* vst3Module = nullptr;
    Steinberg::Vst::IComponent* component = makeComponent (vst3Module);
    Vst2::AEffect* effect = makeEffect();

    /** Both plug-ins are closed as a host closes them, so that their framework copies end
        with nothing left over (their Debug builds report leaked objects at exit). The
        harness is made after the binaries were opened, so it goes before their statics. */
    ~Harness()
    {
        dispatch (effect, Vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
        dispatch (effect, Vst2::effClose, 0, 0, nullptr, 0.0f);

        component->terminate();
        component->release();

        using ExitFunction = bool (*)();

        if (auto exit = reinterpret_cast<ExitFunction> (dlsym (vst3Module, "ModuleExit")))
            exit();
    }

    std::vector<std::uint8_t> vst3State()
    {
        MemoryStream stream;

        if (component->getState (&stream) != Steinberg::kResultOk || stream.getData().empty())
            fail ("the VST3 component saves no state");

        return stream.getData();
    }

    std::vector<std::uint8_t> vst2Chunk()
    {
        void* chunk = nullptr;
        const auto size = dispatch (effect, Vst2::effGetChunk, 0, 0, &chunk, 0.0f);

        if (chunk == nullptr || size <= 0)
            fail ("the 2.x effect saves no chunk");

        const auto* bytes = static_cast<const std::uint8_t*> (chunk);
        return std::vector<std::uint8_t> (bytes, bytes + size);
    }
};

Harness& harness()
{
    static Harness instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& h = harness();

    if (const auto* folder = std::getenv ("ORVANTA_FUZZ_SEED_DIR"))
    {
        // The folder exists: libFuzzer is given it as the corpus.
        const auto write = [folder] (const char* name, const std::vector<std::uint8_t>& bytes)
        {
            std::ofstream file (std::string (folder) + "/" + name, std::ios::binary);
            file.write (reinterpret_cast<const char*> (bytes.data()),
                        (std::streamsize)bytes.size());
        };

        write ("vst3-state.bin", h.vst3State());
        write ("vst2-chunk.bin", h.vst2Chunk());
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& h = harness();

    {
        MemoryStream stream (data, size);
        h.component->setState (&stream);
    }

    // effSetChunk takes the host's buffer as writable memory.
    std::vector<std::uint8_t> chunk (data, data + size);
    dispatch (h.effect, Vst2::effSetChunk, 0, (Vst2::VstIntPtr)chunk.size(), chunk.data(), 0.0f);

    h.vst3State();
    h.vst2Chunk();
    return 0;
}
