#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tinted rounded box showing the current preset's name, centred in its left part (the right
    30 pixels lie under the load button). It starts at "Default"; only setText changes it.
    Message thread only.
*/
class QNTPresetLabel : public juce::Component
{
public:
    QNTPresetLabel();
    ~QNTPresetLabel() override;

    /** Replaces the text and repaints, even when the text is unchanged. */
    void setText (juce::String newText);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String text{"Default"};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTPresetLabel)
};
