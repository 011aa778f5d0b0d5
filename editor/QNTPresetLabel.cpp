#include "QNTPresetLabel.h"

QNTPresetLabel::QNTPresetLabel() = default;

QNTPresetLabel::~QNTPresetLabel() = default;

void QNTPresetLabel::setText (juce::String newText)
{
    text = std::move (newText);
    repaint();
}

void QNTPresetLabel::paint (juce::Graphics& g)
{
    // Grey at alpha 0.25 is the byte 63: 0.25 x 255.996, truncated.
    g.setColour (juce::Colour (0x3f808080));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    const auto textArea = getLocalBounds().withTrimmedRight (30);
    g.setColour (juce::Colour (0xff808080));
    g.setFont (14.0f); // the context's current (default) typeface, at this height
    g.drawText (text, textArea.toFloat(), juce::Justification::centred, true);
}

void QNTPresetLabel::resized() {}
