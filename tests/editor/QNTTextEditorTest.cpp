#include "QNTTextEditor.h"
#include "EditorTestSupport.h"

using namespace EditorTestSupport;

TEST (QNTTextEditorLook, FixedSettings)
{
    QNTTextEditor entry;
    const std::pair<int, juce::uint32> colours[] = {
        {juce::TextEditor::outlineColourId, 0x00ffffff},
        {juce::TextEditor::focusedOutlineColourId, 0x00ffffff},
        {juce::TextEditor::highlightedTextColourId, 0xffffffff},
        {juce::TextEditor::textColourId, 0xffffffff},
        {juce::TextEditor::highlightColourId, 0x7fd3d3d3}, // alpha truncated, not rounded
        {juce::TextEditor::backgroundColourId, 0x00ffffff},
    };
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (entry.findColour (id).getARGB(), argb) << std::hex << id;

    EXPECT_FLOAT_EQ (entry.getFont().getHeight(), 12.0f);
    EXPECT_EQ (entry.getJustificationType().getFlags(), 36);
    EXPECT_FALSE (entry.isMultiLine());
    EXPECT_FALSE (entry.isReadOnly());
    EXPECT_TRUE (entry.getWantsKeyboardFocus());

    // The owner's text is shown whole; the length limit applies only to typing.
    entry.setText ("1234567.89x", false);
    EXPECT_EQ (entry.getText(), "1234567.89x");
}

TEST (QNTTextEditorLook, TypingIsFilteredAndLimited)
{
    QNTTextEditor entry;
    entry.insertTextAtCaret ("1 2,a+3");
    EXPECT_EQ (entry.getText(), "123");
    entry.setText ("12345", false);
    entry.moveCaretToEnd();
    entry.insertTextAtCaret ("6789");
    EXPECT_EQ (entry.getText(), "123456");
    entry.insertTextAtCaret ("0");
    EXPECT_EQ (entry.getText(), "123456");

    // With everything selected one digit replaces it all.
    entry.selectAll();
    entry.insertTextAtCaret ("7");
    EXPECT_EQ (entry.getText(), "7");
}

// Presses, drags and double-clicks reach the base only while the field and its parents are
// enabled: a double-click selects the word under the pointer only then.
TEST (QNTTextEditorMouse, IgnoredWhileDisabled)
{
    struct Case
    {
        bool selfEnabled, parentEnabled, selects;
    };
    for (const auto& c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}})
    {
        juce::Component parent;
        QNTTextEditor entry;
        parent.addAndMakeVisible (entry);
        entry.setBounds (0, 0, 40, 14);
        entry.setText ("123456", false);
        entry.setEnabled (c.selfEnabled);
        parent.setEnabled (c.parentEnabled);

        entry.mouseDoubleClick (mouseEvent (entry, {20.0f, 7.0f}, 2));
        EXPECT_EQ (entry.getHighlightedRegion().getLength(), c.selects ? 6 : 0)
            << c.selfEnabled << c.parentEnabled;
    }
}

// The field's sizes as the knobs and the frequency ring use them.
struct FieldSize
{
    const char* name;
    int width, height;
    float fontHeight;

    friend void PrintTo (const FieldSize& s, std::ostream* os) { *os << s.name; }
};

class QNTTextEditorLayout : public ::testing::TestWithParam<FieldSize>
{
protected:
    void SetUp() override
    {
        const auto& p = GetParam();
        for (juce::TextEditor* e : {(juce::TextEditor*)&entry, &framework})
        {
            e->setBounds (0, 0, p.width, p.height);
            e->setFont (juce::Font (p.fontHeight));
        }
        framework.setJustification (juce::Justification::centred);
        framework.setMultiLine (false);
    }

    static juce::Rectangle<int> boundsOfAll (juce::TextEditor& e)
    {
        return e.getTextBounds ({0, e.getTotalNumChars()}).getBounds();
    }

    QNTTextEditor entry;
    juce::TextEditor framework; // the framework's default border and indents
};

// A short text sits exactly where the framework's default layout puts it.
TEST_P (QNTTextEditorLayout, ShortTextKeepsTheDefaultPosition)
{
    for (auto* text : {"0", "50", "-1.5", "100"})
    {
        entry.setText (text, false);
        framework.setText (text, false);
        entry.moveCaretToEnd();
        framework.moveCaretToEnd();
        EXPECT_EQ (boundsOfAll (entry), boundsOfAll (framework)) << text;
    }
}

// Six typed characters, the caret after the last one, stay centred inside the field.
TEST_P (QNTTextEditorLayout, TypedTextStaysInsideTheField)
{
    for (auto* text : {"123456", "-99999", "0.0000", "888888"})
    {
        entry.clear();
        entry.insertTextAtCaret (text);
        ASSERT_EQ (entry.getText(), text);
        const auto bounds = boundsOfAll (entry);
        EXPECT_GE (bounds.getX(), 0) << text;
        EXPECT_LE (bounds.getRight(), entry.getWidth()) << text;
        EXPECT_NEAR (bounds.getCentreX(), entry.getWidth() / 2, 1) << text;
        // The vertical position is the framework's.
        framework.setText (text, false);
        framework.moveCaretToEnd();
        EXPECT_EQ (bounds.getY(), boundsOfAll (framework).getY()) << text;
        EXPECT_EQ (bounds.getHeight(), boundsOfAll (framework).getHeight()) << text;
    }
}

INSTANTIATE_TEST_SUITE_P (Fields,
                          QNTTextEditorLayout,
                          ::testing::Values (FieldSize{"Small", 40, 14, 10.0f},
                                             FieldSize{"Large", 50, 18, 12.0f}),
                          [] (const auto& info) { return std::string (info.param.name); });
