#pragma once

#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's own one-message dispatcher (juce_events): pumps the message queue without the modal
// loops that the plug-in is built without.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTestSupport
{
/** Runs the message loop until the condition holds or a generous bound passes; returns whether
    it held. Used to let asynchronous framework messages arrive, never to time anything. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Renders a component and its children, as its parent would, into an ARGB image cleared to
    transparent. */
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Renders only the component's own paint into a transparent image of the given size. */
inline juce::Image paintOnly (juce::Component& c, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

/** Each channel of a within tolerance of b. */
inline ::testing::AssertionResult coloursNear (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    auto near = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    if (near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed())
        && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "0x" << a.toDisplayString (true) << " is not near 0x" << b.toDisplayString (true);
}

inline ::testing::AssertionResult
pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 1)
{
    auto r = coloursNear (image.getPixelAt (x, y), expected, tolerance);
    if (! r)
        r << " at (" << x << ", " << y << ")";
    return r;
}

/** The smallest rectangle holding every pixel whose alpha is above the threshold; empty when
    there is none. */
inline juce::Rectangle<int>
opaqueArea (const juce::Image& image, juce::Rectangle<int> within, int alphaThreshold = 0)
{
    juce::Rectangle<int> area;
    bool found = false;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                const juce::Rectangle<int> p (x, y, 1, 1);
                area = found ? area.getUnion (p) : p;
                found = true;
            }
    return area;
}

/** The largest alpha in the area. */
inline int maxAlpha (const juce::Image& image, juce::Rectangle<int> within)
{
    int result = 0;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            result = std::max (result, (int)image.getPixelAt (x, y).getAlpha());
    return result;
}

/** A mouse event at a local position of the component, with the given buttons and clicks. */
inline juce::MouseEvent
mouseEventAt (juce::Component& c,
              juce::Point<float> position,
              juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
              int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &c,
                             &c,
                             now,
                             position,
                             now,
                             clicks,
                             false);
}

/** Saves the image as a PNG under the directory named by ORVANTA_TEST_ARTIFACTS, when set, so
    CI keeps the rendered editor for inspection. */
inline void keepArtifact (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("ORVANTA_TEST_ARTIFACTS", {});
    if (dir.isEmpty())
        return;
    const juce::File folder (dir);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace EditorTestSupport
