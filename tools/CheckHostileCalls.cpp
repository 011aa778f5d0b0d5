/*
 * Drives the hostile-call checks from the host's side and holds the helpers that the per-format
 * files share. The hostile command enters through runHostileCalls, which hands a loaded instance
 * to the runner for the plug-in's format. The hostile-view command does its own loading: it
 * prepares the display, loads and prepares the instance, runs the view calls of that format, then
 * checks the audio, the saved state and the level against a fresh instance. That order matters,
 * because the closing checks judge what the view calls left behind. A watchdog thread bounds calls
 * that may not return, and pumpMessagesFor gives windows time to react between calls.
 */
#include "CheckHostileCalls.h"

#include "CheckScenario.h"
#include "IdentityChecks.h"
#include "WindowCapture.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace juce
{
// JUCE's own one-message dispatcher (juce_events): the check host runs the message loop by
// hand, without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace CheckHost
{
// Shared by the guarded scope and the timing thread; left is read and written only with mutex
// held.
struct ReturnWatchdog::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    bool left = false;
    std::thread thread;
};

// Starts the clock and returns at once. The predicate is tested before the first wait and after
// each wake-up, so neither a spurious wake-up nor a scope left before the thread got going counts
// as a hang.
ReturnWatchdog::ReturnWatchdog (const juce::String& what, int boundMs)
    : impl (std::make_unique<Impl>())
{
    impl->thread = std::thread (
        [this, text = what.toStdString(), boundMs]
        {
            std::unique_lock<std::mutex> lock (impl->mutex);

            if (! impl->wake.wait_for (
                    lock, std::chrono::milliseconds (boundMs), [this] { return impl->left; }))
            {
                std::cout << "FAIL: " << text << " did not return within " << boundMs << " ms"
                          << std::endl;
                // The guarded call is still stuck on another thread, so a normal exit could block
                // in destructors. _Exit skips them and need not flush streams, which is why the
                // message above ends in std::endl.
                std::_Exit (1);
            }
        });
}

ReturnWatchdog::~ReturnWatchdog()
{
    {
        // Setting the flag under the lock closes the gap between the waiter's test and its sleep,
        // where a notification would be lost.
        const std::lock_guard<std::mutex> lock (impl->mutex);
        impl->left = true;
    }

    impl->wake.notify_all();
    // The thread uses impl, which is destroyed after this body, so it has to finish first.
    impl->thread.join();
}

// The deadline is tested between turns, so one slow message or callback can overrun it. An empty
// queue costs a 2 ms sleep, so 300 ms of idling is about 150 turns at most.
void pumpMessagesFor (int milliseconds, const std::function<void()>& alsoEachTurn)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
    {
        if (alsoEachTurn)
            alsoEachTurn();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The test signal through the instance, from its start; the whole output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int numBlocks)
{
    return CheckScenario::processSignal (instance, numBlocks, blockSize, 4321u);
}

/** After the plug-in's own default state and a valid prepare, the instance plays at a fresh
    instance's level (within 1 dB per channel, after the first blocks: the sweep's phase may
    differ after a session's history, its level may not). */
void checkPlaysAsFresh (Report& report,
                        Host& host,
                        const juce::File& plugin,
                        juce::AudioPluginInstance& instance)
{
    juce::String error;
    auto fresh = host.load (plugin, sampleRate, blockSize, error);

    if (! report.check (fresh != nullptr, "load a fresh instance: " + error))
        return;

    fresh->setRateAndBufferSizeDetails (sampleRate, blockSize);
    fresh->prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock clean;
    // Taken before the fresh instance renders anything, so the state handed over holds no trace of
    // the test signal.
    fresh->getStateInformation (clean);

    instance.setStateInformation (clean.getData(), (int)clean.getSize());
    instance.releaseResources();
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // 480 blocks of 512 samples are 245760 samples, 5.12 s at 48 kHz. The first 16 blocks (8192
    // samples, about 0.17 s) are left out of the level but not out of the finite check.
    constexpr int blocks = 480, settleBlocks = 16;
    const auto expected = render (*fresh, blocks);
    const auto actual = render (instance, blocks);
    const auto start = settleBlocks * blockSize;
    const auto length = actual.getNumSamples() - start;
    bool same = allFinite (actual);
    juce::String levels;

    for (int channel = 0; channel < 2; ++channel)
    {
        // Positive when the instance is louder. RMS levels of 0.5 against 0.45 differ by 0.92 dB
        // and pass; 0.5 against 0.44 differ by 1.11 dB and fail. The -200 dB floor keeps a silent
        // channel from giving infinity, so two silent channels differ by 0.
        const auto difference =
            juce::Decibels::gainToDecibels (actual.getRMSLevel (channel, start, length), -200.0f)
            - juce::Decibels::gainToDecibels (expected.getRMSLevel (channel, start, length),
                                              -200.0f);
        same = same && std::abs (difference) <= 1.0f;
        levels << (channel == 0 ? "" : ", ") << juce::String (difference, 2) << " dB";
    }

    report.check (same,
                  "after the view calls, a clean state and a valid prepare, the output is at a "
                  "fresh instance's level ("
                      + levels + " from it)");

    fresh->releaseResources();
}
} // namespace

bool processesFinite (juce::AudioPluginInstance& instance, int numBlocks)
{
    return allFinite (render (instance, numBlocks));
}

void runHostileCalls (Report& report,
                      juce::AudioPluginInstance& instance,
                      const juce::File& plugin,
                      std::unique_ptr<Vst3EditController>& controller,
                      const CaseWanted& wanted,
                      const AfterCase& afterCase)
{
    if (formatOf (plugin) == Format::vst3)
        runHostileCallsVst3 (report, instance, plugin, controller, wanted, afterCase);
    else
        runHostileCallsVst2 (report, instance, wanted, afterCase);
}

int runHostileView (const Arguments& args)
{
    Report report;

    if (args.size() < 1)
    {
        std::cerr << "usage: OrvantaCheckHost hostile-view <plug-in>\n";
        return 2;
    }

    // Before anything opens the display.
    if (! report.check (WindowCapture::prepareDisplay(),
                        "an X display (run under a virtual X server)"))
        return report.finish ("hostile-view");

    const auto plugin = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const auto format = formatOf (plugin);
    Host host;
    juce::String error;

    // The edit controller outlives the instance (see Vst3EditController).
    std::unique_ptr<Vst3EditController> controller;
    auto instance = host.load (plugin, sampleRate, blockSize, error);

    if (! report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error))
        return report.finish ("hostile-view");

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    if (format == Format::vst3)
    {
        controller = std::make_unique<Vst3EditController> (*instance, plugin);

        // An invalid controller skips only the view calls; the checks further down still run on
        // the instance.
        if (report.check (controller->isValid(), "VST3 edit controller: " + controller->getError()))
            runHostileViewVst3 (report, *instance, *controller);
    }
    else
    {
        runHostileViewVst2 (report, *instance);
    }

    report.check (processesFinite (*instance), "finite output after the view calls");
    report.check (readPluginStateXml (*instance, format) != nullptr,
                  "the state reads back after the view calls");
    checkPlaysAsFresh (report, host, plugin, *instance);

    instance->releaseResources();
    // Destroyed by hand while the controller still exists, so that the loop below can deliver what
    // the teardown posted.
    instance.reset();
    pumpMessagesFor (100);
    return report.finish ("hostile-view " + formatName (format));
}
} // namespace CheckHost
