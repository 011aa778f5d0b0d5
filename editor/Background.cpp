#include "Background.h"

Background::Background()
{
    setWantsKeyboardFocus (true);
}

Background::~Background() = default;

void Background::resized()
{
    rebuildCache();
}

void Background::rebuildCache()
{
    const int w = getWidth();
    const int h = getHeight();

    cachedImage = juce::Image();

    // A zero-sized image is illegal in JUCE: with nothing to cover, keep no cache at all. A
    // size past the limit is drawn directly instead of allocating an image of that size.
    if (w <= 0 || h <= 0 || w > largestCachedSide || h > largestCachedSide)
        return;

    // Not cleared first: drawBackground fills every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);

    // The pixel memory is allocated without throwing: a failed allocation leaves an image
    // with no pixels, which must not be drawn into.
    if (juce::Image::BitmapData (image, juce::Image::BitmapData::writeOnly).data == nullptr)
        return;

    {
        juce::Graphics ig (image);
        drawBackground (ig);
    }
    cachedImage = image;
}

void Background::drawBackground (juce::Graphics& g)
{
    g.fillAll (colours[0]);
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0, 0, getWidth(), titleBandHeight);
}

void Background::paint (juce::Graphics& g)
{
    // Drawn before any colour is set: at the context's full opacity whatever Power says.
    if (cachedImage.isValid())
        g.drawImage (
            cachedImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else if (getWidth() > 0 && getHeight() > 0)
    {
        // Too large to cache: drawn straight into the context, inside the component only.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (getLocalBounds());
        drawBackground (g);
    }

    // Half opacity is the alpha byte 127 (0.5 x 255.996, truncated), as in the other dimmed
    // texts of the editor; JUCE 7's withAlpha (0.5f) would round to 128.
    const auto alpha = (juce::uint8) (enabled ? 255 : 127);
    const auto line = colours[1];
    const auto full = line.withAlpha (alpha);
    const auto dark = line.withBrightness (0.5f).withAlpha (alpha);
    const float thickness = 1.0f;

    // Left arm, from inside the Speed knob to the joint: one solid colour.
    g.setColour (full);
    g.drawLine (91.0f, 152.0f, 172.0f, 192.0f, thickness);

    // Right arm, from inside the Depth knob: dark at its outer end, full at the joint.
    g.setGradientFill (juce::ColourGradient (dark, 252.0f, 152.0f, full, 172.0f, 192.0f, false));
    g.drawLine (252.0f, 152.0f, 172.0f, 192.0f, thickness);

    // Stem from the joint down to the mute switch: full at the joint, dark at the bottom.
    g.setGradientFill (juce::ColourGradient (full, 172.0f, 191.0f, dark, 172.0f, 296.0f, false));
    g.drawLine (172.0f, 191.0f, 172.0f, 296.0f, thickness);

    // Outline 2 pixels outside the mute switch at (139, 299, 66, 18).
    g.setColour (full);
    g.drawRoundedRectangle (137.0f, 297.0f, 70.0f, 22.0f, 3.0f, thickness);
}
