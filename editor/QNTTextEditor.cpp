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
