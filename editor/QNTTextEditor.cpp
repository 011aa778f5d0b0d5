#include "QNTTextEditor.h"

QNTTextEditor::QNTTextEditor() : juce::TextEditor (juce::String(), 0)
{
    const juce::Colour transparentWhite (0x00ffffff);
    const juce::Colour white (0xffffffff);

    setColour (outlineColourId, transparentWhite);
    setColour (focusedOutlineColourId, transparentWhite);
    setColour (highlightedTextColourId, white);
    setColour (textColourId, white);
    // Light grey 0xd3d3d3 at half alpha, the alpha byte truncated: 0x7f.
    setColour (highlightColourId, juce::Colour (0x7fd3d3d3));
    setColour (backgroundColourId, transparentWhite);

    // The font applies to text inserted after it is set, so it comes before any text.
    setFont (juce::Font (12.0f));
    setJustification (juce::Justification::centred);
    setInputRestrictions (maximumLength, "-.0987654321");
    setMultiLine (false);
    setReadOnly (false);
    setWantsKeyboardFocus (true);
    setSelectAllWhenFocused (true);

    // The framework's default border and left indent leave too little of a narrow field for six
    // characters, and a single-line field scrolls once the caret comes within 10 px of its right
    // edge, which pushes the first glyph out of view. The text area therefore reaches past both
    // sides of the field (the field's own bounds still clip what is drawn), so the caret never
    // comes near that margin while the text fits the field. The 2 px more on the right match the
    // space the framework keeps free right of the text, so the text stays centred on the field as
    // before. Top and bottom keep the framework's defaults: the vertical position is unchanged.
    setBorder (juce::BorderSize<int> (1, -textAreaOverhang, 1, -textAreaOverhang - 2));
    setIndents (0, getTopIndent());
}

void QNTTextEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::TextEditor::mouseDown (e);
}

void QNTTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::TextEditor::mouseDrag (e);
}

void QNTTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::TextEditor::mouseDoubleClick (e);
}
