/*
 * Checks a created VST2 instance by reading its effect record and calling the record's dispatcher,
 * and compares the answers with fixed expected values. Both public functions first fetch the
 * record from the instance and stop when it is null. Identity, counts and flags are plain fields,
 * while strings, versions and can-do answers come through two small wrappers around the
 * dispatcher. The arrangement query calls the dispatcher itself, since it needs both the value and
 * the pointer argument.
 */
#include "IdentityChecks.h"

// The VST2 interface as the framework's VST2 host declares it.
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace CheckHost
{
namespace
{
/** The effect record of a VST2 instance, or null for another format. */
Vst2::AEffect* getEffect (juce::AudioPluginInstance& instance)
{
    return static_cast<Vst2::AEffect*> (getRawVst2Effect (instance));
}

juce::String dispatchString (Vst2::AEffect& effect, int opcode)
{
    // Zero-filled, so an opcode that writes nothing reads back as an empty string.
    char text[256] = {};
    effect.dispatcher (&effect, opcode, 0, 0, text, 0.0f);
    return juce::String::fromUTF8 (text);
}

Vst2::VstIntPtr dispatchValue (Vst2::AEffect& effect, int opcode, void* ptr = nullptr)
{
    return effect.dispatcher (&effect, opcode, 0, 0, ptr, 0.0f);
}

constexpr int fourCharCode (const char* code)
{
    // The first character lands in the highest byte: "VstP" becomes 0x56737450.
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}
} // namespace

void checkVst2Effect (Report& report, juce::AudioPluginInstance& instance)
{
    auto* effect = getEffect (instance);

    // Everything below dereferences the record, so this check alone ends the function; later
    // mismatches let the remaining checks run.
    if (! report.check (effect != nullptr, "the VST2 instance has an effect record"))
        return;

    report.expectEqual (effect->magic, fourCharCode ("VstP"), "effect magic");
    report.expectEqual (effect->uniqueID, fourCharCode ("Od4v"), "unique ID");
    report.expectEqual (effect->version, 0x10001, "effect version");
    report.expectEqual (effect->numInputs, 2, "inputs");
    report.expectEqual (effect->numOutputs, 2, "outputs");
    report.expectEqual (effect->numPrograms, 1, "programs");
    report.expectEqual (effect->numParams, 9, "parameters");

    const auto flags = (int)effect->flags;
    // All three bits must be set; masking lets other flags be present without failing this check.
    const auto required =
        Vst2::effFlagsHasEditor | Vst2::effFlagsCanReplacing | Vst2::effFlagsProgramChunks;
    report.check ((flags & required) == required, "flags include editor, replacing and chunks");
    report.check ((flags & Vst2::effFlagsIsSynth) == 0, "flags: not a synth");
    report.check ((flags & Vst2::effFlagsCanDoubleReplacing) == 0, "flags: no double precision");
    report.note ("VST2 flags 0x" + juce::String::toHexString (flags));

    report.expectEqual (dispatchString (*effect, Vst2::effGetVendorString),
                        juce::String ("Quintal"),
                        "vendor string");
    report.expectEqual (dispatchString (*effect, Vst2::effGetEffectName),
                        juce::String ("Orvanta Dravel"),
                        "effect name");
    report.expectEqual (dispatchString (*effect, Vst2::effGetProductString),
                        juce::String ("Orvanta Dravel"),
                        "product string");
    report.expectEqual (
        (int)dispatchValue (*effect, Vst2::effGetVendorVersion), 0x10001, "vendor version");
    report.expectEqual ((int)dispatchValue (*effect, Vst2::effGetPlugCategory),
                        (int)Vst2::kPlugCategEffect,
                        "category");
    report.expectEqual ((int)dispatchValue (*effect, Vst2::effGetVstVersion), 2400, "VST version");
    report.expectEqual (
        (int)dispatchValue (*effect, Vst2::effGetCurrentMidiProgram), -1, "current MIDI program");

    struct CanDo
    {
        const char* text;
        juce::int64 answer;
    };

    // By VST2 convention 1 means yes, -1 no and 0 don't know. The last entry checks that an
    // unrecognised text gets 0 rather than a yes or no.
    const CanDo canDos[] = {
        {"receiveVstEvents", -1},
        {"receiveVstMidiEvent", -1},
        {"receiveVstMidiEvents", -1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"sendVstMidiEvents", -1},
        {"receiveVstTimeInfo", 1},
        {"conformsToWindowRules", 1},
        {"supportsViewDpiScaling", 1},
        {"bypass", 1},
        {"openCloseAnyThread", -1},
        {"MPE", 0},
        {"hasCockosExtensions", (juce::int64)0xbeef0000},
        {"somethingUnknown", 0},
    };

    // Only the 0xbeef0000 entry exceeds 0xffff. If the dispatcher's answer arrives sign-extended,
    // it is -1091633152, which the cast through juce::uint32 turns back into 3203334144, the value
    // in the table. The small answers skip the cast, so -1 still compares as -1.
    for (const auto& canDo : canDos)
    {
        auto answer =
            (juce::int64)dispatchValue (*effect, Vst2::effCanDo, const_cast<char*> (canDo.text));

        // The Cockos answer is a 32-bit pattern; compare it as one.
        if (canDo.answer > 0xffff)
            answer = (juce::int64) (juce::uint32)answer;

        report.expectEqual (answer, canDo.answer, juce::String ("can-do \"") + canDo.text + "\"");
    }
}
} // namespace CheckHost

namespace CheckHost
{
bool vst2AcceptsArrangement (juce::AudioPluginInstance& instance,
                             const juce::AudioChannelSet& in,
                             const juce::AudioChannelSet& out)
{
    auto* effect = getEffect (instance);

    if (effect == nullptr)
        return false;

    const auto fill =
        [] (Vst2::VstSpeakerArrangement& arrangement, const juce::AudioChannelSet& set)
    {
        arrangement = {};
        arrangement.numChannels = set.size();

        // Any set other than mono or stereo is labelled 5.1, so callers should pass only those
        // three layouts; the channel count still comes from the set itself.
        if (set == juce::AudioChannelSet::mono())
            arrangement.type = Vst2::kSpeakerArrMono;
        else if (set == juce::AudioChannelSet::stereo())
            arrangement.type = Vst2::kSpeakerArrStereo;
        else
            arrangement.type = Vst2::kSpeakerArr51;
    };

    Vst2::VstSpeakerArrangement input, output;
    fill (input, in);
    fill (output, out);
    // The input arrangement travels as an integer in the value argument and the output one in the
    // pointer argument; a nonzero answer means accepted.
    return effect->dispatcher (
               effect, Vst2::effSetSpeakerArrangement, 0, (Vst2::VstIntPtr)&input, &output, 0.0f)
           != 0;
}
} // namespace CheckHost
