// The VST2 interface's hostile calls: speaker arrangements of absurd channel counts, null
// out-parameters of the dispatcher, scale factors that are not finite or huge.

#include "CheckHostileCalls.h"
#include "IdentityChecks.h"

#include <cmath>
#include <limits>

// The VST2 interface as the framework's VST2 host declares it.
namespace Vst2
{
// Declared inside the namespace before the headers are, so that their mentions of AEffect mean
// Vst2::AEffect and not a type of the same name elsewhere.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace CheckHost
{
namespace
{
// A null record passes through the cast unchanged; both callers check for it before they
// dereference.
Vst2::AEffect* getEffect (juce::AudioPluginInstance& instance)
{
    return static_cast<Vst2::AEffect*> (getRawVst2Effect (instance));
}

// Calls the effect's own function pointer, so the arguments arrive exactly as given here. Each
// call has 10 seconds to return; past that the process ends and the message names the opcode.
Vst2::VstIntPtr
dispatch (Vst2::AEffect& effect, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt)
{
    const ReturnWatchdog watchdog ("dispatcher opcode " + juce::String (opcode), 10000);
    return effect.dispatcher (&effect, opcode, index, value, ptr, opt);
}

// The first character lands in the highest byte: "PreS" gives 0x50726553. The text must have at
// least four characters.
constexpr int fourCharCode (const char* code)
{
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}

// Only the claimed count grows: the speaker array inside the record keeps the fixed size the
// interface declares. A reader that trusts numChannels would run past its end.
Vst2::VstSpeakerArrangement arrangement (int type, int numChannels)
{
    Vst2::VstSpeakerArrangement result{};
    result.type = type;
    result.numChannels = numChannels;
    return result;
}

/** The scale factors no screen means. */
const float hostileScales[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               100.0f,
                               1.0e9f,
                               0.0f,
                               -1.0f};

// The factor travels in the float argument, unfiltered; index and value carry the two codes that
// mark the call as a scale change.
void sendScale (Vst2::AEffect& effect, float scale)
{
    dispatch (effect,
              Vst2::effVendorSpecific,
              fourCharCode ("PreS"),
              fourCharCode ("AeCs"),
              nullptr,
              scale);
}

void runSpeakerArrangements (Report& report, Vst2::AEffect& effect)
{
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    const Vst2::VstSpeakerArrangement stereo = arrangement (Vst2::kSpeakerArrStereo, 2);

    struct Case
    {
        const char* what;
        Vst2::VstSpeakerArrangement in, out;
    };

    // The absurd count appears on both sides, then on one side only, so a check of just the input
    // or just the output would be noticed. 100000 is far from integer overflow, so it has to be
    // refused as a count, and the last case pairs a known type with a count that contradicts it.
    const Case cases[] = {
        {"user-defined INT_MAX channels in and out",
         arrangement (-2, most),
         arrangement (-2, most)},
        {"INT_MIN type, INT_MAX channels in and out",
         arrangement (least, most),
         arrangement (least, most)},
        {"user-defined INT_MAX channels in, stereo out", arrangement (-2, most), stereo},
        {"stereo in, INT_MIN type with INT_MAX channels out", stereo, arrangement (least, most)},
        {"user-defined 100000 channels in and out",
         arrangement (-2, 100000),
         arrangement (-2, 100000)},
        {"stereo type claiming INT_MAX channels",
         arrangement (Vst2::kSpeakerArrStereo, most),
         stereo},
    };

    for (const auto& c : cases)
    {
        // Fresh copies for each case: the call takes writable pointers, and anything written
        // through them must not reach the table. The input record goes in the integer argument,
        // the output record in the pointer.
        auto in = c.in;
        auto out = c.out;
        const auto result =
            dispatch (effect, Vst2::effSetSpeakerArrangement, 0, (Vst2::VstIntPtr)&in, &out, 0.0f);
        report.check (result == 0, juce::String ("effSetSpeakerArrangement refuses ") + c.what);
    }

    auto in = stereo;
    auto out = stereo;
    // Shows that the refusals above are not a blanket no. It comes last, so the checks after this
    // case run with stereo in and out as the latest accepted arrangement.
    report.check (
        dispatch (effect, Vst2::effSetSpeakerArrangement, 0, (Vst2::VstIntPtr)&in, &out, 0.0f) == 1,
        "effSetSpeakerArrangement still takes stereo in and out");
}

void runNullOutParameters (Report& report, Vst2::AEffect& effect)
{
    // Somewhere to write the input arrangement, so that one case has a valid first pointer and
    // only the second one null.
    Vst2::VstSpeakerArrangement* input = nullptr;

    struct Case
    {
        const char* what;
        int opcode, index;
        Vst2::VstIntPtr value;
    };

    // The value is 0 except in the half-null arrangement case. For effGetChunk the index picks the
    // bank (0) or the program (1), and both are asked.
    const Case cases[] = {
        {"effEditGetRect", Vst2::effEditGetRect, 0, 0},
        {"effGetChunk (bank)", Vst2::effGetChunk, 0, 0},
        {"effGetChunk (program)", Vst2::effGetChunk, 1, 0},
        {"effGetInputProperties", Vst2::effGetInputProperties, 0, 0},
        {"effGetOutputProperties", Vst2::effGetOutputProperties, 0, 0},
        {"effGetSpeakerArrangement (both null)", Vst2::effGetSpeakerArrangement, 0, 0},
        {"effGetSpeakerArrangement (output null)",
         Vst2::effGetSpeakerArrangement,
         0,
         (Vst2::VstIntPtr)&input},
        {"effCanDo", Vst2::effCanDo, 0, 0},
    };

    for (const auto& c : cases)
        report.check (dispatch (effect, c.opcode, c.index, c.value, nullptr, 0.0f) == 0,
                      juce::String (c.what) + " with a null pointer is refused");

    // The same calls with somewhere to write still answer.
    Vst2::VstPinProperties pin{};
    report.check (dispatch (effect, Vst2::effGetInputProperties, 0, 0, &pin, 0.0f) == 1,
                  "effGetInputProperties with a record still answers");
    void* chunk = nullptr;
    // The result is the chunk's size in bytes and the pointer is set by the plug-in, which keeps
    // the memory; nothing is freed here.
    report.check (dispatch (effect, Vst2::effGetChunk, 0, 0, &chunk, 0.0f) > 0 && chunk != nullptr,
                  "effGetChunk with somewhere to write still answers");
    char text[] = "receiveVstTimeInfo";
    // No answer is checked: the call only has to return within the watchdog's bound. The text is
    // an array because the argument is a non-const pointer.
    dispatch (effect, Vst2::effCanDo, 0, 0, text, 0.0f);
}
} // namespace

// The short names select the cases and the longer texts go to afterCase. Each case stands alone,
// so running any subset is valid.
void runHostileCallsVst2 (Report& report,
                          juce::AudioPluginInstance& instance,
                          const CaseWanted& wanted,
                          const AfterCase& afterCase)
{
    auto* effect = getEffect (instance);

    if (! report.check (effect != nullptr, "the VST2 instance has an effect record"))
        return;

    if (wanted ("speaker-arrangements"))
    {
        runSpeakerArrangements (report, *effect);
        afterCase ("speaker arrangements of absurd channel counts");
    }

    if (wanted ("null-out-parameters"))
    {
        runNullOutParameters (report, *effect);
        afterCase ("dispatcher calls with null out-parameters");
    }

    if (wanted ("scale-factors"))
    {
        // Without an editor: only remembered for the next one.
        for (const auto scale : hostileScales)
            sendScale (*effect, scale);

        // Puts the factor back before the follow-up checks, so that the last hostile one (-1) is
        // not what the next editor starts with.
        sendScale (*effect, 1.0f);
        afterCase ("scale factors without an editor");
    }
}

// Opens the real editor, then repeats one cycle per hostile factor: send it, idle, pump the loop,
// read the size, render audio. The pump has to precede the reading, since a window may change size
// only once its messages are handled.
void runHostileViewVst2 (Report& report, juce::AudioPluginInstance& instance)
{
    auto* effect = getEffect (instance);

    if (! report.check (effect != nullptr, "the VST2 instance has an effect record"))
        return;

    // The instance hands over a raw pointer and the caller owns it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (! report.check (editor != nullptr, "VST2 editor created"))
        return;

    editor->setTopLeftPosition (30, 30);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessagesFor (500);

    // Asks the plug-in itself, not the host's editor component, so the checks see what the effect
    // reports. The rectangle stays the plug-in's memory. A null one becomes 0 x 0, which fails
    // both the exact and the range check.
    const auto editorSize = [&]
    {
        Vst2::ERect* rect = nullptr;
        dispatch (*effect, Vst2::effEditGetRect, 0, 0, &rect, 0.0f);
        return rect == nullptr
                   ? juce::Rectangle<int>()
                   : juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top);
    };

    auto size = editorSize();
    report.check (size.getWidth() == editorWidth && size.getHeight() == editorHeight,
                  "the open editor reports 344 x 340: " + size.toString());

    for (const auto scale : hostileScales)
    {
        const auto what = "the scale factor " + juce::String (scale);
        sendScale (*effect, scale);

        {
            // The next idle returns: the editor's window does not chase a size X cannot give.
            const ReturnWatchdog watchdog ("effEditIdle after " + what);
            // Called directly, not through dispatch, so that the watchdog with the factor in its
            // message and its longer default bound of 60 seconds applies.
            effect->dispatcher (effect, Vst2::effEditIdle, 0, 0, nullptr, 0.0f);
        }

        pumpMessagesFor (300);
        size = editorSize();
        // Accepts 86 x 85 up to 2753 x 2721: a quarter of the editor's size up to eight times it,
        // plus one pixel for rounding. A plug-in may thus ignore the factor or limit it, but not
        // follow 100 to 34400 x 34000.
        report.check (size.getWidth() >= editorWidth / 4 && size.getHeight() >= editorHeight / 4
                          && size.getWidth() <= editorWidth * largestScaleFactor + 1
                          && size.getHeight() <= editorHeight * largestScaleFactor + 1,
                      "after " + what + " the editor has a sane size: " + size.toString());
        report.check (processesFinite (instance), "finite output after " + what);
    }

    // Returning to the exact size shows that no hostile factor left a lasting effect on the
    // editor.
    sendScale (*effect, 1.0f);
    effect->dispatcher (effect, Vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    pumpMessagesFor (300);
    size = editorSize();
    report.check (size.getWidth() == editorWidth && size.getHeight() == editorHeight,
                  "at scale 1 again the editor reports 344 x 340: " + size.toString());

    // The editor goes while its instance is still alive, and the loop then runs so that the
    // closing of the window can finish.
    editor.reset();
    pumpMessagesFor (200);
}
} // namespace CheckHost
