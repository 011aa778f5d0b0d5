#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ParameterComponentContinuous.h"
#include "QNTTextEditor.h"

/** The editor's knob for a continuous parameter, in a small (115 px) or large (150 px) variant.

    It draws five scale labels around a 270-degree ring, a caption, a body and a cap, a value arc
    ending in a white dot, and the value with its unit. Drag and double-click come from
    ParameterComponentContinuous; a double-click on the value area opens a QNTTextEditor whose
    text is written to the parameter on Return or when it loses the focus. The knob wants the
    keyboard focus, so a click on it commits an open entry. Message thread only.
*/
class QNTRotaryControl : public ParameterComponentContinuous, public juce::TextEditor::Listener
{
public:
    QNTRotaryControl (ParameterManager* parameters, juce::String paramID);
    ~QNTRotaryControl() override;

    /** Places the knob at (x, y): variant 0 is 115 x (115 + extraHeight) with the entry at
        (38, 72, 40, 14) in a 10 px font, variant 1 is 150 x (150 + extraHeight) with the entry at
        (50, 94, 50, 18); any other variant only stores the two values. */
    void setVariantBounds (int x, int y, int sizeVariant, int extraHeight);

    /** Texts at the 0 %, 25 %, 50 %, 75 % and 100 % positions; no repaint. */
    void setScaleLabels (juce::String label0,
                         juce::String label25,
                         juce::String label50,
                         juce::String label75,
                         juce::String label100);

    /** Caption under the knob; no repaint. */
    void setLabel (juce::String text);

    /** Enables or disables the knob and its entry, and draws it at alpha 1 or 0.5. */
    void setEnabledDimmed (bool enabled);

    /** On the entry's area opens the entry; elsewhere writes the default value. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Closes the entry and writes its text, read as a number and clamped. Running it twice for
        one entry writes the same value twice. */
    void commitTextEntry();

    void paintValue (juce::Graphics& g, float normalisedValue) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Drawing colours by role: 0 value arc and cap, 1 ring, 2 body, 3 caption, 4 value text,
        5 scale labels. The owner writes them right after construction. */
    juce::Colour colours[6];

    /** Non-zero: the value arc starts at the top centre instead of the lower left end. */
    int bipolar = 0;

private:
    bool isSmall() const noexcept { return sizeVariant == 0; }

    bool showValueText = true;
    juce::String caption{"VOLUME"};
    juce::String scaleLabels[5];
    int sizeVariant = 1;
    int extraHeight = 0;
    /** The value entry, a hidden child until a double-click on the value area opens it. */
    QNTTextEditor textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTRotaryControl)
};
