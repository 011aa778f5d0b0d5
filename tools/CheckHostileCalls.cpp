#include "CheckHostileCalls.h"

#include "CheckScenario.h"
#include "IdentityChecks.h"
#include "WindowCapture.h"

#include <chrono>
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
struct ReturnWatchdog::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    bool left = false;
    std::thread thread;
};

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
                std::_Exit (1);
            }
        });
}

ReturnWatchdog::~ReturnWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (impl->mutex);
        impl->left = true;
    }

    impl->wake.notify_all();
    impl->thread.join();
}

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

bool processesFinite (juce::AudioPluginInstance& instance, int numBlocks)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    std::uint32_t noise = 4321u;
    bool finite = true;

    for (int i = 0; i < numBlocks; ++i)
    {
        CheckScenario::fillSignal (block, (std::int64_t)i * block.getNumSamples(), noise);
        instance.processBlock (block, midi);
        finite = finite && allFinite (block);
    }

    return finite;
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
    auto instance = host.load (plugin, 48000.0, 512, error);

    if (! report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error))
        return report.finish ("hostile-view");

    instance->setRateAndBufferSizeDetails (48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    if (format == Format::vst3)
    {
        controller = std::make_unique<Vst3EditController> (*instance, plugin);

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

    instance->releaseResources();
    instance.reset();
    pumpMessagesFor (100);
    return report.finish ("hostile-view " + formatName (format));
}
} // namespace CheckHost
