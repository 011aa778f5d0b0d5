#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ParameterManager.h"
#include "TemplateEffectAudioProcessor.h"

namespace juce
{
// JUCE's own message-queue step (juce_events); it lets a test run the queue for a while
// without modal loops, which the plug-in build does not enable.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTestSupport
{
/** A real processor, for its parameters and records. */
class ProcessorFixture : public ::testing::Test
{
protected:
    TemplateEffectAudioProcessor processor;
    ParameterManager& parameters = processor.parameters;
};

/** A mouse event on c at pos, of a gesture that was pressed at downPos. */
inline juce::MouseEvent mouseEvent (juce::Component& c,
                                    juce::Point<float> pos,
                                    juce::Point<float> downPos,
                                    int numberOfClicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             pos,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure,
                             0.0f,
                             0.0f,
                             0.0f,
                             0.0f,
                             &c,
                             &c,
                             juce::Time(),
                             downPos,
                             juce::Time(),
                             numberOfClicks,
                             pos != downPos);
}

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, int clicks = 1)
{
    return mouseEvent (c, pos, pos, clicks);
}

/** Presses at (x, y), then drags vertically by each offset in turn (pixels, positive down). */
inline void vertDrag (juce::Component& c, float x, float y, std::initializer_list<float> offsets)
{
    const juce::Point<float> down (x, y);
    c.mouseDown (mouseEvent (c, down));
    for (auto dy : offsets)
        c.mouseDrag (mouseEvent (c, {x, y + dy}, down));
    c.mouseUp (mouseEvent (c, {x, y + *(offsets.end() - 1)}, down));
}

/** Runs the message queue until the predicate holds or the time is up; true if it held. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

/** Runs the message queue for a while. */
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** An image of c drawn on its own (its alpha is not applied). */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace EditorTestSupport
