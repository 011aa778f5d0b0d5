// The value entry through the real event path: a window on a (virtual) X server, mouse and key
// events handed to its peer, the keyboard focus moved by the framework, and the entry's
// Return and focus-loss notifications delivered through the message queue.
#include "EditorTestSupport.h"
#include "QNTFrequencyControl.h"
#include "QNTRotaryControl.h"

using namespace EditorTestSupport;

namespace
{
class WindowFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        window.setBounds (20, 20, 344, 340);
        window.addAndMakeVisible (knob);
        window.addAndMakeVisible (ring);
        knob.setVariantBounds (1, 84, 0, 0);
        ring.setDefaultBounds();
        window.addToDesktop (0);
        window.setVisible (true);

        // The window takes the focus once the server has mapped it.
        ASSERT_TRUE (pumpUntil (
            [this]
            {
                knob.grabKeyboardFocus();
                return knob.hasKeyboardFocus (false);
            }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    /** Presses and releases the left button at a point in the window, clicks times in a row. */
    void click (juce::Component& target, juce::Point<int> local, int clicks = 1)
    {
        const auto at = window.getLocalPoint (&target, local).toFloat();
        for (int i = 0; i < clicks; ++i)
        {
            const auto now = juce::Time::currentTimeMillis();
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                     at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure,
                                     0.0f,
                                     now);
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                     at,
                                     juce::ModifierKeys(),
                                     juce::MouseInputSource::defaultPressure,
                                     0.0f,
                                     now + 1);
        }
        pumpFor (20);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress ((int)c, juce::ModifierKeys(), c));
    }

    void press (int keyCode) { peer().handleKeyPress (juce::KeyPress (keyCode)); }

    QNTTextEditor& entryOf (juce::Component& c)
    {
        return *dynamic_cast<QNTTextEditor*> (c.getChildComponent (0));
    }

    /** Double-clicks the knob's value and waits until the entry holds the focus. */
    QNTTextEditor& openKnobEntry()
    {
        auto& entry = entryOf (knob);
        click (knob, {40, 80}, 2);
        EXPECT_TRUE (pumpUntil ([&] { return entry.hasKeyboardFocus (false); }));
        return entry;
    }

    juce::Component window;
    QNTRotaryControl knob{&parameters, "mixId"};
    QNTFrequencyControl ring{
        &parameters, processor.freqLoSpec, processor.freqHiSpec, processor.freqModeSpec};
};
} // namespace

TEST_F (WindowFixture, DoubleClickOpensTheEntryWithItsTextSelected)
{
    parameters.setValue ("mixId", 50.0f);
    auto& entry = openKnobEntry();
    ASSERT_TRUE (entry.isVisible());
    EXPECT_EQ (entry.getText(), "50");
    EXPECT_EQ (entry.getHighlightedRegion(), juce::Range<int> (0, 2));

    // The first character typed replaces the whole selection.
    type ("7");
    EXPECT_EQ (entry.getText(), "7");
}

// The value area is inclusive at its left and top edges and exclusive at the others; a
// double-click outside it writes the default instead.
TEST_F (WindowFixture, EntryOpensOnlyInsideTheValueArea)
{
    const std::pair<juce::Point<int>, bool> cases[] = {
        {{38, 72}, true},
        {{77, 85}, true},
        {{78, 80}, false},
        {{50, 86}, false},
        {{37, 80}, false},
    };
    auto& entry = entryOf (knob);
    for (const auto& [p, opens] : cases)
    {
        parameters.setValue ("mixId", 10.0f);
        click (knob, p, 2);
        EXPECT_EQ (entry.isVisible(), opens) << p.toString();
        EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), opens ? 10.0f : 75.0f) << p.toString();
        if (entry.isVisible())
        {
            press (juce::KeyPress::returnKey);
            ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); }));
        }
        pumpFor (450); // longer than the double-click time, so clicks do not chain
    }
}

TEST_F (WindowFixture, EntryAcceptsOnlyNumberCharactersUpToSix)
{
    auto& entry = openKnobEntry();
    type ("12a3");
    EXPECT_EQ (entry.getText(), "123");
    type (" ,+");
    EXPECT_EQ (entry.getText(), "123");
    type ("4567");
    EXPECT_EQ (entry.getText(), "123456");
    type ("-.");
    EXPECT_EQ (entry.getText(), "123456");
}

// Return commits the text read as a number, clamped into 0..100; hiding the entry moves the
// focus to the knob, and the focus loss that follows commits the same text once more.
TEST_F (WindowFixture, ReturnCommitsClampedNumbers)
{
    const std::pair<const char*, float> cases[] = {
        {"150", 100.0f}, {"-5", 0.0f}, {"", 0.0f}, {"42", 42.0f}, {"-", 0.0f}};

    for (const auto& [text, expected] : cases)
    {
        parameters.setValue ("mixId", 60.0f);
        auto& entry = openKnobEntry();
        press (juce::KeyPress::backspaceKey); // clears the selected text
        type (text);
        ASSERT_EQ (entry.getText(), text);
        press (juce::KeyPress::returnKey);

        ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); })) << text;
        EXPECT_TRUE (knob.hasKeyboardFocus (false));
        pumpFor (50); // the second commit
        EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), expected) << text;
        EXPECT_FALSE (entry.isVisible());
    }
}

TEST_F (WindowFixture, ClickElsewhereCommitsTheEntry)
{
    parameters.setValue ("mixId", 60.0f);
    auto& entry = openKnobEntry();
    type ("33");
    click (knob, {10, 10});
    ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); }));
    EXPECT_FLOAT_EQ (parameters.getValue ("mixId"), 33.0f);
}

TEST_F (WindowFixture, RingEntryCommitsToTheSelectedHandle)
{
    parameters.setValue ("freqModeId", 1.0f);
    auto& entry = entryOf (ring);
    click (ring, {45, 78}, 2);
    ASSERT_TRUE (pumpUntil ([&] { return entry.hasKeyboardFocus (false); }));
    EXPECT_EQ (entry.getText(), "5000");

    type ("2000");
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); }));
    pumpFor (50);
    EXPECT_NEAR (parameters.getValue ("freqHiId"), 2000.0f, 0.01f);
    EXPECT_NEAR (parameters.getValue ("freqLoId"), 80.0f, 0.01f);
}

TEST_F (WindowFixture, RingEntryShowsUpToSixSignificantDigits)
{
    parameters.setValue ("freqLoId", 632.456f);
    parameters.setValue ("freqModeId", 0.0f);
    auto& entry = entryOf (ring);
    click (ring, {45, 78}, 2);
    ASSERT_TRUE (pumpUntil ([&] { return entry.hasKeyboardFocus (false); }));
    EXPECT_EQ (entry.getText(), "632.456");

    // Committed unchanged, the value is the one rounded to those digits.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); }));
    EXPECT_FLOAT_EQ (parameters.getValue ("freqLoId"), 632.456f);
}

// A click on the other handle's caption selects it before the entry's focus loss arrives;
// the typed value still goes to the handle the entry was opened for.
TEST_F (WindowFixture, RingEntryOpenedForOneHandleIsNotCommittedToTheOther)
{
    parameters.setValue ("freqModeId", 0.0f);
    auto& entry = entryOf (ring);
    click (ring, {45, 78}, 2);
    ASSERT_TRUE (pumpUntil ([&] { return entry.hasKeyboardFocus (false); }));
    EXPECT_EQ (entry.getText(), "80");

    type ("1000");
    click (ring, {80, 100}); // the LPF caption
    ASSERT_TRUE (pumpUntil ([&] { return ! entry.isVisible(); }));
    pumpFor (50);

    EXPECT_FLOAT_EQ (parameters.getValue ("freqModeId"), 1.0f);
    EXPECT_NEAR (parameters.getValue ("freqLoId"), 1000.0f, 0.01f);
    EXPECT_NEAR (parameters.getValue ("freqHiId"), 5000.0f, 0.5f);
}
