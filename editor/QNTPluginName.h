#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ParameterComponentDiscrete.h"

/** The Power switch, drawn as the product's name: a large first word at the left and a small
    second word in the top-right corner, in the embedded heavy typeface. A click toggles the
    parameter; while it is off both words are drawn at half alpha. Message thread only.
*/
class QNTPluginName : public ParameterComponentDiscrete
{
public:
    QNTPluginName (ParameterManager* parameters, juce::String paramID);
    ~QNTPluginName() override;

    /** Replaces text 0 (large, left) or 1 (small, top right); index must be 0 or 1. The new
        text shows at the next repaint. */
    void setText (int index, juce::String text);

    void paintState (juce::Graphics& g, int state) override;

    /** Colour of text 0 and of text 1; the owner sets both before the component is shown. */
    juce::Colour colours[2];

private:
    juce::Font font;
    juce::String texts[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTPluginName)
};
