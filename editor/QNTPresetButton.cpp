/*
 * Draws one of four icons scaled or placed from the component's size and runs a callback on a
 * press. The mouse handlers keep hover current, and paint() picks the icon colour from it before
 * kind selects the shape.
 */
#include "QNTPresetButton.h"

QNTPresetButton::QNTPresetButton() = default;

QNTPresetButton::~QNTPresetButton() = default;

void QNTPresetButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    // Changing hover alone redraws nothing; the new colour needs this request.
    repaint();
}

void QNTPresetButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void QNTPresetButton::mouseDown (const juce::MouseEvent&)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onClick)
        onClick();
}

void QNTPresetButton::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The halvings are integer divisions, taken before the conversion to float: an 8 x 15
    // triangle has its tip at y = 7.
    const auto fw = (float)w;
    const auto fh = (float)h;
    const auto halfW = (float)(w / 2);
    const auto halfH = (float)(h / 2);

    const auto iconColour = hover ? colour : juce::Colour (0xff808080);

    switch (kind)
    {
        case previous:
        {
            juce::Path p;
            p.startNewSubPath (fw, 0.0f);
            p.lineTo (0.0f, halfH);
            p.lineTo (fw, fh);
            p.closeSubPath();
            g.setColour (iconColour);
            g.fillPath (p);
            break;
        }
        case next:
        {
            juce::Path p;
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (fw, halfH);
            p.lineTo (0.0f, fh);
            p.closeSubPath();
            g.setColour (iconColour);
            g.fillPath (p);
            break;
        }
        case load:
        {
            // The dots are 4.5 wide, so 2.25 is the radius that centres them. At width 20 their
            // left edges are 0, 7.75 and 15.5, which leaves equal gaps.
            const float dot = 4.5f;
            const float top = halfH - 2.25f;
            g.setColour (iconColour);
            g.fillEllipse (0.0f, top, dot, dot);
            g.fillEllipse (halfW - 2.25f, top, dot, dot);
            g.fillEllipse (fw - dot, top, dot, dot);
            break;
        }
        case save:
        {
            const juce::PathStrokeType stroke (
                2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

            // The open tray is inset by 1 because a stroke 2 wide reaches 1 to each side of its
            // path, so it just meets the bounds. At height 15 the sides run from y = 9 to y = 14.
            juce::Path tray;
            tray.startNewSubPath (1.0f, fh - 6.0f);
            tray.lineTo (1.0f, fh - 1.0f);
            tray.lineTo (fw - 1.0f, fh - 1.0f);
            tray.lineTo (fw - 1.0f, fh - 6.0f);
            g.setColour (iconColour);
            g.strokePath (tray, stroke);

            juce::Path shaft;
            shaft.startNewSubPath (halfW, 1.0f);
            shaft.lineTo (halfW, 7.0f);
            g.setColour (iconColour);
            g.strokePath (shaft, stroke);

            // The head starts at y = 7, where the shaft ends, and its tip is at y = 12. These
            // heights are fixed while the tray follows the bottom edge, so a much lower button
            // would make them overlap.
            juce::Path head;
            head.startNewSubPath (halfW - 4.0f, 7.0f);
            head.lineTo (halfW + 4.0f, 7.0f);
            head.lineTo (halfW, 12.0f);
            head.closeSubPath();
            g.setColour (iconColour);
            g.fillPath (head);
            break;
        }
        default:
            break;
    }
}
