/*
 * Checks the mute button's two painted states and its response to presses. The fixture's draw
 * helper writes the parameter, updates the button and returns a picture; one test compares the off
 * and on pictures pixel by pixel, the other presses the button while dimmed and again once
 * enabled, reading the parameter after each press.
 */
#include "QNTMuteToggleButton.h"
#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
struct MuteFixture : ProcessorFixture
{
    void SetUp() override
    {
        button.colour = juce::Colour (0xff87f6d6);
        button.setBounds (139, 299, 66, 18);
    }

    juce::Image draw (float mute)
    {
        parameters.setValue ("muteSourceId", mute);
        // The update comes between the write and the snapshot so that the picture shows the value
        // just written.
        button.updateFromParameter();
        return snapshot (button);
    }

    QNTMuteToggleButton button{&parameters, "muteSourceId"};
};
} // namespace

namespace
{
// The channels promote to int before subtraction, so a negative difference is handled by std::abs.
// Alpha has to match exactly.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
}
} // namespace

// The box is the same on and off; only the caption changes from dark to white.
TEST_F (MuteFixture, BoxIsTheSameAndTheCaptionChanges)
{
    const auto off = draw (0.0f);
    const auto on = draw (1.0f);

    bool whiteWhenOn = false, darkWhenOff = false;
    int differing = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 66; ++x)
        {
            const auto a = off.getPixelAt (x, y), b = on.getPixelAt (x, y);
            if (a != b)
            {
                ++differing;
                EXPECT_TRUE (y > 2 && y < 16) << x << "," << y; // only the caption's rows
            }
            // The box colour cannot pass for white, as its red is just 0x87. Likewise its gradient
            // goes down to brightness 0.5, well above the 0.3 limit used for the dark caption.
            whiteWhenOn =
                whiteWhenOn || (b.getRed() > 0xf0 && b.getGreen() > 0xf0 && b.getBlue() > 0xf0);
            darkWhenOff = darkWhenOff || a.getBrightness() < 0.3f;
        }

    // Without this check, two identical pictures would satisfy the row test above.
    EXPECT_GT (differing, 0);
    EXPECT_TRUE (whiteWhenOn);
    EXPECT_TRUE (darkWhenOff);

    // A vertical gradient from the colour at the top to the colour at brightness 0.5.
    EXPECT_TRUE (near (on.getPixelAt (4, 0), button.colour, 6)) << on.getPixelAt (4, 0).toString();
    // Green falls from 246 to about 128 over 18 rows, roughly 6.6 a row, so a tolerance of 6
    // allows for sampling inside a row but not for a whole row's shift.
    EXPECT_TRUE (near (on.getPixelAt (4, 17), button.colour.withBrightness (0.5f), 6))
        << on.getPixelAt (4, 17).toString();
}

TEST_F (MuteFixture, DimmedButtonIgnoresClicks)
{
    button.setEnabledDimmed (false);
    EXPECT_NEAR (button.getAlpha(), 0.5f, 0.01f);
    button.mouseDown (mouseEvent (button, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ (parameters.getValue ("muteSourceId"), 0.0f);

    button.setEnabledDimmed (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);
    // The same point now switches the parameter to 1, which shows that the earlier press failed
    // because of the dimming and not because it missed the button.
    button.mouseDown (mouseEvent (button, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ (parameters.getValue ("muteSourceId"), 1.0f);
}
