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
