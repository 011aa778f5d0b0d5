#include "QNTPluginName.h"
#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour firstColour (0xff83f0a1);
const juce::Colour secondColour (0xff87f6d6);

struct PluginNameFixture : ProcessorFixture
{
    void SetUp() override
    {
        name.setText (0, "ORVANTA");
        name.setText (1, "DRAVEL");
        name.colours[0] = firstColour;
        name.colours[1] = secondColour;
        name.setBounds (10, 2, 122, 37);
    }

    /** Highest alpha and the colour of the most opaque pixel in a region of a snapshot. */
    static std::pair<int, juce::Colour> strongest (const juce::Image& image,
                                                   juce::Rectangle<int> area)
    {
        int best = -1;
        juce::Colour colour;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best)
                {
                    best = c.getAlpha();
                    colour = c;
                }
        return {best, colour};
    }

    QNTPluginName name{&parameters, "powerId"};
};
} // namespace

// The large word sits at the left, centred in the height; the small one in the top-right
// corner. Each keeps its own colour; Power off halves only their alpha (byte 0x7f).
TEST_F (PluginNameFixture, WordsKeepTheirColoursAndDimWhenOff)
{
    const juce::Rectangle<int> firstWord (0, 10, 60, 17), secondWord (80, 0, 42, 8);

    for (const bool on : {true, false})
    {
        parameters.setValue ("powerId", on ? 1.0f : 0.0f);
        name.updateFromParameter();
        const auto image = snapshot (name);

        const auto [alpha0, colour0] = strongest (image, firstWord);
        const auto [alpha1, colour1] = strongest (image, secondWord);
        EXPECT_EQ (alpha0, on ? 255 : 0x7f) << on;
        EXPECT_EQ (alpha1, on ? 255 : 0x7f) << on;
        if (on)
        {
            EXPECT_EQ (colour0, firstColour);
            EXPECT_EQ (colour1, secondColour);
        }

        // Below the small word and right of the large one nothing is drawn.
        EXPECT_EQ (strongest (image, {90, 20, 32, 17}).first, 0) << on;
    }
}

TEST_F (PluginNameFixture, ClickTogglesPowerEvenWithoutARepaint)
{
    parameters.setValue ("powerId", 1.0f);
    name.updateFromParameter();
    name.mouseDown (mouseEvent (name, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ (parameters.getValue ("powerId"), 0.0f);
    name.mouseDown (mouseEvent (name, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ (parameters.getValue ("powerId"), 1.0f);
}
