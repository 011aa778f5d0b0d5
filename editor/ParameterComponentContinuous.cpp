/*
 * Turns mouse gestures into parameter writes through the ParameterManager. A press stores the
 * anchor value, each drag event works from that anchor and the total travel, and both drags and
 * double-clicks end in setValueClamped. Painting runs the other way, fetching the normalised value
 * for the subclass's paintValue.
 */
#include "ParameterComponentContinuous.h"

#include "ParameterManager.h"

namespace
{
// Pixels of vertical travel that cover the parameter's whole range.
constexpr double dragPixelsPerRange = 250.0;

// Beyond this many decimals the power of ten would leave the 32-bit range.
constexpr int maximumDecimalPlaces = 9;
} // namespace

ParameterComponentContinuous::ParameterComponentContinuous (ParameterManager* parametersToUse,
                                                            juce::String paramIDToUse)
    : parameters (parametersToUse), paramID (std::move (paramIDToUse))
{
    dragStartValue = parameters->getDefaultValue (paramID);
    decimalPlaces = getDecimalPlaces (paramID);
}

ParameterComponentContinuous::~ParameterComponentContinuous() = default;

void ParameterComponentContinuous::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
    {
        // Drops the anchor of an earlier accepted press, which would otherwise still be set.
        dragAnchored = false;
        return;
    }

    dragStartValue = parameters->getValue (paramID);
    dragAnchored = true;
}

void ParameterComponentContinuous::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragAnchored)
        return;

    const auto dy = (double)e.getDistanceFromDragStartY();
    // With a range length of 10, dragging 50 pixels up gives dy = -50 and adds 2 to the anchor.
    const auto newValue =
        (float)((double)dragStartValue
                - (double)parameters->getRangeLength (paramID) * dy / dragPixelsPerRange);
    setValueClamped (newValue);
}

void ParameterComponentContinuous::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    setValueClamped (parameters->getDefaultValue (paramID));
}

void ParameterComponentContinuous::paint (juce::Graphics& g)
{
    paintValue (g, parameters->getNormalisedValue (paramID));
}

juce::String ParameterComponentContinuous::getParameterID()
{
    return paramID;
}

int ParameterComponentContinuous::getDecimalPlaces (juce::String id)
{
    const auto interval = parameters->getInterval (id);

    // The negated test also catches NaN, which would otherwise run the loop to its limit.
    if (interval >= 1.0f || ! (interval > 0.0f))
        return 0;

    int count = 0;

    for (int m = 1; count < maximumDecimalPlaces;)
    {
        m *= 10;
        ++count;

        // The product must stay in float: 100 * 0.01f rounds to exactly 1 and gives 2 decimals,
        // whereas in double it stays just below 1 and would give 3.
        if ((float)m * interval >= 1.0f)
            break;
    }

    return count;
}

void ParameterComponentContinuous::setValueClamped (float newValue)
{
    const auto maximum = parameters->getMaximum (paramID);
    const auto minimum = parameters->getMinimum (paramID);

    if (newValue > maximum)
        newValue = maximum;
    else if (newValue < minimum)
        newValue = minimum;

    parameters->setValue (paramID, newValue);
}
