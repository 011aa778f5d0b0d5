/*
 * Draws a text mark that reacts to the mouse. Entering and leaving flip hover, which paint() turns
 * into full or reduced alpha, and a press hands the page address to a replaceable callback.
 */
#include "QNTCompanyLogo.h"

#include "BinaryData.h"

QNTCompanyLogo::QNTCompanyLogo()
    : font (juce::Typeface::createSystemTypefaceFor (BinaryData::BebasNeueBold_otf,
                                                     (size_t)BinaryData::BebasNeueBold_otfSize))
{
}

QNTCompanyLogo::~QNTCompanyLogo() = default;

juce::String QNTCompanyLogo::getWebPage()
{
    return JucePlugin_ManufacturerWebsite;
}

void QNTCompanyLogo::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void QNTCompanyLogo::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void QNTCompanyLogo::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so a cleared callback makes the press do nothing.
    if (openWebPage)
        openWebPage (juce::URL (getWebPage()));
}

void QNTCompanyLogo::paint (juce::Graphics& g)
{
    g.setFont (font.withHeight (16.0f));
    // Alpha 0.65 is the byte 166 (0.65 x 255.996, truncated).
    g.setColour (hover ? colour : colour.withAlpha (0.65f));
    // The escaped bytes are the sign's UTF-8 encoding, which juce::String must be told about.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("QUINTAL \xc2\xae")),
                getLocalBounds().toFloat(),
                juce::Justification::centredLeft,
                true);
}
