/*
 * Drives the continuous and discrete controls by calling their mouse and paint handlers directly,
 * with no window opened and no messages pumped. A test sets a parameter through the manager,
 * performs a gesture on a probe control, then reads the parameter back or looks at what the probe
 * was asked to draw. Order matters: a continuous drag is measured from the value held at the
 * press, and a discrete control works from its own field, which updateFromParameter refreshes. The
 * last part gives a minimal processor parameters of various intervals to check the number of
 * decimals.
 */
#include <vector>

#include "EditorTestSupport.h"
#include "ParameterComponentContinuous.h"
#include "ParameterComponentDiscrete.h"

using namespace EditorTestSupport;

namespace
{
/** A continuous control that only records what it was asked to draw. */
struct ProbeContinuous : ParameterComponentContinuous
{
    using ParameterComponentContinuous::ParameterComponentContinuous;
    void paintValue (juce::Graphics&, float n) override { painted = n; }
    float anchor() const { return dragStartValue; }
    // Starts outside the normalised range 0 to 1, so a paint that never reaches paintValue cannot
    // match an expected value.
    float painted = -1.0f;
};

/** A discrete control that records the state it was asked to draw. */
struct ProbeDiscrete : ParameterComponentDiscrete
{
    using ParameterComponentDiscrete::ParameterComponentDiscrete;
    void paintState (juce::Graphics&, int state) override { painted = state; }
    // Writes the control's field without touching the parameter, so the two can be made to
    // disagree.
    void setField (float v) { value = v; }
    float field() const { return value; }
    int painted = -1;
};

// Calls paint directly on a throwaway image; its size is irrelevant because the probes record the
// value and draw nothing.
void paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    c.paint (g);
}

//==============================================================================
struct DragCase
{
    const char* name;
    float anchor;               // Mix at the press
    std::vector<float> offsets; // successive pointer offsets from the press, positive down
    float expected;             // Mix after the last offset
};

// GoogleTest prints the parameter of a failing case through this operator; without it the output
// would be a dump of raw bytes.
std::ostream& operator<< (std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

// ProcessorFixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ContinuousDrag : public ProcessorFixture, public ::testing::WithParamInterface<DragCase>
{
};
} // namespace

// Mix runs from 0 to 100 in steps of 1: 250 pixels cover the whole range.
TEST_P (ContinuousDrag, MovesFromThePressPoint)
{
    const auto& c = GetParam();
    // Must precede the press, which takes the parameter's current value as the anchor.
    parameters.setValue ("mixId", c.anchor);
    ProbeContinuous knob (&parameters, "mixId");
    knob.setBounds (0, 0, 100, 100);

    const juce::Point<float> down (50.0f, 50.0f);
    knob.mouseDown (mouseEvent (knob, down));
    // Each offset counts from the press, not from the previous event. The constant 7 pixels
    // sideways must not influence the result.
    for (auto dy : c.offsets)
        knob.mouseDrag (mouseEvent (knob, {50.0f + 7.0f, 50.0f + dy}, down));

    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), c.expected);
}

// Up 125 pixels adds 125 / 250 × 100 = 50, so 25 becomes 75. Each event starts again from the
// anchor, with no memory of clamping: from 50, up 400 gives 210, clamped to 100, and returning to
// up 100 gives 50 + 40 = 90. Likewise from 10, down 100 gives -30, clamped to 0, and returning to
// the press point restores 10.
INSTANTIATE_TEST_SUITE_P (
    Table,
    ContinuousDrag,
    ::testing::Values (DragCase{"up125GivesHalfTheRange", 25.0f, {-125.0f}, 75.0f},
                       DragCase{"up250ClampsAtMaximum", 0.0f, {-250.0f}, 100.0f},
                       DragCase{"up400ClampsAtMaximum", 0.0f, {-400.0f}, 100.0f},
                       DragCase{"down10GivesMinus4", 50.0f, {10.0f}, 46.0f},
                       DragCase{"backFromTheTopLeavesAtOnce", 50.0f, {-400.0f, -100.0f}, 90.0f},
                       DragCase{"belowTheMinimumWritesTheMinimum", 10.0f, {100.0f}, 0.0f},
                       DragCase{"backUpFromTheBottom", 10.0f, {100.0f, 0.0f}, 10.0f}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ProcessorFixture, DoubleClickWritesTheDefault)
{
    const std::pair<const char*, float> cases[] = {
        {"mixId", 75.0f}, {"speedId", 50.0f}, {"depthId", 50.0f}, {"driveId", 25.0f}};
    for (const auto& [id, expected] : cases)
    {
        // 3 is none of the expected defaults, so a double-click that did nothing would be noticed.
        parameters.setValue (id, 3.0f);
        ProbeContinuous knob (&parameters, id);
        knob.mouseDoubleClick (mouseEvent (knob, {1.0f, 1.0f}, 2));
        EXPECT_FLOAT_EQ (parameters.getValue (id), expected) << id;
    }
}

TEST_F (ProcessorFixture, PaintHandsOverTheNormalisedValue)
{
    parameters.setValue ("driveId", 40.0f);
    ProbeContinuous knob (&parameters, "driveId");
    paintOnce (knob);
    EXPECT_FLOAT_EQ (knob.painted, 0.4f);
}

// A disabled control, or one in a disabled parent, ignores press, drag and double-click.
TEST_F (ProcessorFixture, DisabledContinuousControlIsInert)
{
    // Component::isEnabled also takes the parents into account. The second pass leaves the knob's
    // own flag on and disables only its parent.
    for (const bool disableParent : {false, true})
    {
        juce::Component parent;
        ProbeContinuous knob (&parameters, "mixId");
        parent.addChildComponent (knob);

        parameters.setValue ("mixId", 30.0f);
        knob.mouseDown (mouseEvent (knob, {5.0f, 5.0f})); // anchor 30 while enabled
        // Moving the value away from the anchor tells the possible failures apart. An accepted
        // press would move the anchor to 60, a drag from the old anchor would write 30 + 40 = 70,
        // and a double-click would write the default 75.
        parameters.setValue ("mixId", 60.0f);

        (disableParent ? static_cast<juce::Component&> (parent) : knob).setEnabled (false);

        vertDrag (knob, 5.0f, 5.0f, {-100.0f});
        knob.mouseDoubleClick (mouseEvent (knob, {5.0f, 5.0f}, 2));

        EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 60.0f) << disableParent;
        EXPECT_FLOAT_EQ (knob.anchor(), 30.0f) << disableParent;
    }
}

// A drag whose press was ignored has no anchor: enabling the control mid-drag must not let it
// move the value from an old anchor.
TEST_F (ProcessorFixture, DragPressedWhileDisabledStaysInertAfterEnabling)
{
    ProbeContinuous knob (&parameters, "mixId");
    parameters.setValue ("mixId", 20.0f);

    knob.setEnabled (false);
    const juce::Point<float> down (5.0f, 50.0f);
    knob.mouseDown (mouseEvent (knob, down));
    knob.setEnabled (true);
    // 50 pixels up would add 20 and give 40 if the ignored press had still set an anchor at 20.
    knob.mouseDrag (mouseEvent (knob, {5.0f, 0.0f}, down));
    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 20.0f);

    // The next press while enabled anchors normally again.
    vertDrag (knob, 5.0f, 50.0f, {-25.0f});
    // The anchor is 20 again, and 25 pixels up add 25 / 250 × 100 = 10.
    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 30.0f);
}

//==============================================================================
TEST_F (ProcessorFixture, DiscreteClickTogglesAndPaintsTheNewState)
{
    ProbeDiscrete button (&parameters, "muteSourceId");
    button.updateFromParameter();
    // The click sequence below expects 1 first, which holds only if the control starts at 0.
    ASSERT_FLOAT_EQ (button.field(), 0.0f);

    // A click at the maximum goes back to 0 instead of staying clamped, and the third click shows
    // that the cycle continues. The field is not refreshed between click and paint, so the click
    // itself has to update what is drawn.
    for (const float expected : {1.0f, 0.0f, 1.0f})
    {
        button.mouseDown (mouseEvent (button, {1.0f, 1.0f}));
        EXPECT_FLOAT_EQ (parameters.getValue ("muteSourceId"), expected);
        paintOnce (button);
        EXPECT_EQ (button.painted, (int)expected);
    }
}

TEST_F (ProcessorFixture, DiscreteValueBetweenStatesIsClampedToTheMaximum)
{
    ProbeDiscrete button (&parameters, "muteSourceId");
    // Rounding before adding would turn 0.6 into 1, and the click would then switch to 0; the step
    // has to be added to the unrounded field.
    button.setField (0.6f);
    button.mouseDown (mouseEvent (button, {1.0f, 1.0f})); // 1.6 rounds to 2, clamped to 1
    EXPECT_FLOAT_EQ (parameters.getValue ("muteSourceId"), 1.0f);
}

TEST_F (ProcessorFixture, DiscretePaintRoundsHalvesUpAndUpdateReadsBack)
{
    ProbeDiscrete button (&parameters, "powerId");
    // 0.49 and 0.5 sit on either side of the rounding threshold. Only the field changes in the
    // loop, so paint has to take its state from there and not from the parameter.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 1}};
    for (const auto& [field, state] : cases)
    {
        button.setField (field);
        paintOnce (button);
        EXPECT_EQ (button.painted, state) << field;
    }

    // The loop left the field at 1, so reading 0 afterwards proves that the value came from the
    // parameter.
    parameters.setValue ("powerId", 0.0f);
    button.updateFromParameter();
    EXPECT_FLOAT_EQ (button.field(), 0.0f);
}

TEST_F (ProcessorFixture, DisabledDiscreteControlIgnoresClicks)
{
    juce::Component parent;
    ProbeDiscrete button (&parameters, "muteSourceId");
    parent.addChildComponent (button);
    parent.setEnabled (false);

    button.mouseDown (mouseEvent (button, {1.0f, 1.0f}));
    // Parameter and field are checked separately, because a click could change one without the
    // other.
    EXPECT_FLOAT_EQ (parameters.getValue ("muteSourceId"), 0.0f);
    EXPECT_FLOAT_EQ (button.field(), 0.0f);
}

//==============================================================================
namespace
{
/** The smallest processor that can own a ParameterManager with parameters of any interval. */
class IntervalProcessor : public juce::AudioProcessor, public ParameterManager::CallbackListener
{
public:
    IntervalProcessor() : parameters (*this, this) {}

    // Every parameter shares the range 0 to 10, so the interval is the only thing that varies
    // between them.
    void add (const juce::String& id, float interval)
    {
        ParameterSpec spec;
        spec.paramID = id;
        spec.name = id;
        spec.range = juce::NormalisableRange<float> (0.0f, 10.0f, interval);
        parameters.addParameter (spec);
    }

    void parameterUpdated (juce::String) override {}

    const juce::String getName() const override { return "IntervalProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // As a member it is built after the AudioProcessor and listener bases it is handed, and
    // destroyed before them.
    ParameterManager parameters;
};
} // namespace

TEST (ParameterComponentDecimals, FollowTheInterval)
{
    // The count follows the size of the interval, not the digits needed to write it: 0.25 gets one
    // decimal, like 0.5 and 0.1, while 0.05 gets two. 0.01f is stored slightly below 0.01, so
    // simply rounding -log10 up in double precision would give 3 instead of 2. Interval 0 has no
    // finite logarithm and expects 0 decimals.
    const std::pair<float, int> cases[] = {{2.0f, 0},
                                           {1.0f, 0},
                                           {0.5f, 1},
                                           {0.25f, 1},
                                           {0.1f, 1},
                                           {0.05f, 2},
                                           {0.01f, 2},
                                           {0.001f, 3},
                                           {0.0f, 0}};
    IntervalProcessor processor;
    for (size_t i = 0; i < std::size (cases); ++i)
        processor.add ("p" + juce::String ((int)i), cases[i].first);

    // One knob is enough for the whole table, since getDecimalPlaces takes the ID to look up,
    // whichever parameter the knob itself is attached to.
    ProbeContinuous knob (&processor.parameters, "p0");
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (knob.getDecimalPlaces ("p" + juce::String ((int)i)), cases[i].second)
            << "interval " << cases[i].first;

    ProbeContinuous tenths (&processor.parameters, "p4");
    EXPECT_EQ (tenths.getParameterID(), "p4");
}
