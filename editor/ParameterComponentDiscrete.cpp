/*
 * Moves a small whole-number state between a click, the screen and the parameter. A press changes
 * value first and then sends it to the manager, while updateFromParameter() overwrites value with
 * what the manager reports.
 */
#include "ParameterComponentDiscrete.h"

#include <cmath>

#include "ParameterManager.h"

ParameterComponentDiscrete::ParameterComponentDiscrete (ParameterManager* parametersToUse,
                                                        juce::String paramIDToUse)
    : parameters (parametersToUse), paramID (std::move (paramIDToUse))
{
}

ParameterComponentDiscrete::~ParameterComponentDiscrete() = default;

void ParameterComponentDiscrete::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // The field changes at once so the next paint shows the new state before the editor's
    // timer reads the parameter back.
    value = (float)((double)value + 1.0);

    // With two states, 0 becomes 1, while 1 becomes 2 and wraps to 0.
    if (value >= (float)numStates)
        value = value - (float)numStates;

    setValueClamped ((float)std::floor (value + 0.5f));
}

void ParameterComponentDiscrete::paint (juce::Graphics& g)
{
    paintState (g, (int)std::floor (value + 0.5f));
}

void ParameterComponentDiscrete::updateFromParameter()
{
    value = parameters->getValue (paramID);
    repaint();
}

void ParameterComponentDiscrete::setValueClamped (float newValue)
{
    // Only the argument is clamped and value stays untouched, so a direct caller sees its change
    // drawn only after updateFromParameter().
    const auto maximum = parameters->getMaximum (paramID);
    const auto minimum = parameters->getMinimum (paramID);

    if (newValue > maximum)
        newValue = maximum;
    else if (newValue < minimum)
        newValue = minimum;

    parameters->setValue (paramID, newValue);
}
