/*
 * Supplies the look of a two-way switch, while the base class handles clicks and parameter access.
 * The base calls paintState() with the rounded state, and any nonzero state counts as on.
 */
#include "QNTMuteToggleButton.h"

QNTMuteToggleButton::QNTMuteToggleButton (ParameterManager* parametersToUse,
                                          juce::String paramIDToUse)
    : ParameterComponentDiscrete (parametersToUse, std::move (paramIDToUse))
{
}

QNTMuteToggleButton::~QNTMuteToggleButton() = default;

void QNTMuteToggleButton::setEnabledDimmed (bool enabled)
{
    // Disabling also blocks clicks, because the inherited mouseDown() tests isEnabled(); the alpha
    // only changes the look.
    setEnabled (enabled);
    setAlpha (enabled ? 1.0f : 0.5f);
}

void QNTMuteToggleButton::paintState (juce::Graphics& g, int state)
{
    // Local bounds start at y = 0, so the height used below as the gradient's end is also the
    // bottom edge.
    const auto area = getLocalBounds().toFloat();

    g.setFont (9.0f);

    // The box is the same in both states.
    g.setGradientFill (juce::ColourGradient (colour,
                                             area.getX(),
                                             area.getY(),
                                             colour.withBrightness (0.5f),
                                             area.getX(),
                                             area.getHeight(),
                                             false));
    g.fillRoundedRectangle (area, 2.0f);

    // Off: black at alpha 0.8 as a byte, truncated: 204.
    g.setColour (state != 0 ? juce::Colour (0xffffffff) : juce::Colour (0xcc000000));
    g.drawText ("MUTE SOURCE", area, juce::Justification::centred, true);
}
