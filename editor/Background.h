#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's panel: a dark fill with a black title band, cached in an image at the current
    size, and over it three connector lines (two arms from the Speed and Depth knobs to a joint,
    a stem down to the mute switch) and a rounded outline round that switch, drawn on every
    paint at half opacity while Power is off.

    It wants the keyboard focus, so a click on an empty part of the editor takes the focus from
    an open value-entry field, which then commits. Message thread only.
*/
class Background : public juce::Component
{
public:
    Background();
    ~Background() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Renders the panel and title band at the current size into cachedImage. At a zero width
        or height there is nothing to cache: the image is released and paint draws only the
        lines and the outline. Past largestCachedSide on either side, or when the image's
        memory cannot be had, no image is kept either and paint draws the panel and band
        straight into the context, which costs only the area being painted. */
    void rebuildCache();
    void drawBackground (juce::Graphics& g);

    juce::Image cachedImage;
    /** 0: panel fill; 1: lines and outline. */
    juce::Colour colours[2]{juce::Colour (0xff000000), juce::Colour (0xffffffff)};
    /** Power is on: lines and outline at full opacity. Written by the editor's timer. */
    bool enabled = true;

    /** Height of the black title band, in pixels. */
    static constexpr int titleBandHeight = 37;

    /** The widest and tallest cache image, in pixels: a few times the editor's own fixed size
        (344 x 340), so any size the editor can take is cached while a size forced on the
        component from outside never allocates more than 4 MB. */
    static constexpr int largestCachedSide = 1024;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Background)
};
