#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ParameterComponentDiscrete.h"

/** The "MUTE SOURCE" switch: a small rounded box with a vertical gradient and the caption,
    white when on and dark when off. The editor dims and disables it while Power is off.
    Message thread only.
*/
class QNTMuteToggleButton : public ParameterComponentDiscrete
{
public:
    QNTMuteToggleButton (ParameterManager* parameters, juce::String paramID);
    ~QNTMuteToggleButton() override;

    /** Enables or disables the switch and draws it at alpha 1 or 0.5. */
    void setEnabledDimmed (bool enabled);

    void paintState (juce::Graphics& g, int state) override;

    /** Colour of the box (the top of its gradient). */
    juce::Colour colour{0xff808080};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTMuteToggleButton)
};
