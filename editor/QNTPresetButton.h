#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/** An icon button of the title band: previous or next preset (triangles), load a preset file
    (three dots) or save one (an arrow into a tray).

    The owner writes kind, colour and onClick directly after construction. The action runs
    synchronously inside the mouse-down event, for any mouse button, whether the button is
    enabled or not. The icon is grey unless the mouse is over the button. Message thread only.
*/
class QNTPresetButton : public juce::Component
{
public:
    enum Kind
    {
        previous = 0,
        next = 1,
        load = 2,
        save = 3
    };

    QNTPresetButton();
    ~QNTPresetButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    /** Icon to draw (see Kind); any other value draws nothing. */
    int kind = previous;
    /** True while the mouse is over the button. */
    bool hover = false;
    /** Icon colour while the mouse is over the button; grey otherwise. */
    juce::Colour colour{0xffffff00};
    /** Run on every press; may be empty. */
    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTPresetButton)
};
