/*
 * Opens a plug-in's editor in a real window twice while a second thread keeps processing audio,
 * and checks that the editor draws and that audio survives its closing. The calling thread runs
 * the message loop by hand through pumpUntil and pumpFor, so windows only make progress inside
 * those calls. AudioThread shares the instance with the editor code and reports back through
 * atomics. The instance must be prepared before that thread starts, and the thread must be joined
 * before the instance is released.
 */
#include "CheckWindow.h"

#include "CheckScenario.h"
#include "WindowCapture.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace juce
{
// JUCE's own one-message dispatcher (juce_events): the check host runs the message loop by
// hand, without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace CheckHost
{
namespace
{
constexpr int editorWidth = 344;
constexpr int editorHeight = 340;
constexpr int giveUpAfterMs = 15000;

/** Runs the message loop until the condition holds or the bound passes. */
template <typename Condition>
bool pumpUntil (Condition condition, int boundMs = giveUpAfterMs)
{
    // The condition is tested before the time limit and before each single message, so one that
    // already holds returns true without dispatching anything. The limit is only looked at between
    // steps: a slow condition or message can overrun it.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32)boundMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    // The bound lies a second beyond the wait, so the condition normally ends it: 300 ms of
    // pumping gets a bound of 1300 ms.
    pumpUntil ([until] { return juce::Time::getMillisecondCounter() >= until; },
               milliseconds + 1000);
}

/** A host's audio thread: blocks of the test signal through the instance, back to back with a
    short pause, until stopped. */
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& p, int channelCount, int samplesPerBlock)
        : instance (p), buffer (channelCount, samplesPerBlock)
    {
        // Started in the constructor body, when the buffer and the flags that run() uses are
        // already initialised.
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    // Returns once the block in progress has finished. The joinable test makes a second call
    // harmless, which happens when the destructor follows an explicit stop.
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const { return blocks.load(); }
    bool allOutputFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::MidiBuffer midi;
        std::uint32_t noise = 1234u;
        std::int64_t frame = 0;

        while (running.load())
        {
            CheckScenario::fillSignal (buffer, frame, noise);
            instance.processBlock (buffer, midi);
            // Carries the frame position on, so the sines continue across block borders: with 512
            // samples the blocks start at 0, 512, 1024.
            frame += buffer.getNumSamples();

            if (! allFinite (buffer))
                finite = false;

            // Counted after processing, so a rising count shows that processBlock has returned.
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& instance;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread thread;
};

juce::Image toImage (const WindowCapture::Pixels& pixels)
{
    juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (
                x, y, juce::Colour (pixels.argb[(size_t)y * (size_t)pixels.width + (size_t)x]));

    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // JUCE's file stream appends to an existing file, so an old capture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The editor as drawn shows its panel colour and its black title band at points where no
    control draws. */
bool showsTheEditor (const juce::Image& image)
{
    // The points below reach x 343, the last column of a 344 pixel wide editor. A larger image is
    // accepted, and the colours must match exactly.
    if (image.getWidth() < editorWidth || image.getHeight() < editorHeight)
        return false;

    const juce::Colour panel (0xff121a1f);
    const juce::Point<int> panelPoints[] = {{20, 320}, {330, 330}, {5, 60}};
    const juce::Point<int> bandPoints[] = {{250, 3}, {343, 36}};

    for (auto p : panelPoints)
        if (image.getPixelAt (p.x, p.y) != panel)
            return false;

    for (auto p : bandPoints)
        if (image.getPixelAt (p.x, p.y) != juce::Colours::black)
            return false;

    return true;
}

/** Opens the editor in a window, optionally captures it, and closes it while audio runs. */
void openCaptureAndClose (juce::AudioPluginInstance& instance,
                          AudioThread& audio,
                          Report& report,
                          const juce::File* pngFile,
                          const juce::String& round)
{
    // Owned here, so the reset further down destroys the editor and its window while the instance
    // lives on.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (! report.check (editor != nullptr, round + ": editor created"))
        return;

    editor->setTopLeftPosition (30, 30);
    editor->addToDesktop (0);
    editor->setVisible (true);

    report.check (pumpUntil (
                      [&] {
                          return editor->getWidth() == editorWidth
                                 && editor->getHeight() == editorHeight;
                      }),
                  round + ": editor size " + juce::String (editor->getWidth()) + " x "
                      + juce::String (editor->getHeight()) + ", expected 344 x 340");

    if (pngFile != nullptr)
    {
        juce::Image captured;
        std::string error;

        // Captures again and again until the expected colours appear, since the window may not be
        // mapped or painted at first. Each successful capture replaces the last.
        const bool drawn = pumpUntil (
            [&]
            {
                WindowCapture::Pixels pixels;
                auto* peer = editor->getPeer();

                if (peer == nullptr
                    || ! WindowCapture::capture (
                        (std::uintptr_t)peer->getNativeHandle(), pixels, error))
                    return false;

                captured = toImage (pixels);
                return showsTheEditor (captured);
            });

        // Written even if the colours did not match, so that a failed check leaves a picture to
        // look at.
        if (captured.isValid())
            report.check (writePng (captured, *pngFile), "write " + pngFile->getFullPathName());

        report.check (drawn,
                      round + ": the window shows the editor's panel and title band"
                          + (error.empty() ? juce::String() : " (" + juce::String (error) + ")"));
    }
    else
    {
        pumpFor (300);
    }

    // The host closes the window while the audio thread keeps processing.
    const auto blocksBeforeClose = audio.getBlocks();
    editor.reset();
    // Needs at least 21 further blocks: from a count of 150 it waits for 171. A thread stuck in
    // processBlock would run into the time limit and fail the check.
    report.check (pumpUntil ([&] { return audio.getBlocks() > blocksBeforeClose + 20; }),
                  round + ": audio keeps running while and after the editor closes");
    pumpFor (100);
}
} // namespace

int runWindow (const Arguments& args)
{
    Report report;

    if (args.size() < 2)
    {
        std::cerr << "usage: OrvantaCheckHost window <plug-in> <output.png>\n";
        // Wrong usage returns 2, apart from the 1 that failed checks give.
        return 2;
    }

    // Before anything opens the display.
    if (! report.check (WindowCapture::prepareDisplay(),
                        "an X display (run under a virtual X server)"))
        return report.finish ("window");

    // Relative paths are resolved against the working directory; absolute ones are taken as they
    // are.
    const auto plugin = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const auto pngFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    Host host;
    juce::String error;
    auto instance = host.load (plugin, 48000.0, 512, error);

    if (! report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error))
        return report.finish ("window");

    instance->setRateAndBufferSizeDetails (48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    if (report.check (instance->hasEditor(), "has an editor"))
    {
        // Processing begins at once, hence the prepareToPlay above. Both windows share this one
        // thread, so the second opens on an instance that has been running and has already closed
        // an editor.
        AudioThread audio (*instance, instance->getTotalNumOutputChannels(), 512);
        openCaptureAndClose (*instance, audio, report, &pngFile, "first window");
        openCaptureAndClose (*instance, audio, report, nullptr, "second window");
        // Joined before the result is read, so the last block counts too, and before
        // releaseResources below.
        audio.stop();
        report.check (audio.allOutputFinite(), "finite output throughout");
    }

    instance->releaseResources();
    instance.reset();
    // Lets messages still queued after the instance is gone be delivered while the host object
    // exists.
    pumpFor (100);

    return report.finish ("window");
}
} // namespace CheckHost
