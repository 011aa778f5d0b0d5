#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ParameterSpec.h"
#include "QNTTextEditor.h"

class ParameterManager;

/** The ring that edits the band: two handles on one 270-degree track, the high-pass corner
    ("HPF", the first spec) and the low-pass corner ("LPF", the second), joined by the band arc.

    Which handle is selected is kept in the mode parameter (the third spec): below 0.5 the
    high-pass handle, otherwise the low-pass one; a click on a handle or its caption writes 0.25
    or 0.75. A vertical drag moves the selected handle by its whole normalised range per 250
    pixels (the high-pass upwards, the low-pass downwards) and pushes the other handle along when
    it passes it. A double-click resets one or both handles, or on the value readout opens a
    QNTTextEditor for the selected handle, committed on Return or focus loss. The control reads
    and writes the parameters only through the ParameterManager and does not repaint itself: the
    editor's timer does. Message thread only.
*/
class QNTFrequencyControl : public juce::Component, public juce::TextEditor::Listener
{
public:
    /** The manager is not owned and must outlive the control; the specs are copied. */
    QNTFrequencyControl (ParameterManager* parameters,
                         ParameterSpec hpfSpec,
                         ParameterSpec lpfSpec,
                         ParameterSpec modeSpec);
    ~QNTFrequencyControl() override;

    /** Bounds (46, 181, 115, 115) in the parent; the entry at (38, 72, 40, 14) in a 10 px font. */
    void setDefaultBounds();

    /** Texts at five fixed places around the ring; no repaint. */
    void setScaleLabels (juce::String label0,
                         juce::String label1,
                         juce::String label2,
                         juce::String label3,
                         juce::String label4);

    /** Enables or disables the control and its entry, and draws it at alpha 1 or 0.5. */
    void setEnabledDimmed (bool enabled);

    /** The record's parameter value in real units. */
    float getSpecValue (ParameterSpec spec);
    /** The record's value mapped to 0..1 with the record's own range. */
    float getSpecNormalised (ParameterSpec spec);
    /** Writes value, clamped to the record's range, and notifies the host. */
    void setSpecValueClamped (float value, ParameterSpec spec);

    /** Caption box 0 (HPF) or 1 (LPF); any other index gives an empty rectangle. */
    juce::Rectangle<float> getLabelBounds (int index);
    /** The 7 x 7 box of a handle at the normalised position n. */
    juce::Rectangle<float> getHandleBounds (float n);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    /** Closes the entry and writes its text, read as a number in the record's real unit and
        clamped, to the record's parameter. */
    void commitTextEntry (ParameterSpec spec);

    void paint (juce::Graphics& g) override;
    /** Draws the control for the two normalised handle positions and the mode value. */
    void paintBand (juce::Graphics& g, float nLo, float nHi, float mode);

    /** 0 cap, band arc and unselected handle; 1 ring; 2 body; 3 captions; 4 value text;
        5 scale labels. The owner writes them right after construction. */
    juce::Colour colours[6];

private:
    bool isLowPassSelected();
    juce::Rectangle<float> getRingBounds() const;
    /** Ends the entry once: the common body of Return and focus loss. */
    void entryClosed();

    ParameterManager* parameters;
    ParameterSpec hpfSpec, lpfSpec, modeSpec;
    float hpfDragStartValue = 0.0f;
    float lpfDragStartValue = 0.0f;
    int decimals = 0;
    bool valueTextVisible = true;
    juce::String hpfCaption{"HPF"};
    juce::String lpfCaption{"LPF"};
    juce::String scaleLabels[5];

    /** True only when the last press passed the enabled test (see mouseDrag). */
    bool dragAnchored = false;
    /** The handle whose value the open entry shows, fixed when it opens: a click on the other
        handle's caption switches the mode before the entry's focus loss arrives, and the typed
        value must still go to the handle it was typed for. */
    bool entryForLowPass = false;

    QNTTextEditor textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTFrequencyControl)
};
