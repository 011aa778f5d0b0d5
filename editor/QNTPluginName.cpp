/*
 * Paints two words as one switch, leaving clicks and parameter access to the base class. Both
 * words dim together with the state, each from its own colour, and both are laid out in the full
 * component area.
 */
#include "QNTPluginName.h"

#include "BinaryData.h"

namespace
{
juce::Font makeNameFont()
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (
        BinaryData::LatoBlack_ttf, (size_t)BinaryData::LatoBlack_ttfSize));
}

// Half alpha as a byte, truncated: 0x7f.
constexpr juce::uint8 dimmedAlpha = 0x7f;
} // namespace

QNTPluginName::QNTPluginName (ParameterManager* parametersToUse, juce::String paramIDToUse)
    : ParameterComponentDiscrete (parametersToUse, std::move (paramIDToUse)), font (makeNameFont())
{
    // Initial words, shown until setText() replaces them.
    texts[0] = "MyLogo";
    texts[1] = "Sub";
    colours[0] = juce::Colour (0xffffffff);
    colours[1] = juce::Colour (0xffffffff);
}

QNTPluginName::~QNTPluginName() = default;

void QNTPluginName::setText (int index, juce::String text)
{
    texts[index] = std::move (text);
}

void QNTPluginName::paintState (juce::Graphics& g, int state)
{
    const auto area = getLocalBounds().toFloat();

    // This sets the typeface for both words; the later setFont() calls take only a height and keep
    // it.
    g.setFont (font);

    g.setColour (state != 0 ? colours[0] : colours[0].withAlpha (dimmedAlpha));
    g.setFont (18.0f);
    g.drawText (texts[0], area, juce::Justification::centredLeft, true);

    // Drawn second, so this word lies over the first where they overlap.
    g.setColour (state != 0 ? colours[1] : colours[1].withAlpha (dimmedAlpha));
    g.setFont (14.0f);
    g.drawText (texts[1], area, juce::Justification::topRight, true);
}
