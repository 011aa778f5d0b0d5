#pragma once

// The hostile-host command's host calls: the calls of both plug-in interfaces that a careless
// host makes with out-of-range, null, huge or non-finite arguments, sent straight to the raw
// interfaces of a loaded instance (the framework's hosting never sends them). Each must be
// refused or limited, and leave the instance playing as before.
//
// The cases that open no window run inside the hostile command; those that need the editor in a
// window (sizes and scale factors) form the hostile-view command, run under a (virtual) display.

#include "CheckHost.h"

#include <functional>
#include <memory>

namespace CheckHost
{
class Vst3EditController;

/** Which cases run (by name), and what the hostile command checks after each one: finite
    output, a saved state that reads back, a clean state that plays as a fresh instance. */
using CaseWanted = std::function<bool (const juce::String& name)>;
using AfterCase = std::function<void (const juce::String& name)>;

/** Runs the calls that need no window on the instance. A VST3 edit controller is made in
    controller when there is none yet; it must outlive the instance (see Vst3EditController). */
void runHostileCalls (Report& report,
                      juce::AudioPluginInstance& instance,
                      const juce::File& plugin,
                      std::unique_ptr<Vst3EditController>& controller,
                      const CaseWanted& wanted,
                      const AfterCase& afterCase);

/** The hostile-view command: the editor of each format in a window, then view sizes past
    reason (VST3 onSize and checkSizeConstraint) and scale factors that are not finite or huge
    (VST3 setContentScaleFactor, the VST2 vendor-specific scale call followed by effEditIdle).
    The view keeps its fixed size, every call returns, audio stays finite and the state still
    reads back.

        OrvantaCheckHost hostile-view <plug-in>          (needs a display) */
int runHostileView (const Arguments& args);

//==============================================================================
// Shared by the per-format files (the VST3 SDK's and the VST2 interface's names are kept in
// separate files).

/** Ends the process with a failure message when the scope is not left within the bound: a call
    that never returns (an endless loop in the plug-in) fails the check instead of hanging it.
    The bound only tells a hang from a slow machine (sanitizer builds, a loaded CI host); it
    times nothing. */
class ReturnWatchdog
{
public:
    ReturnWatchdog (const juce::String& what, int boundMs = 60000);
    ~ReturnWatchdog();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/** Runs the host's message loop (and the extra work, e.g. a VST3 run loop) for the time given. */
void pumpMessagesFor (int milliseconds, const std::function<void()>& alsoEachTurn = {});

/** Processes a few blocks of the test signal; true when the output is finite. */
bool processesFinite (juce::AudioPluginInstance& instance, int numBlocks = 8);

/** The editor's own fixed size. */
constexpr int editorWidth = 344;
constexpr int editorHeight = 340;
/** The largest scale factor the wrappers take; the editor is at most this many times its size. */
constexpr float largestScaleFactor = 8.0f;

void runHostileCallsVst3 (Report& report,
                          juce::AudioPluginInstance& instance,
                          const juce::File& plugin,
                          std::unique_ptr<Vst3EditController>& controller,
                          const CaseWanted& wanted,
                          const AfterCase& afterCase);
void runHostileCallsVst2 (Report& report,
                          juce::AudioPluginInstance& instance,
                          const CaseWanted& wanted,
                          const AfterCase& afterCase);

void runHostileViewVst3 (Report& report,
                         juce::AudioPluginInstance& instance,
                         Vst3EditController& controller);
void runHostileViewVst2 (Report& report, juce::AudioPluginInstance& instance);
} // namespace CheckHost
