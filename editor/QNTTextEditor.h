#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small in-place field in which a value is typed: a single-line juce::TextEditor without
    background or outline, white centred text at height 12, at most six characters of
    "-.0987654321", all text selected when it gains the focus.

    Presses, drags and double-clicks are ignored while the field or any parent is disabled. It
    knows nothing about parameters: its owner shows it, fills it, and reads it back on Return or
    focus loss. Message thread only.
*/
class QNTTextEditor : public juce::TextEditor
{
public:
    QNTTextEditor();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Longest text the user may type. */
    static constexpr int maximumLength = 6;

private:
    /** How far the text area reaches beyond each side of the field, so that a text as wide as
        the field never scrolls. */
    static constexpr int textAreaOverhang = 16;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTTextEditor)
};
