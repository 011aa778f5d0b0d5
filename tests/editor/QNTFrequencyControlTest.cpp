/*
 * Drives the frequency ring with synthetic mouse events and checks the results in the parameters
 * and in painted pixels. The fixture binds the ring to the processor's low, high and mode records,
 * and most of the tests write parameters first, send a press, drag or double-click, then read the
 * parameters back. A press picks a handle by setting the mode, and a later drag moves whichever
 * handle the mode names. Values map logarithmically from 20 to 20000 Hz, so 632.46 Hz is the
 * midpoint.
 */
#include "QNTFrequencyControl.h"
#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour unselectedColour (0xff2060c0);

/** The ring with the processor's three frequency records and the editor's default bounds. */
struct FrequencyFixture : ProcessorFixture
{
    void SetUp() override
    {
        // The fixed points in the tests, such as nowhere at 57.5, half of 115, are local
        // coordinates that assume these bounds.
        ring.setDefaultBounds();
        ring.colours[0] = unselectedColour;
        ring.colours[1] = juce::Colour (0xff406080);
        ring.colours[2] = juce::Colour (0xff303030);
        ring.colours[3] = juce::Colour (0xff808080);
        ring.colours[4] = juce::Colour (0xffa0a0a0);
        ring.colours[5] = juce::Colour (0xff909090);
    }

    float lo() { return parameters.getValue ("freqLoId"); }
    float hi() { return parameters.getValue ("freqHiId"); }
    float mode() { return parameters.getValue ("freqModeId"); }

    void selectHighPass() { parameters.setValue ("freqModeId", 0.0f); }
    void selectLowPass() { parameters.setValue ("freqModeId", 1.0f); }

    juce::Point<float> handleCentre (float hz)
    {
        // The low record's range converts high-pass and low-pass values alike, so this helper
        // relies on both records sharing one range. For example, 632.46 Hz becomes 0.5, the top of
        // the ring.
        return ring.getHandleBounds (processor.freqLoSpec.range.convertTo0to1 (hz)).getCentre();
    }

    // The entry has to stay the ring's first child: a failed cast would give a null pointer, and
    // dereferencing it is undefined.
    QNTTextEditor& entry() { return *dynamic_cast<QNTTextEditor*> (ring.getChildComponent (0)); }

    // A point that hits no caption and no handle (the middle of the cap).
    const juce::Point<float> nowhere{57.5f, 57.5f};

    // The base's parameters and processor are constructed before this member and destroyed after
    // it, so the pointer and the records outlive the ring.
    QNTFrequencyControl ring{
        &parameters, processor.freqLoSpec, processor.freqHiSpec, processor.freqModeSpec};
};
} // namespace

TEST_F (FrequencyFixture, GeometryOfTheDefaultBounds)
{
    EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (46, 181, 115, 115));
    EXPECT_EQ (entry().getBounds(), juce::Rectangle<int> (38, 72, 40, 14));
    EXPECT_TRUE (ring.getWantsKeyboardFocus());
    EXPECT_EQ (ring.getLabelBounds (0), juce::Rectangle<float> (10.0f, 95.0f, 47.5f, 10.0f));
    EXPECT_EQ (ring.getLabelBounds (1), juce::Rectangle<float> (57.5f, 95.0f, 47.5f, 10.0f));
    EXPECT_TRUE (ring.getLabelBounds (2).isEmpty());

    // The centres lie on a circle of radius 20.5 around (57.5, 57.5), sweeping 270 degrees from
    // lower left over the top to lower right. At the ends the offset is 20.5 * sqrt (0.5), about
    // 14.496, which the table rounds to 14.5; the 0.05 tolerance covers that.
    const std::pair<float, juce::Point<float>> handles[] = {
        {0.0f, {43.0f, 72.0f}}, {0.5f, {57.5f, 37.0f}}, {1.0f, {72.0f, 72.0f}}};
    for (const auto& [n, centre] : handles)
    {
        const auto box = ring.getHandleBounds (n);
        EXPECT_NEAR (box.getCentreX(), centre.x, 0.05f) << n;
        EXPECT_NEAR (box.getCentreY(), centre.y, 0.05f) << n;
        EXPECT_FLOAT_EQ (box.getWidth(), 7.0f);
    }
}

// A click on a caption or a handle (5 px margin) selects it: 0.25 / 0.75 read back as 0 / 1.
TEST_F (FrequencyFixture, ClickSelectsTheHandleInTheModeParameter)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        float mode;
    };
    // The cases share one ring with no reset between them, so their order matters: the last
    // expects 1 because the case before it left the mode there. The margin cases miss the target
    // itself: y = 91 is 4 px above the caption's top at 95, and a shift of 7 px ends 3.5 px
    // outside the 7 px wide handle.
    const Case cases[] = {
        {"LPF caption", {80.0f, 100.0f}, 1.0f},
        {"HPF caption", {30.0f, 100.0f}, 0.0f},
        {"LPF handle", handleCentre (5000.0f), 1.0f},
        {"HPF handle within the margin",
         handleCentre (80.0f) + juce::Point<float> (-7.0f, 0.0f),
         0.0f},
        {"LPF caption margin", {80.0f, 91.0f}, 1.0f},
        {"nowhere", nowhere, 1.0f},
    };
    for (const auto& c : cases)
    {
        ring.mouseDown (mouseEvent (ring, c.at));
        EXPECT_FLOAT_EQ (mode(), c.mode) << c.what;
    }
}

TEST_F (FrequencyFixture, HighPassDragSpansTheRangeIn250Pixels)
{
    parameters.setValue ("freqLoId", 20.0f);
    parameters.setValue ("freqHiId", 20000.0f);
    selectHighPass();

    // The press hits no handle, so the mode set above decides what moves. 125 px upwards is half
    // of 250, giving 20 * 1000^0.5 = 632.46 Hz.
    vertDrag (ring, nowhere.x, nowhere.y, {-125.0f});
    EXPECT_NEAR (lo(), 632.46f, 0.1f); // half the logarithmic range

    parameters.setValue ("freqLoId", 20.0f);
    // The second offset goes beyond the full travel and shows that the value stops at the range's
    // end. The other handle already sits at 20000, so it has nowhere further to be pushed.
    vertDrag (ring, nowhere.x, nowhere.y, {-250.0f, -400.0f});
    EXPECT_FLOAT_EQ (lo(), 20000.0f);
    EXPECT_FLOAT_EQ (hi(), 20000.0f);
}

TEST_F (FrequencyFixture, LowPassDirectionIsInverted)
{
    // For this handle a downward drag raises the frequency. Starting at the midpoint, 125 px
    // either way reaches an end of the range, and the other handle waits at 20 so that the lower
    // end is reached without passing it.
    selectLowPass();
    parameters.setValue ("freqLoId", 20.0f);
    parameters.setValue ("freqHiId", 632.46f);

    vertDrag (ring, nowhere.x, nowhere.y, {125.0f});
    EXPECT_NEAR (hi(), 20000.0f, 1.0f);

    parameters.setValue ("freqHiId", 632.46f);
    vertDrag (ring, nowhere.x, nowhere.y, {-125.0f});
    EXPECT_NEAR (hi(), 20.0f, 0.01f);
}

// The moving handle pushes the other to its own value once it passes it, and the pushed
// handle stays where it was pushed when the moving one returns within the same drag.
TEST_F (FrequencyFixture, PushRule)
{
    // 150 px is 0.6 of the range, a factor of 10^1.8, so 80 Hz rises to about 5048 Hz, well past
    // the other handle at 632.46.
    parameters.setValue ("freqLoId", 80.0f);
    parameters.setValue ("freqHiId", 632.46f);
    selectHighPass();

    const juce::Point<float> down = nowhere;
    ring.mouseDown (mouseEvent (ring, down));
    ring.mouseDrag (mouseEvent (ring, down + juce::Point<float> (0.0f, -150.0f), down));
    EXPECT_GT (lo(), 632.46f);
    EXPECT_FLOAT_EQ (hi(), lo());
    const float pushedTo = hi();

    ring.mouseDrag (mouseEvent (ring, down, down));
    EXPECT_NEAR (lo(), 80.0f, 0.01f);
    EXPECT_FLOAT_EQ (hi(), pushedTo);

    // The low-pass handle pushes the high-pass one downwards.
    selectLowPass();
    // 100 px upwards lowers the low-pass handle by 0.4 of the range: 2000 Hz falls to about 126
    // Hz, below 1000, and takes the high-pass handle with it.
    parameters.setValue ("freqLoId", 1000.0f);
    parameters.setValue ("freqHiId", 2000.0f);
    vertDrag (ring, down.x, down.y, {-100.0f});
    EXPECT_LT (hi(), 1000.0f);
    EXPECT_FLOAT_EQ (lo(), hi());

    // Already crossed at the press (by automation): the first drag event pushes.
    selectHighPass();
    // One pixel down moves 3000 Hz only to about 2918 Hz, still above 1000. The other handle
    // therefore jumps up to it although the drag goes downwards: the push depends on the order of
    // the values, not on the direction of movement.
    parameters.setValue ("freqLoId", 3000.0f);
    parameters.setValue ("freqHiId", 1000.0f);
    vertDrag (ring, down.x, down.y, {1.0f});
    EXPECT_LT (lo(), 3000.0f);
    EXPECT_FLOAT_EQ (hi(), lo());
}

TEST_F (FrequencyFixture, ModeOfExactlyHalfSelectsTheLowPassHandle)
{
    parameters.setValue ("freqHiId", 632.46f);
    juce::Image image (juce::Image::ARGB, 115, 115, true);
    juce::Graphics g (image);
    // Calling paintBand directly lets the test supply a mode of exactly 0.5, the boundary between
    // the handles. The image starts cleared, so a white pixel can come only from this painting.
    ring.paintBand (g, 0.2f, 0.5f, 0.5f);
    // The low-pass handle (n = 0.5) is the white one.
    EXPECT_EQ (image.getPixelAt (57, 37), juce::Colour (0xffffffff));
}

TEST_F (FrequencyFixture, DoubleClickResetsOneOrBothHandles)
{
    struct Case
    {
        const char* what;
        bool resetsLo, resetsHi;
    };
    const Case cases[] = {
        {"nowhere", true, true}, {"HPF handle", true, false}, {"LPF caption", false, true}};
    for (const auto& c : cases)
    {
        parameters.setValue ("freqLoId", 200.0f);
        parameters.setValue ("freqHiId", 2000.0f);
        // The labels are wrapped in juce::String because == on two const char* would compare
        // addresses. The handle point is computed for 200 Hz, the value just written, since the
        // handle sits where its parameter puts it.
        const juce::Point<float> at = juce::String (c.what) == "nowhere" ? nowhere
                                      : juce::String (c.what) == "HPF handle"
                                          ? handleCentre (200.0f)
                                          : juce::Point<float> (80.0f, 100.0f);
        ring.mouseDoubleClick (mouseEvent (ring, at, 2));
        EXPECT_NEAR (lo(), c.resetsLo ? 80.0f : 200.0f, 0.01f) << c.what;
        EXPECT_NEAR (hi(), c.resetsHi ? 5000.0f : 2000.0f, 0.5f) << c.what;
    }
}

TEST_F (FrequencyFixture, DisabledRingIsInert)
{
    ring.setEnabledDimmed (false);
    EXPECT_FALSE (entry().isEnabled());
    EXPECT_NEAR (ring.getAlpha(), 0.5f, 0.01f);

    // These gestures would each have an effect on an enabled ring: select the low-pass handle,
    // raise the high-pass value, reset both handles, and open the entry, whose area contains (45,
    // 78).
    ring.mouseDown (mouseEvent (ring, {80.0f, 100.0f}));
    vertDrag (ring, nowhere.x, nowhere.y, {-100.0f});
    ring.mouseDoubleClick (mouseEvent (ring, nowhere, 2));
    ring.mouseDoubleClick (mouseEvent (ring, {45.0f, 78.0f}, 2));

    EXPECT_FLOAT_EQ (mode(), 0.0f);
    EXPECT_NEAR (lo(), 80.0f, 0.01f);
    EXPECT_NEAR (hi(), 5000.0f, 0.5f);
    EXPECT_FALSE (entry().isVisible());
}

// A drag whose press came while disabled has no valid anchor, even once the ring is enabled.
TEST_F (FrequencyFixture, DragPressedWhileDisabledStaysInertAfterEnabling)
{
    selectHighPass();
    ring.setEnabledDimmed (false);
    const juce::Point<float> down = nowhere;
    ring.mouseDown (mouseEvent (ring, down));
    // The value moves away from the 80 Hz held at the press, so a stale anchor would show: 10 px
    // upwards from 80 would give about 105 Hz, and from 1000 about 1318 Hz. Both miss the expected
    // 1000.
    parameters.setValue ("freqLoId", 1000.0f); // automation while the press is held
    ring.setEnabledDimmed (true);
    ring.mouseDrag (mouseEvent (ring, down + juce::Point<float> (0.0f, -10.0f), down));
    EXPECT_NEAR (lo(), 1000.0f, 0.01f);
}

// The entry takes a plain number in hertz (not the frequency text form), clamped to the range.
TEST_F (FrequencyFixture, CommitWritesPlainClampedNumbers)
{
    // The suffix in "1.5k" does not multiply, so the result stays below the range and becomes 20
    // rather than 1500. Empty text also ends at the lower limit instead of keeping the previous
    // value.
    const std::pair<const char*, float> commits[] = {{"632.456", 632.456f},
                                                     {"1.5k", 20.0f},
                                                     {"30000", 20000.0f},
                                                     {"-5", 20.0f},
                                                     {"", 20.0f},
                                                     {"440", 440.0f}};
    for (const auto& [text, expected] : commits)
    {
        entry().setText (text, false);
        // The record passed in names the parameter to write.
        ring.commitTextEntry (processor.freqLoSpec);
        EXPECT_NEAR (lo(), expected, 0.01f) << text;
        EXPECT_FALSE (entry().isVisible());
    }
}

// Key pixels: the selected handle's dot is white, the other in colour 0.
TEST_F (FrequencyFixture, HandlesPaintTheSelection)
{
    parameters.setValue ("freqLoId", 80.0f);
    parameters.setValue ("freqHiId", 5000.0f);
    const auto loAt = handleCentre (80.0f).toInt();
    const auto hiAt = handleCentre (5000.0f).toInt();

    for (const bool lowPass : {false, true})
    {
        parameters.setValue ("freqModeId", lowPass ? 1.0f : 0.0f);
        const auto image = snapshot (ring);
        const auto white = juce::Colour (0xffffffff);
        EXPECT_EQ (image.getPixelAt (loAt.x, loAt.y), lowPass ? unselectedColour : white);
        EXPECT_EQ (image.getPixelAt (hiAt.x, hiAt.y), lowPass ? white : unselectedColour);
    }
}
