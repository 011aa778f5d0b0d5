#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ParameterManager;

/** Base of the editor's on/off switches: a component bound by ID to a parameter with a few
    whole-number states.

    A click advances the state (wrapping after numStates - 1) and writes it, clamped, through the
    ParameterManager; updateFromParameter() reads the parameter back and repaints. The component
    does not listen to its parameter: the editor's timer calls updateFromParameter(). Drawing is
    left to paintState(). Message thread only.
*/
class ParameterComponentDiscrete : public juce::Component
{
public:
    /** The manager is not owned and must outlive the component. */
    ParameterComponentDiscrete (ParameterManager* parameters, juce::String paramID);
    ~ParameterComponentDiscrete() override;

    /** Advances the state and writes it; ignored while this component or a parent is disabled. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Draws the state nearest to the last read or written value (halves round up). */
    void paint (juce::Graphics& g) override;

    /** Reads the parameter's current value (parameter units) and repaints. */
    void updateFromParameter();

    /** Writes newValue, clamped to the parameter's range; no change gesture is sent. */
    void setValueClamped (float newValue);

    /** Draws the given state (0 .. numStates - 1). */
    virtual void paintState (juce::Graphics& g, int state) = 0;

protected:
    /** The state last read from or written to the parameter, in the parameter's units. */
    float value = 0.0f;
    /** Number of states a click cycles through. */
    int numStates = 2;
    ParameterManager* parameters;
    juce::String paramID;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComponentDiscrete)
};
