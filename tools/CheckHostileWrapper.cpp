// The hostile-host cases aimed at the format wrappers: blocks longer than the host announced,
// empty and negative blocks, one buffer for both outputs or none for the second, setups the
// plug-in cannot hold, processing while suspended (2.x), and VST3 states that the wrapper reads
// before the plug-in does (truncated, crafted headers and private data). The framework's host
// would slice blocks and frame states itself, so these cases talk to the binaries' own
// interfaces. Each case: the host survives, the output is finite and stays inside the host's
// buffers, the state saved afterwards reads back, and a clean state afterwards plays at a fresh
// instance's level. The audio calls allocate nothing.

#include "CheckHostileWrapper.h"

#include "AllocationCounter.h"
#include "CheckScenario.h"
#include "IdentityChecks.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wextra", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// The VST2 interface as the framework's VST2 host declares it.
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace CheckHost
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int comparisonBlocks = 480; // as the hostile command's fresh output
constexpr int settleBlocks = 16;
constexpr float levelTolerance = 1.0f; // dB
constexpr int smallBlock = 64;         // the announced maximum of the long-block cases
constexpr int longBlock = 100000;
constexpr int guardSamples = 256; // around each host buffer, to see writes outside it
constexpr float guardValue = 1234.5f;
constexpr size_t bankHeaderSize = 160; // the VST2 bank record before its chunk
constexpr size_t vstwHeaderSize = 16;
constexpr double stateSeconds = 1.0;              // the longest a state may take to be read
constexpr double stateBytes = 64.0 * 1024 * 1024; // and the most it may allocate
const char privateDataIdentifier[] = "JUCEPrivateData";

// Dispatcher codes of the 2.x interface beyond what every host sends.
constexpr int effStopProcessCode = 72;
constexpr int effStartProcessCode = 71;

//==============================================================================
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    return static_cast<Steinberg::Vst::IComponent*> (getRawVst3Component (instance));
}

Vst2::AEffect* effectOf (juce::AudioPluginInstance& instance)
{
    return static_cast<Vst2::AEffect*> (getRawVst2Effect (instance));
}

//==============================================================================
/** Host buffers for one raw call: two input and two output channels, each output with guard
    zones before and after it. */
struct HostBuffers
{
    explicit HostBuffers (int numSamplesIn) : numSamples (numSamplesIn)
    {
        for (auto& channel : storage)
            channel.assign ((size_t)(numSamplesIn + 2 * guardSamples), guardValue);

        outputs[0] = output (0);
        outputs[1] = output (1);
        input.setSize (2, juce::jmax (1, numSamplesIn));
        input.clear();
    }

    float* output (int channel) { return storage[(size_t)channel].data() + guardSamples; }

    /** Both outputs on the first buffer (the second's storage stays untouched). */
    void aliasOutputs() { outputs[1] = outputs[0]; }

    void fillInput (std::int64_t startFrame, std::uint32_t& noise)
    {
        CheckScenario::fillSignal (input, startFrame, noise);
    }

    float** inputPointers()
    {
        inputs[0] = input.getWritePointer (0);
        inputs[1] = input.getWritePointer (1);
        return inputs;
    }

    float** outputPointers() { return outputs; }

    /** The guard zones are untouched and the written samples finite. */
    bool intact (int written) const
    {
        for (const auto& channel : storage)
        {
            for (int i = 0; i < guardSamples; ++i)
                if (channel[(size_t)i] != guardValue
                    || channel[(size_t)(guardSamples + numSamples + i)] != guardValue)
                    return false;

            for (int i = 0; i < written; ++i)
                if (! std::isfinite (channel[(size_t)(guardSamples + i)]))
                    return false;
        }

        return true;
    }

    /** Every sample the host gave is still guardValue: nothing was written. */
    bool untouched() const
    {
        for (const auto& channel : storage)
            for (const auto sample : channel)
                if (sample != guardValue)
                    return false;

        return true;
    }

    int numSamples;
    juce::AudioBuffer<float> input;
    std::vector<float> storage[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

//==============================================================================
/** One instance loaded through the framework's host, with raw access to its wrapper. */
struct Instance
{
    Instance (Host& host, Report& reportIn, const juce::File& pluginIn)
        : report (reportIn), plugin (pluginIn), format (formatOf (pluginIn))
    {
        juce::String error;
        instance = host.load (plugin, sampleRate, blockSize, error);
        report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error);

        if (instance == nullptr)
            return;

        prepare();

        if (format == Format::vst3)
        {
            component = componentOf (*instance);

            if (component != nullptr)
                component->queryInterface (Steinberg::Vst::IAudioProcessor::iid,
                                           reinterpret_cast<void**> (&processor));

            report.check (component != nullptr && processor != nullptr,
                          "the VST3 instance has a component and an audio processor");
        }
        else
        {
            effect = effectOf (*instance);
            report.check (effect != nullptr, "the 2.x instance has an effect record");
        }
    }

    ~Instance()
    {
        if (processor != nullptr)
            processor->release();

        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isValid() const
    {
        return instance != nullptr && (processor != nullptr || effect != nullptr);
    }

    /** The framework host's own prepare, as a session starts. */
    void prepare()
    {
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    /** Announces a maximum block size straight to the wrapper, deactivated around it as the
        interfaces ask; true when the wrapper took it. */
    bool announce (int maxSamples)
    {
        if (format == Format::vst3)
        {
            component->setActive (false);
            Steinberg::Vst::ProcessSetup setup{
                Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maxSamples, sampleRate};
            const auto result = processor->setupProcessing (setup);
            component->setActive (true);
            processor->setProcessing (true);
            return result == Steinberg::kResultOk;
        }

        dispatch (Vst2::effMainsChanged, 0);
        dispatch (Vst2::effSetBlockSize, maxSamples);
        dispatch (Vst2::effMainsChanged, 1);
        dispatch (effStartProcessCode, 0);
        return true;
    }

    Vst2::VstIntPtr dispatch (int opcode, Vst2::VstIntPtr value, void* ptr = nullptr, int index = 0)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, 0.0f);
    }

    /** One raw block: VST3 IAudioProcessor::process (no parameter lists, no context) or 2.x
        processReplacing. channelsOverride replaces the buses' channel counts (VST3). */
    void processRaw (float** inputs, float** outputs, int numSamples, int channelsOverride = 2)
    {
        if (format == Format::vst3)
        {
            Steinberg::Vst::AudioBusBuffers in{}, out{};
            in.numChannels = channelsOverride;
            in.channelBuffers32 = inputs;
            out.numChannels = channelsOverride;
            out.channelBuffers32 = outputs;

            Steinberg::Vst::ProcessData data{};
            data.processMode = Steinberg::Vst::kRealtime;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &in;
            data.outputs = &out;
            processor->process (data);
        }
        else
        {
            effect->processReplacing (effect, inputs, outputs, numSamples);
        }
    }

    /** Raw blocks of the comparison signal, of blockLength samples each, total samples in all;
        the output and the allocations counted. */
    juce::AudioBuffer<float>
    processSignal (int total, int blockLength, AllocationCounter::Counts& used)
    {
        juce::AudioBuffer<float> result (2, total);
        HostBuffers buffers (blockLength);
        std::uint32_t noise = 777u;

        for (int start = 0; start < total; start += blockLength)
        {
            const auto length = juce::jmin (blockLength, total - start);
            buffers.fillInput (start, noise);
            const auto before = AllocationCounter::get();

            {
                const AllocationCounter::Scope counted;
                processRaw (buffers.inputPointers(), buffers.outputPointers(), length);
            }

            const auto after = AllocationCounter::get();
            used.allocations += after.allocations - before.allocations;
            used.frees += after.frees - before.frees;

            for (int channel = 0; channel < 2; ++channel)
                result.copyFrom (channel, start, buffers.output (channel), length);
        }

        return result;
    }

    /** The framework host's blocks of the comparison signal, as the hostile command's. */
    juce::AudioBuffer<float> process (int numBlocks)
    {
        return CheckScenario::processSignal (*instance, numBlocks, blockSize, 777u);
    }

    juce::MemoryBlock getState()
    {
        juce::MemoryBlock state;

        if (format == Format::vst3)
            getVst3ComponentState (*instance, state);
        else
            instance->getStateInformation (state);

        return state;
    }

    bool setState (const juce::MemoryBlock& state)
    {
        if (format == Format::vst3)
            return setVst3ComponentState (*instance, state);

        instance->setStateInformation (state.getData(), (int)state.getSize());
        return true;
    }

    /** The 2.x chunk the wrapper gives a host (effGetChunk, the whole bank). */
    juce::MemoryBlock getChunk()
    {
        void* data = nullptr;
        const auto size = dispatch (Vst2::effGetChunk, 0, &data);
        return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t)size)
                                           : juce::MemoryBlock();
    }

    void setChunk (const juce::MemoryBlock& chunk)
    {
        auto copy = chunk;
        dispatch (Vst2::effSetChunk, (Vst2::VstIntPtr)copy.getSize(), copy.getData());
    }

    /** The plug-in's settings as its state holds them; empty when the state does not read. */
    juce::StringPairArray values()
    {
        juce::StringPairArray result;

        if (auto xml = readPluginStateXml (*instance, format))
            for (auto* child : xml->getChildIterator())
                if (child->hasAttribute ("id"))
                    result.set (child->getStringAttribute ("id"),
                                child->getStringAttribute ("value"));

        return result;
    }

    Report& report;
    juce::File plugin;
    Format format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Vst2::AEffect* effect = nullptr;
};

//==============================================================================
/** What the case leaves behind: the saved state reads back in a fresh instance with the same
    settings, and after a clean state and a valid prepare the output is at a fresh instance's
    level. */
void checkAfterwards (Report& report,
                      Host& host,
                      Instance& session,
                      const juce::MemoryBlock& cleanState,
                      const juce::AudioBuffer<float>& freshOutput,
                      const juce::String& after)
{
    const auto saved = session.getState();
    const auto values = session.values();
    report.check (values.size() > 0, "the plug-in saves a readable state after " + after);

    {
        Instance reader (host, report, session.plugin);

        if (reader.isValid())
        {
            report.check (reader.setState (saved),
                          "a fresh instance takes the state saved after " + after);
            report.check (reader.values() == values,
                          "the state saved after " + after + " reads back with every setting");
        }
    }

    report.check (session.setState (cleanState), "the clean state is taken after " + after);
    session.prepare();

    const auto output = session.process (comparisonBlocks);
    const auto start = settleBlocks * blockSize;
    const auto length = output.getNumSamples() - start;
    bool sameLevel = allFinite (output);
    juce::String levels;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto level = output.getRMSLevel (channel, start, length);
        const auto freshLevel = freshOutput.getRMSLevel (channel, start, length);
        const auto difference = juce::Decibels::gainToDecibels (level, -200.0f)
                                - juce::Decibels::gainToDecibels (freshLevel, -200.0f);
        sameLevel = sameLevel && std::isfinite (level) && std::abs (difference) <= levelTolerance;
        levels << (channel == 0 ? "" : ", ") << juce::String (difference, 2) << " dB";
    }

    report.check (sameLevel,
                  "after " + after
                      + ", a clean state and a valid prepare, the output is at a fresh instance's "
                        "level ("
                      + levels + " from it)");
}

juce::String describeAllocations (const AllocationCounter::Counts& counts)
{
    return juce::String (counts.allocations) + " allocations, " + juce::String (counts.frees)
           + " frees";
}

//==============================================================================
/** A block longer than announced equals the same audio in blocks of the announced size. */
void runLongBlocks (Report& report,
                    Host& host,
                    const juce::File& plugin,
                    const juce::MemoryBlock& cleanState,
                    const juce::AudioBuffer<float>& freshOutput)
{
    Instance whole (host, report, plugin), sliced (host, report, plugin);

    if (! whole.isValid() || ! sliced.isValid())
        return;

    report.check (whole.announce (smallBlock) && sliced.announce (smallBlock),
                  "the wrapper takes a maximum of " + juce::String (smallBlock) + " samples");

    AllocationCounter::Counts wholeCounts, slicedCounts;
    const auto wholeOutput = whole.processSignal (longBlock, longBlock, wholeCounts);
    const auto slicedOutput = sliced.processSignal (longBlock, smallBlock, slicedCounts);

    int firstDifference = -1;

    for (int i = 0; i < longBlock && firstDifference < 0; ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (wholeOutput.getSample (channel, i) != slicedOutput.getSample (channel, i))
                firstDifference = i;

    const auto what = "one block of " + juce::String (longBlock) + " samples after a maximum of "
                      + juce::String (smallBlock);
    report.check (allFinite (wholeOutput) && wholeOutput.getMagnitude (0, longBlock) > 0.01f,
                  what + " gives finite sound");
    report.check (firstDifference < 0,
                  what + " equals the same audio in blocks of " + juce::String (smallBlock)
                      + (firstDifference < 0
                             ? juce::String()
                             : ", first difference at sample " + juce::String (firstDifference)));
    report.check (wholeCounts.allocations == 0 && wholeCounts.frees == 0
                      && slicedCounts.allocations == 0 && slicedCounts.frees == 0,
                  what + " allocates nothing on the audio thread: "
                      + describeAllocations (wholeCounts)
                      + "; in blocks: " + describeAllocations (slicedCounts));

    checkAfterwards (report, host, whole, cleanState, freshOutput, "a long block");
}

/** Both outputs on one buffer, the second output missing (2.x), and blocks of no samples or a
    negative count: nothing written outside the host's buffers, nothing allocated. */
void runOutputsAndEmptyBlocks (Report& report,
                               Host& host,
                               const juce::File& plugin,
                               const juce::MemoryBlock& cleanState,
                               const juce::AudioBuffer<float>& freshOutput)
{
    Instance session (host, report, plugin);

    if (! session.isValid())
        return;

    session.announce (smallBlock);
    std::uint32_t noise = 99u;

    struct Shape
    {
        const char* name;
        int numSamples;
        bool alias;
        bool nullSecond;
        bool vst2Only;
    };

    // A null channel is a layout the VST3 wrapper refuses with an assertion of the framework's
    // (the host ignores the bus layout); only the 2.x interface lets hosts leave out outputs.
    const Shape shapes[] = {
        {"both outputs on one buffer", 200, true, false, false},
        {"both outputs on one buffer, long", longBlock, true, false, false},
        {"no second output", 200, false, true, true},
        {"no second output, long", longBlock, false, true, true},
        {"a block of no samples", 0, false, false, false},
        {"a block of -1 samples", -1, false, false, false},
        {"a block of INT_MIN samples", INT_MIN, false, false, false},
    };

    for (const auto& shape : shapes)
    {
        if (shape.vst2Only && session.format != Format::vst2)
            continue;

        const auto length = juce::jmax (shape.numSamples, 0);
        HostBuffers buffers (juce::jmax (length, smallBlock));
        buffers.fillInput (0, noise);

        if (shape.alias)
            buffers.aliasOutputs();

        if (shape.nullSecond)
            buffers.outputs[1] = nullptr;

        const auto before = AllocationCounter::get();

        {
            const AllocationCounter::Scope counted;
            session.processRaw (
                buffers.inputPointers(), buffers.outputPointers(), shape.numSamples);
        }

        const auto after = AllocationCounter::get();
        AllocationCounter::Counts used;
        used.allocations = after.allocations - before.allocations;
        used.frees = after.frees - before.frees;

        if (length > 0)
            report.check (buffers.intact (length),
                          juce::String (shape.name)
                              + ": finite output, nothing written outside the host's buffers");
        else
            report.check (buffers.untouched(),
                          juce::String (shape.name) + ": nothing written to the host's buffers");

        report.check (used.allocations == 0 && used.frees == 0,
                      juce::String (shape.name)
                          + " allocates nothing: " + describeAllocations (used));
    }

    // A negative channel count (VST3): refused, nothing read through it.
    if (session.format == Format::vst3)
    {
        HostBuffers buffers (smallBlock);
        session.processRaw (buffers.inputPointers(), buffers.outputPointers(), smallBlock, -1);
        report.check (buffers.untouched(), "buses of -1 channels: nothing written");
    }

    checkAfterwards (
        report, host, session, cleanState, freshOutput, "aliased outputs and empty blocks");
}

/** Maxima the plug-in cannot hold are refused; the previous one stays and plays. */
void runSetups (Report& report,
                Host& host,
                const juce::File& plugin,
                const juce::MemoryBlock& cleanState,
                const juce::AudioBuffer<float>& freshOutput)
{
    Instance session (host, report, plugin);

    if (! session.isValid())
        return;

    report.check (session.announce (blockSize), "the wrapper takes a maximum of 512 samples");
    std::uint32_t noise = 5u;

    for (const int maximum : {0, -1, INT_MIN, INT_MAX, 1 << 30})
    {
        const auto what = "a maximum block size of " + juce::String (maximum);
        const auto before = AllocationCounter::get();
        bool taken = false;

        {
            const AllocationCounter::Scope counted;
            taken = session.announce (maximum);
        }

        const auto allocated = (double)(AllocationCounter::get().bytes - before.bytes);

        if (session.format == Format::vst3)
            report.check (! taken, what + " is refused");

        report.check (allocated <= stateBytes,
                      what + " allocates a bounded amount: "
                          + juce::String (allocated / (1024.0 * 1024.0), 1) + " MB");

        // The kept size plays a block of it without allocating, with both outputs on one
        // buffer (the 2.x wrapper's temporary channels are of the kept size).
        HostBuffers buffers (blockSize);
        buffers.fillInput (0, noise);
        buffers.aliasOutputs();
        const auto beforeBlock = AllocationCounter::get();

        {
            const AllocationCounter::Scope counted;
            session.processRaw (buffers.inputPointers(), buffers.outputPointers(), blockSize);
        }

        const auto afterBlock = AllocationCounter::get();
        report.check (
            buffers.intact (blockSize) && afterBlock.allocations == beforeBlock.allocations,
            "after " + what + ", a block of the previous size plays in place without allocating");
    }

    checkAfterwards (report, host, session, cleanState, freshOutput, "oversized setups");
}

/** 2.x: blocks after effMainsChanged (0), with and without effStopProcess, give silence or
    sound, never a crash, and allocate nothing. */
void runSuspended (Report& report,
                   Host& host,
                   const juce::File& plugin,
                   const juce::MemoryBlock& cleanState,
                   const juce::AudioBuffer<float>& freshOutput)
{
    Instance session (host, report, plugin);

    if (! session.isValid() || session.format != Format::vst2)
        return;

    std::uint32_t noise = 11u;

    for (const bool stopFirst : {false, true})
    {
        session.announce (blockSize);

        if (stopFirst)
            session.dispatch (effStopProcessCode, 0);

        session.dispatch (Vst2::effMainsChanged, 0);
        const auto what =
            juce::String ("a block while suspended") + (stopFirst ? " after effStopProcess" : "");

        for (const bool alias : {false, true})
        {
            HostBuffers buffers (blockSize);
            buffers.fillInput (0, noise);

            if (alias)
                buffers.aliasOutputs();

            const auto before = AllocationCounter::get();

            {
                const AllocationCounter::Scope counted;
                session.processRaw (buffers.inputPointers(), buffers.outputPointers(), blockSize);
            }

            const auto after = AllocationCounter::get();
            report.check (buffers.intact (blockSize),
                          what + (alias ? " (outputs aliased)" : "") + ": finite output in place");
            report.check (after.allocations == before.allocations, what + " allocates nothing");
        }

        session.dispatch (Vst2::effMainsChanged, 1);
        session.dispatch (effStartProcessCode, 0);
    }

    checkAfterwards (report, host, session, cleanState, freshOutput, "blocks while suspended");
}

//==============================================================================
void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
{
    const char bytes[] = {
        (char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value};
    block.append (bytes, 4);
}

void appendLittleEndian64 (juce::MemoryBlock& block, juce::uint64 value)
{
    char bytes[8];

    for (int i = 0; i < 8; ++i)
        bytes[i] = (char)(value >> (8 * i));

    block.append (bytes, 8);
}

void appendBytes (juce::MemoryBlock& block, std::initializer_list<int> bytes, int times = 1)
{
    // Sized once: appending a byte at a time would copy the block for each.
    const auto start = block.getSize();
    block.setSize (start + bytes.size() * (size_t)times);
    auto* out = static_cast<char*> (block.getData()) + start;

    for (int i = 0; i < times; ++i)
        for (const auto byte : bytes)
            *out++ = (char)byte;
}

/** The plug-in's own VST3 state split into the wrapper's framing and its chunk: the chunk is
    the plug-in's blob, then the wrapper's private data. */
struct Vst3State
{
    explicit Vst3State (const juce::MemoryBlock& stateIn) : whole (stateIn)
    {
        const auto* bytes = static_cast<const char*> (whole.getData());
        const auto chunkStart = vstwHeaderSize + bankHeaderSize;

        if (whole.getSize() < chunkStart + 8 || std::memcmp (bytes, "VstW", 4) != 0
            || std::memcmp (bytes + vstwHeaderSize, "CcnK", 4) != 0)
            return;

        const auto blobSize =
            8 + (size_t)juce::ByteOrder::littleEndianInt (bytes + chunkStart + 4) + 1;

        if (chunkStart + blobSize > whole.getSize())
            return;

        blob = juce::MemoryBlock (bytes + chunkStart, blobSize);
        valid = true;
    }

    /** The same framing around another chunk, the bank's sizes set to it. */
    juce::MemoryBlock withChunk (const juce::MemoryBlock& chunk) const
    {
        juce::MemoryBlock result (whole.getData(), vstwHeaderSize + bankHeaderSize);
        auto* bank = static_cast<char*> (result.getData()) + vstwHeaderSize;
        const auto size = (juce::uint32)chunk.getSize();
        juce::MemoryBlock sizes;
        appendBigEndian (sizes, (juce::uint32) (bankHeaderSize - 8) + size);
        appendBigEndian (sizes, size);
        std::memcpy (bank + 4, sizes.getData(), 4);
        std::memcpy (bank + 156, static_cast<const char*> (sizes.getData()) + 4, 4);
        result.append (chunk.getData(), chunk.getSize());
        return result;
    }

    /** The blob with private data after it, framed as the wrapper frames it. */
    juce::MemoryBlock withPrivateData (const juce::MemoryBlock& tree) const
    {
        auto chunk = blob;
        appendLittleEndian64 (chunk, 0);
        chunk.append (tree.getData(), tree.getSize());
        appendLittleEndian64 (chunk, tree.getSize());
        chunk.append (privateDataIdentifier, std::strlen (privateDataIdentifier));
        return withChunk (chunk);
    }

    juce::MemoryBlock whole, blob;
    bool valid = false;
};

/** One crafted state for the VST3 component. */
struct CraftedState
{
    juce::String name;
    juce::MemoryBlock state;
};

std::vector<CraftedState> craftedStates (const Vst3State& own)
{
    std::vector<CraftedState> states;
    states.push_back ({"a 4-byte \"VstW\"", juce::MemoryBlock ("VstW", 4)});
    states.push_back ({"a 4-byte \"CcnK\"", juce::MemoryBlock ("CcnK", 4)});

    {
        // A valid blob, then a private-data size that exceeds the state.
        auto chunk = own.blob;
        appendLittleEndian64 (chunk, 0x10000000);
        chunk.append (privateDataIdentifier, std::strlen (privateDataIdentifier));
        states.push_back ({"a private-data size of 0x10000000", own.withChunk (chunk)});
    }

    {
        // 100 000 nested trees: a type, no properties, one child.
        juce::MemoryBlock tree;
        constexpr int depth = 100000;

        appendBytes (tree, {'n', 0, 0, 1, 1}, depth);

        appendBytes (tree, {'n', 0, 0, 0});
        states.push_back ({"private data nested 100000 deep", own.withPrivateData (tree)});
    }

    {
        // The bypass property as 100 000 nested arrays of one element.
        juce::MemoryBlock tree (privateDataIdentifier, std::strlen (privateDataIdentifier) + 1);
        appendBytes (tree, {1, 1});
        tree.append ("Bypass", 7);

        appendBytes (tree, {1, 1, 7, 1, 1}, 100000);

        appendBytes (tree, {1, 1, 2, 0});
        states.push_back ({"private data of nested arrays", own.withPrivateData (tree)});
    }

    {
        // 2^31 - 1 properties declared in 391 bytes.
        juce::MemoryBlock tree (privateDataIdentifier, std::strlen (privateDataIdentifier) + 1);
        appendBytes (tree, {4, 0xff, 0xff, 0xff, 0x7f});
        tree.setSize (391, true);
        states.push_back ({"private data declaring 2^31-1 properties", own.withPrivateData (tree)});
    }

    {
        // A preset file's header with its chunk list far outside the data.
        juce::MemoryBlock preset ("VST3", 4);
        appendBytes (preset, {1, 0, 0, 0});
        preset.append ("0123456789ABCDEF0123456789ABCDEF", 32);
        appendBytes (preset, {0xf0, 0xff, 0xff, 0x7f, 0, 0, 0, 0});
        preset.setSize (64, true);
        states.push_back ({"a \"VST3\" preset with chunk-list offset 0x7ffffff0", preset});
    }

    return states;
}

/** Gives the state to the instance: bounded in time and memory, the previous settings kept,
    and the instance plays on. */
void checkStateRefused (Report& report,
                        Instance& session,
                        const juce::MemoryBlock& state,
                        const juce::StringPairArray& previous,
                        const juce::String& what)
{
    const auto before = AllocationCounter::get();
    const auto start = juce::Time::getMillisecondCounterHiRes();

    {
        const AllocationCounter::Scope counted;
        session.setState (state);
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto allocated = (double)(AllocationCounter::get().bytes - before.bytes);

    report.check (seconds < stateSeconds && allocated <= stateBytes,
                  what + " is read within bounds: " + juce::String (seconds, 3) + " s, "
                      + juce::String (allocated / (1024.0 * 1024.0), 1) + " MB");
    report.check (session.values() == previous, what + " leaves every setting as it was");

    const auto output = session.process (2);
    report.check (allFinite (output), what + ": the instance plays on, finite");
}

/** Every truncation of the plug-in's own state (VST3 component state, 2.x chunk), then the
    crafted headers and private data (VST3), each refused or read within bounds; every state
    the plug-in writes, with or without the wrapper's private data, restores exactly. */
void runStates (Report& report,
                Host& host,
                const juce::File& plugin,
                const juce::MemoryBlock& cleanState,
                const juce::AudioBuffer<float>& freshOutput,
                const std::function<bool (const juce::String&)>& wanted)
{
    Instance session (host, report, plugin);

    if (! session.isValid())
        return;

    // A state of the plug-in's own that differs from the default the session keeps.
    juce::MemoryBlock own;
    juce::StringPairArray ownValues;

    {
        Instance writer (host, report, plugin);

        if (! writer.isValid())
            return;

        auto parameters = writer.instance->getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValue (i % 2 == 0 ? 0.37f : 0.81f);

        writer.process (2);
        own = writer.format == Format::vst3 ? writer.getState() : writer.getChunk();
        ownValues = writer.values();
    }

    const auto previous = session.values();
    report.check (own.getSize() > 16 && previous.size() > 0 && ownValues != previous,
                  "a state of the plug-in's own that differs from the default: "
                      + juce::String (own.getSize()) + " bytes");

    if (wanted ("truncated-states"))
    {
        int refusedInTime = 0, keptValues = 0, playedOn = 0;
        double slowest = 0.0;
        const auto total = (int)own.getSize() - 4;

        for (size_t length = 4; length < own.getSize(); ++length)
        {
            const juce::MemoryBlock cut (own.getData(), length);
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (session.format == Format::vst3)
                session.setState (cut);
            else
                session.setChunk (cut);

            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            slowest = juce::jmax (slowest, seconds);
            refusedInTime += seconds < stateSeconds ? 1 : 0;
            // Refused, or read whole: the 2.x plug-in's own reader takes a blob whose XML is
            // complete without its final zero byte.
            const auto values = session.values();
            keptValues += values == previous || values == ownValues ? 1 : 0;

            if (values != previous)
            {
                report.note ("a state cut to " + juce::String ((int)length) + " bytes was read: "
                             + (values == ownValues ? "every setting" : "a partial state"));
                session.setState (cleanState);
            }

            HostBuffers buffers (blockSize);
            std::uint32_t noise = 3u;
            buffers.fillInput (0, noise);
            session.processRaw (buffers.inputPointers(), buffers.outputPointers(), blockSize);
            playedOn += buffers.intact (blockSize) ? 1 : 0;
        }

        const auto what =
            "each of the " + juce::String (total) + " truncations of the plug-in's own state";
        report.check (refusedInTime == total,
                      what + " is read in well under a second (slowest " + juce::String (slowest, 3)
                          + " s)");
        report.check (keptValues == total,
                      what + " leaves the settings as they were or restores them all ("
                          + juce::String (keptValues) + " of " + juce::String (total) + ")");
        report.check (playedOn == total, what + " leaves the instance playing, finite");

        checkAfterwards (report, host, session, cleanState, freshOutput, "truncated states");
    }

    if (session.format != Format::vst3)
        return;

    const Vst3State ownState (own);

    if (! report.check (ownState.valid, "the VST3 state has the wrapper's framing and a blob"))
        return;

    if (wanted ("crafted-states"))
    {
        for (const auto& crafted : craftedStates (ownState))
        {
            report.note ("state " + crafted.name + ": " + juce::String (crafted.state.getSize())
                         + " bytes");
            checkStateRefused (report, session, crafted.state, session.values(), crafted.name);
            checkAfterwards (report, host, session, cleanState, freshOutput, crafted.name);
        }
    }

    if (wanted ("own-states"))
    {
        // The state as the wrapper writes it, without the private data, and as the bank record
        // alone (a host that converted a 2.x session).
        const CraftedState forms[] = {
            {"the plug-in's own state", own},
            {"its state without the private data", ownState.withChunk (ownState.blob)},
            {"its bank record alone",
             juce::MemoryBlock (static_cast<const char*> (own.getData()) + vstwHeaderSize,
                                own.getSize() - vstwHeaderSize)},
        };

        for (const auto& form : forms)
        {
            Instance reader (host, report, plugin);

            if (! reader.isValid())
                continue;

            report.check (reader.setState (form.state), form.name + " is taken");
            report.check (reader.values() == ownValues, form.name + " restores every setting");
        }
    }
}
} // namespace

//==============================================================================
void runHostileWrapperCases (Report& report,
                             Host& host,
                             const juce::File& plugin,
                             const juce::MemoryBlock& cleanState,
                             const juce::AudioBuffer<float>& freshOutput,
                             const std::function<bool (const juce::String&)>& wanted)
{
    if (wanted ("long-blocks"))
        runLongBlocks (report, host, plugin, cleanState, freshOutput);

    if (wanted ("outputs-and-empty-blocks"))
        runOutputsAndEmptyBlocks (report, host, plugin, cleanState, freshOutput);

    if (wanted ("setups"))
        runSetups (report, host, plugin, cleanState, freshOutput);

    if (wanted ("suspended"))
        runSuspended (report, host, plugin, cleanState, freshOutput);

    runStates (report, host, plugin, cleanState, freshOutput, wanted);
}
} // namespace CheckHost
