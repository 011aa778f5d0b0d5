#include <cmath>

#include "EditorTestSupport.h"
#include "QNTRotaryControl.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour arcColour (0xff2060c0);
const juce::Colour bodyColour (0xff303030);

/** A knob bound to Mix with colours that tell its parts apart. */
struct RotaryFixture : ProcessorFixture
{
    void SetUp() override
    {
        knob.colours[0] = arcColour;
        knob.colours[1] = juce::Colour (0xff406080);
        knob.colours[2] = bodyColour;
        knob.colours[3] = juce::Colour (0xff808080);
        knob.colours[4] = juce::Colour (0xffa0a0a0);
        knob.colours[5] = juce::Colour (0xff909090);
    }

    QNTTextEditor& entry() { return *dynamic_cast<QNTTextEditor*> (knob.getChildComponent (0)); }

    QNTRotaryControl knob{&parameters, "mixId"};
};

bool isWhite (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() == 255 && c.getGreen() == 255 && c.getBlue() == 255;
}
} // namespace

TEST_F (RotaryFixture, VariantBoundsPlaceKnobAndEntry)
{
    knob.setVariantBounds (1, 84, 0, 0);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (1, 84, 115, 115));
    EXPECT_EQ (entry().getBounds(), juce::Rectangle<int> (38, 72, 40, 14));
    EXPECT_FLOAT_EQ (entry().getFont().getHeight(), 10.0f);

    knob.setVariantBounds (97, 33, 1, -10);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (97, 33, 150, 140));
    EXPECT_EQ (entry().getBounds(), juce::Rectangle<int> (50, 94, 50, 18));

    // Any other variant stores the values and changes nothing else.
    knob.setVariantBounds (0, 0, 2, 5);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (97, 33, 150, 140));
    EXPECT_EQ (entry().getBounds(), juce::Rectangle<int> (50, 94, 50, 18));
}

TEST_F (RotaryFixture, WantsKeyboardFocusAndStartsWithTheEntryHidden)
{
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    EXPECT_FALSE (entry().isVisible());
    EXPECT_EQ (knob.getParameterID(), "mixId");
}

// The white dot sits on the end of the value arc: at n = 0 the lower left, 0.5 straight above
// the centre, 1 the lower right.
TEST_F (RotaryFixture, IndicatorDotFollowsTheValue)
{
    struct Case
    {
        int variant, extra;
        float mix;
        juce::Point<float> dot;
    };
    const Case cases[] = {
        {0, 0, 0.0f, {43.0f, 72.0f}},
        {0, 0, 50.0f, {57.5f, 37.0f}},
        {0, 0, 100.0f, {72.0f, 72.0f}},
        {1, -10, 50.0f, {75.0f, 45.0f}},
        {1, -10, 0.0f, {75.0f - 30.0f * std::sqrt (0.5f), 75.0f + 30.0f * std::sqrt (0.5f)}},
    };

    for (const auto& c : cases)
    {
        knob.setVariantBounds (0, 0, c.variant, c.extra);
        parameters.setValue ("mixId", c.mix);
        const auto image = snapshot (knob);
        EXPECT_TRUE (isWhite (image.getPixelAt ((int)c.dot.x, (int)c.dot.y)))
            << "variant " << c.variant << " mix " << c.mix;

        // The top of the value arc is white only at 0.5; else it is arc (n = 1) or body.
        const int topX = c.variant == 0 ? 57 : 75;
        const int topY = c.variant == 0 ? 37 : 45;
        if (c.mix != 50.0f)
        {
            EXPECT_FALSE (isWhite (image.getPixelAt (topX, topY))) << c.mix;
        }
    }
}

TEST_F (RotaryFixture, ValueArcRunsFromTheStartOrFromTheTop)
{
    knob.setVariantBounds (0, 0, 0, 0);
    // A point on the arc (radius 20.5 around (57.5, 57.5)) at +45 and at -45 degrees.
    const juce::Point<int> right (57 + 14, 57 - 14), left (57 - 14, 57 - 14);
    const auto hasArc = [&] (const juce::Image& image, juce::Point<int> p)
    { return image.getPixelAt (p.x, p.y) != bodyColour; };

    struct Case
    {
        int bipolar;
        float mix;
        bool onLeft, onRight;
    };
    const Case cases[] = {
        {0, 100.0f, true, true},
        {0, 50.0f, true, false},
        {0, 0.0f, false, false},
        {1, 75.0f, false, true},
        {1, 25.0f, true, false},
        {1, 50.0f, false, false},
    };
    for (const auto& c : cases)
    {
        knob.bipolar = c.bipolar;
        parameters.setValue ("mixId", c.mix);
        const auto image = snapshot (knob);
        EXPECT_EQ (hasArc (image, left), c.onLeft) << c.bipolar << " " << c.mix;
        EXPECT_EQ (hasArc (image, right), c.onRight) << c.bipolar << " " << c.mix;
    }
}

// Outside the value area a double-click is the base's: it writes the default. (Opening the
// entry needs a window for the focus: see WindowValueEntryTest.)
TEST_F (RotaryFixture, DoubleClickOutsideTheValueWritesTheDefault)
{
    knob.setVariantBounds (1, 84, 0, 0);
    parameters.setValue ("mixId", 50.0f);

    knob.mouseDoubleClick (mouseEvent (knob, {10.0f, 10.0f}, 2));
    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 75.0f);
    EXPECT_FALSE (entry().isVisible());
}

// Committing reads the entry's text as a number and clamps it into the range.
TEST_F (RotaryFixture, CommitWritesTheClampedNumber)
{
    const std::pair<const char*, float> cases[] = {
        {"150", 100.0f}, {"-5", 0.0f}, {"", 0.0f}, {"42", 42.0f}, {".", 0.0f}};
    for (const auto& [text, expected] : cases)
    {
        parameters.setValue ("mixId", 60.0f);
        entry().setText (text, false);
        knob.commitTextEntry();
        EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), expected) << text;
        EXPECT_FALSE (entry().isVisible());
    }
}

TEST_F (RotaryFixture, DimmingDisablesKnobAndEntry)
{
    knob.setVariantBounds (0, 0, 0, 0);
    knob.setEnabledDimmed (false);
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_FALSE (entry().isEnabled());
    EXPECT_NEAR (knob.getAlpha(), 0.5f, 0.01f);

    parameters.setValue ("mixId", 50.0f);
    knob.mouseDoubleClick (mouseEvent (knob, {40.0f, 80.0f}, 2));
    knob.mouseDoubleClick (mouseEvent (knob, {5.0f, 5.0f}, 2));
    EXPECT_FALSE (entry().isVisible());
    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 50.0f);

    knob.setEnabledDimmed (true);
    EXPECT_TRUE (entry().isEnabled());
    EXPECT_FLOAT_EQ (knob.getAlpha(), 1.0f);
}
