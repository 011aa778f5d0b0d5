#include "Background.h"

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour panel (0xff121a1f);
const juce::Colour lines (0xff87f6d6);
const juce::Colour black (0xff000000);

struct EditorBackground : public ::testing::Test
{
    // Colours go in before any setSize(), because the panel takes its fill when the cache is
    // built.
    EditorBackground()
    {
        background.colours[0] = panel;
        background.colours[1] = lines;
    }

    Background background;
};

/** Per-channel distance of a pixel from a colour, summed. */
int distance (juce::Colour c, juce::Colour from)
{
    return std::abs (c.getRed() - from.getRed()) + std::abs (c.getGreen() - from.getGreen())
           + std::abs (c.getBlue() - from.getBlue());
}

/** A point on one of the fixed lines, with the direction across it. Anti-aliasing spreads a
    1-pixel line over two or three pixels; summing across the line gives a measure of its ink
    that does not depend on where the line falls inside a pixel. */
struct LinePoint
{
    // Doubles as the lookup key for ink() and the failure message, so the spelling must match
    // exactly.
    const char* what;
    int x, y;
    // True where the line runs mostly sideways, so that the samples are stacked in y.
    bool acrossIsVertical;
};

const LinePoint linePoints[] = {
    {"left arm, outer", 100, 156, true},
    {"left arm, joint", 163, 187, true},
    {"right arm, outer", 245, 155, true},
    {"right arm, joint", 180, 188, true},
    {"stem, joint", 172, 200, false},
    {"stem, bottom", 172, 290, false},
    {"outline, left edge", 137, 308, false},
    {"outline, bottom edge", 180, 319, true},
};

int ink (const juce::Image& image, const LinePoint& p, juce::Colour panelColour)
{
    int sum = 0;
    // Takes seven pixels centred on the point: "left arm, outer" reads (100, 153) to (100, 159).
    // One fully covered pixel of the line colour over the panel adds 117 + 220 + 183 = 520.
    for (int d = -3; d <= 3; ++d)
        sum += p.acrossIsVertical ? distance (image.getPixelAt (p.x, p.y + d), panelColour)
                                  : distance (image.getPixelAt (p.x + d, p.y), panelColour);
    return sum;
}

// Looks the point up by name. An unknown name fails the test without stopping it and counts as no
// ink.
int ink (const juce::Image& image, const char* what, juce::Colour panelColour = panel)
{
    for (auto& p : linePoints)
        if (juce::String (p.what) == what)
            return ink (image, p, panelColour);
    ADD_FAILURE() << "no line point " << what;
    return 0;
}
} // namespace

TEST_F (EditorBackground, StartsWithBlackAndWhiteAndWantsFocus)
{
    Background fresh;
    EXPECT_EQ (fresh.colours[0].getARGB(), 0xff000000u);
    EXPECT_EQ (fresh.colours[1].getARGB(), 0xffffffffu);
    EXPECT_TRUE (fresh.enabled);
    EXPECT_FALSE (fresh.cachedImage.isValid());
    EXPECT_TRUE (fresh.getWantsKeyboardFocus());
}

TEST_F (EditorBackground, PanelWithTitleBandUnderTheLines)
{
    background.setSize (344, 340);
    ASSERT_TRUE (background.cachedImage.isValid());
    EXPECT_EQ (background.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 344, 340));

    const auto image = render (background);
    // The band fills rows 0 to 36 and the panel starts at row 37, so both sides of that edge are
    // probed.
    EXPECT_TRUE (pixelIs (image, 0, 0, black, 0));
    EXPECT_TRUE (pixelIs (image, 343, 36, black, 0));
    EXPECT_TRUE (pixelIs (image, 0, 37, panel, 0));
    EXPECT_TRUE (pixelIs (image, 343, 339, panel, 0));
    EXPECT_TRUE (pixelIs (image, 20, 250, panel, 0));
    for (auto& p : linePoints)
        EXPECT_GT (ink (image, p, panel), 150) << p.what;

    // The left arm is one solid colour; the right arm darkens towards its outer end and the
    // stem towards its bottom.
    EXPECT_NEAR (ink (image, "left arm, outer"), ink (image, "left arm, joint"), 60);
    EXPECT_LT (ink (image, "right arm, outer"), ink (image, "right arm, joint") * 0.8);
    EXPECT_LT (ink (image, "stem, bottom"), ink (image, "stem, joint") * 0.8);
}

TEST_F (EditorBackground, PowerOffHalvesLinesAndOutlineButNotThePanel)
{
    background.setSize (344, 340);
    // No resize separates the two renders, so the dimming has to come from painting, not from a
    // rebuilt cache.
    const auto on = render (background);
    background.enabled = false;
    const auto off = render (background);

    EXPECT_TRUE (pixelIs (off, 20, 250, panel, 0));
    EXPECT_TRUE (pixelIs (off, 20, 20, black, 0));
    // Blending at half alpha halves the distance from the panel: 520 becomes about 260, with 8
    // percent of the full value allowed for rounding.
    for (auto& p : linePoints)
        EXPECT_NEAR (ink (off, p, panel), ink (on, p, panel) * 0.5, ink (on, p, panel) * 0.08)
            << p.what;
}

TEST_F (EditorBackground, BeforeTheFirstResizeOnlyTheLinesAreDrawn)
{
    // The component still has no size here; the image supplies the area to draw on.
    const auto image = paintOnly (background, 344, 340);
    EXPECT_EQ (image.getPixelAt (20, 250).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
    for (auto& p : linePoints)
        EXPECT_GT (maxAlpha (image, {p.x - 1, p.y - 1, 3, 3}), 60) << p.what;
}

TEST_F (EditorBackground, ResizeRebuildsThePanelAndKeepsTheLinesInPlace)
{
    background.setSize (344, 340);
    const auto before = render (background);

    // A new fill colour shows only once the cache is rebuilt at the next resize.
    const juce::Colour newPanel (0xff402010);
    background.colours[0] = newPanel;
    EXPECT_TRUE (pixelIs (render (background), 20, 250, panel, 0));

    background.setSize (400, 420);
    EXPECT_EQ (background.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 400, 420));
    const auto after = render (background);
    EXPECT_TRUE (pixelIs (after, 399, 36, black, 0));
    EXPECT_TRUE (pixelIs (after, 399, 37, newPanel, 0));
    EXPECT_TRUE (pixelIs (after, 399, 419, newPanel, 0));
    // The new panel is closer to the line colour, 483 instead of 520 per covered pixel, so equal
    // ink cannot be expected.
    for (auto& p : linePoints)
        EXPECT_GT (ink (after, p, newPanel), ink (before, p, panel) / 2) << p.what;
}

TEST_F (EditorBackground, ZeroSizedResizeKeepsNoCache)
{
    background.setSize (344, 340);
    ASSERT_TRUE (background.cachedImage.isValid());

    // Each size differs from the one before it, which matters because setSize() triggers resized()
    // only on a change.
    for (auto size :
         {juce::Point<int> (0, 0), juce::Point<int> (0, 340), juce::Point<int> (344, 0)})
    {
        background.setSize (size.x, size.y);
        EXPECT_FALSE (background.cachedImage.isValid()) << size.toString();
        // Painting without a cache draws only the lines.
        const auto image = paintOnly (background, 344, 340);
        EXPECT_EQ (image.getPixelAt (20, 250).getAlpha(), 0);
    }

    background.setSize (344, 340);
    EXPECT_TRUE (background.cachedImage.isValid());
}

// A size forced on the panel from outside (a host resizing a fixed-size editor) allocates no
// image of that size: the panel is drawn straight into the painted area instead, and a size
// the editor can have is cached again.
TEST_F (EditorBackground, SizesPastTheCacheLimitKeepNoImageAndStillPaint)
{
    const int limit = Background::largestCachedSide;

    for (auto size : {juce::Point<int> (100000, 100000),
                      juce::Point<int> (40000, 340),
                      juce::Point<int> (344, 24000),
                      juce::Point<int> (limit + 1, limit)})
    {
        background.setSize (size.x, size.y);
        EXPECT_FALSE (background.cachedImage.isValid()) << size.toString();

        const auto image = background.createComponentSnapshot ({0, 0, 344, 340}, true, 1.0f);
        EXPECT_TRUE (pixelIs (image, 20, 250, panel, 0)) << size.toString();
        EXPECT_TRUE (pixelIs (image, 20, 20, black, 0)) << size.toString();
        EXPECT_GT (ink (image, "stem, joint"), 100) << size.toString();
    }

    background.setSize (limit, limit);
    ASSERT_TRUE (background.cachedImage.isValid());
    EXPECT_EQ (background.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, limit, limit));

    background.setSize (344, 340);
    ASSERT_TRUE (background.cachedImage.isValid());
    const auto cached = render (background);
    EXPECT_TRUE (pixelIs (cached, 20, 250, panel, 0));
    EXPECT_TRUE (pixelIs (cached, 20, 20, black, 0));
}

// Drawn directly or from the cache, the panel looks the same.
TEST_F (EditorBackground, DirectDrawingMatchesTheCachedPanel)
{
    background.setSize (344, 340);
    const auto cached = render (background);

    background.setSize (Background::largestCachedSide + 1, 340);
    ASSERT_FALSE (background.cachedImage.isValid());
    const auto direct = background.createComponentSnapshot ({0, 0, 344, 340}, true, 1.0f);

    int differing = 0;
    for (int y = 0; y < 340; ++y)
        for (int x = 0; x < 344; ++x)
            differing += cached.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}
