#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ParameterManager;

/** Base of the editor's knobs: a component bound by ID to a parameter over a continuous range.

    A vertical drag moves the parameter by its whole range per 250 pixels (upwards raises it),
    always computed from the value at the press, so a drag past a limit only clamps; a
    double-click writes the default. Every write is clamped to the range and goes through the
    ParameterManager, which notifies the host; no change gestures are sent. The component keeps no
    copy of the value: paint() reads it and hands the normalised value to paintValue().
    Message thread only.
*/
class ParameterComponentContinuous : public juce::Component
{
public:
    /** The manager is not owned and must outlive the component. */
    ParameterComponentContinuous (ParameterManager* parameters, juce::String paramID);
    ~ParameterComponentContinuous() override;

    /** Remembers the parameter's value as the anchor of the drag that may follow. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Sets anchor - rangeLength * dy / 250, clamped; dy is positive downwards. */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Writes the parameter's default value. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;

    juce::String getParameterID();

    /** Number of decimals that show a value of the parameter's interval: 0 for an interval of
        1 or more, otherwise the smallest count n with 10^n * interval >= 1 (0.1 gives 1, 0.01
        gives 2). An interval of 0 (a continuous range) gives 0. */
    int getDecimalPlaces (juce::String paramID);

    /** Writes newValue, clamped to the parameter's range. */
    void setValueClamped (float newValue);

    /** Draws the control for the parameter's value mapped to 0..1 by its range. */
    virtual void paintValue (juce::Graphics& g, float normalisedValue) = 0;

protected:
    /** Value of the parameter at the last accepted press (parameter units). */
    float dragStartValue = 0.0f;
    /** Decimals of the value text and of the value entry. */
    int decimalPlaces = 0;
    ParameterManager* parameters;
    juce::String paramID;

private:
    /** True only when the last press passed the enabled test, so a drag whose press was ignored
        never moves the value from a stale anchor, even if the control is enabled mid-drag. */
    bool dragAnchored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComponentContinuous)
};
