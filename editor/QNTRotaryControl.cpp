/*
 * Paints a knob in layers from a position between 0 and 1, and swaps its painted value for a text
 * field while a number is typed. A double-click fills the field from the parameter; Return or
 * focus loss sends the text back through one commit routine, which writes it with the base class's
 * clamped setter. The painted value and the field take turns in the same rectangle, so
 * showValueText and the field's visibility change together. Size variant, extra height, colours
 * and texts are plain stored state read at the next paint, so changing them shows nothing until
 * something repaints the knob.
 */
#include "QNTRotaryControl.h"

#include <cmath>

#include "ParameterManager.h"
#include "ValueText.h"

namespace
{
// The ring spans 270 degrees, from -135 to +135 degrees clockwise from 12 o'clock.
constexpr float arcStart = -2.3561945f;
constexpr float arcEnd = 2.3561945f;
constexpr float arcSpan = 4.712389f;
constexpr float quarterTurn = 1.5707964f;
} // namespace

QNTRotaryControl::QNTRotaryControl (ParameterManager* parametersToUse, juce::String paramIDToUse)
    : ParameterComponentContinuous (parametersToUse, std::move (paramIDToUse))
{
    // Taking the focus on a click is what takes it from an open entry, which commits it.
    setWantsKeyboardFocus (true);

    colours[0] = juce::Colour (0xff808080);
    for (int i = 1; i < 6; ++i)
        colours[i] = juce::Colour (0xffd3d3d3);

    setScaleLabels ("0", "25", "50", "75", "100");

    // Adding the child also makes it visible, so the hiding has to come last; the knob then starts
    // with the entry closed, which matches showValueText being true.
    textEditor.addListener (this);
    addAndMakeVisible (textEditor);
    textEditor.setVisible (false);
}

QNTRotaryControl::~QNTRotaryControl() = default;

void QNTRotaryControl::setVariantBounds (int x, int y, int variant, int extra)
{
    // Painting derives its geometry from these two values, so they must describe the same size as
    // the bounds set below. Only variant 0 is drawn small; any other number is drawn with the
    // large measures. Variant 1 sets no font and uses the one the entry already has.
    sizeVariant = variant;
    extraHeight = extra;

    if (variant == 0)
    {
        setBounds (x, y, 115, 115 + extra);
        textEditor.setBounds (38, 72, 40, 14);
        textEditor.setFont (juce::Font (10.0f));
    }
    else if (variant == 1)
    {
        setBounds (x, y, 150, 150 + extra);
        textEditor.setBounds (50, 94, 50, 18);
    }
}

void QNTRotaryControl::setScaleLabels (juce::String label0,
                                       juce::String label25,
                                       juce::String label50,
                                       juce::String label75,
                                       juce::String label100)
{
    scaleLabels[0] = std::move (label0);
    scaleLabels[1] = std::move (label25);
    scaleLabels[2] = std::move (label50);
    scaleLabels[3] = std::move (label75);
    scaleLabels[4] = std::move (label100);
}

void QNTRotaryControl::setLabel (juce::String text)
{
    caption = std::move (text);
}

void QNTRotaryControl::setEnabledDimmed (bool enabled)
{
    setEnabled (enabled);
    // The knob's alpha also covers its child, so an open entry fades together with the knob.
    textEditor.setEnabled (enabled);
    setAlpha (enabled ? 1.0f : 0.5f);
}

void QNTRotaryControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The event position and the entry's bounds are both in the knob's coordinates, and a hidden
    // child keeps its bounds, so this works while the entry is closed. In the small variant the
    // area is x 38 to 77 and y 72 to 85.
    if (textEditor.getBounds().contains (e.x, e.y))
    {
        // The entry has a transparent background, so the painted value would show through behind
        // the typed text.
        showValueText = false;
        repaint();
        textEditor.setVisible (true);
        // The unit is left out because the text is read back as a number. False suppresses the
        // change notification.
        textEditor.setText (ValueText::format (parameters->getValue (paramID), decimalPlaces),
                            false);
        // Focus comes last: a hidden component cannot take it, and gaining it selects the text
        // already inserted, so the first key typed replaces the old value.
        textEditor.grabKeyboardFocus();
        return;
    }

    ParameterComponentContinuous::mouseDoubleClick (e);
}

void QNTRotaryControl::commitTextEntry()
{
    showValueText = true;
    repaint();
    // Hiding the focused entry moves the focus to the knob, whose focus-lost notification
    // runs this once more with the same text.
    textEditor.setVisible (false);

    // Text without a number reads as 0, which the clamp raises to the range's start.
    setValueClamped ((float)textEditor.getText().getDoubleValue());
}

void QNTRotaryControl::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitTextEntry();
}

void QNTRotaryControl::textEditorFocusLost (juce::TextEditor&)
{
    // Losing the focus accepts the text just as Return does; this class has no handler that
    // discards it.
    commitTextEntry();
}

void QNTRotaryControl::paintValue (juce::Graphics& g, float n)
{
    const bool small = isSmall();

    // Scale labels at fixed places around the ring.
    struct LabelBox
    {
        juce::Rectangle<int> small, large;
        juce::Justification justification;
    };
    // The order matches scaleLabels, clockwise from the lower left: index 0 is the ring's start, 2
    // the top and 4 its end.
    static const LabelBox labelBoxes[5] = {
        {{2, 77, 25, 10}, {8, 107, 25, 10}, juce::Justification::centredRight},
        {{0, 33, 25, 10}, {1, 46, 25, 10}, juce::Justification::centredRight},
        {{44, 11, 25, 10}, {62, 12, 25, 10}, juce::Justification::centred},
        {{90, 33, 25, 10}, {124, 46, 25, 10}, juce::Justification::centredLeft},
        {{88, 77, 25, 10}, {117, 107, 25, 10}, juce::Justification::centredLeft},
    };

    g.setFont (10.0f);
    // Alpha 0.65 as a byte, truncated: 166.
    g.setColour (colours[5].withAlpha ((juce::uint8)166));
    for (int i = 0; i < 5; ++i)
        g.drawText (scaleLabels[i],
                    small ? labelBoxes[i].small : labelBoxes[i].large,
                    labelBoxes[i].justification,
                    true);

    // Knob square: (24, 24, 67, 67) small, (25, 25, 100, 100) large, whatever the extra height.
    const auto knob = getLocalBounds()
                          .toFloat()
                          .reduced (small ? 24.0f : 25.0f)
                          .withTrimmedBottom ((float)extraHeight);
    // Trimming cancels the extra height, even a negative one: a 150 x 140 knob with extra height
    // -10 reduces to 100 x 90, and trimming by -10 gives the 10 back. The centre is then (75, 75)
    // and the radius 50.
    const auto centre = knob.getCentre();
    const auto radius = knob.getWidth() * 0.5f;

    // Caption.
    g.setFont (small ? 14.0f : 16.0f);
    g.setColour (colours[3]);
    // The box hangs from the bottom edge, so extra height moves the caption while the dial stays
    // put.
    g.drawText (caption,
                juce::Rectangle<float> (
                    small ? 23.0f : 40.0f, (float)((double)getHeight() - 20.0), 70.0f, 10.0f),
                juce::Justification::centred,
                true);

    // Ring, open at the bottom, with a horizontal gradient.
    {
        juce::Path ring;
        if (radius > 0.0f)
            ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arcStart, arcEnd, true);

        g.setGradientFill (juce::ColourGradient (colours[1].withBrightness (0.5f),
                                                 knob.getX(),
                                                 radius,
                                                 colours[1],
                                                 knob.getWidth(),
                                                 radius,
                                                 false));
        g.strokePath (ring,
                      juce::PathStrokeType (small ? 1.0f : 2.0f,
                                            juce::PathStrokeType::curved,
                                            juce::PathStrokeType::butt));
    }

    // Body: a 270-degree wedge of the full disc.
    const auto body = knob.reduced (small ? 9.0f : 14.0f);
    {
        juce::Path wedge;
        wedge.addPieSegment (
            juce::Rectangle<float> (body.getWidth(), body.getWidth()).withCentre (body.getCentre()),
            arcStart,
            arcEnd,
            0.0f);
        g.setColour (colours[2]);
        g.fillPath (wedge);
    }

    // Cap: the same wedge, darker at the top.
    const auto cap = body.reduced (small ? 8.0f : 12.0f);
    {
        juce::Path wedge;
        wedge.addPieSegment (
            juce::Rectangle<float> (cap.getWidth(), cap.getWidth()).withCentre (cap.getCentre()),
            arcStart,
            arcEnd,
            0.0f);
        g.setGradientFill (juce::ColourGradient (colours[0].withBrightness (small ? 0.6f : 0.5f),
                                                 cap.getCentreX(),
                                                 cap.getY(),
                                                 colours[0],
                                                 cap.getCentreX(),
                                                 cap.getY() + cap.getHeight(),
                                                 false));
        g.fillPath (wedge);
    }

    // Value arc.
    const auto arcRadius = body.getWidth() / 2.0f - (small ? 4.0f : 6.0f);
    // Maps 0 to -135 degrees, 0.5 to the top and 1 to +135; 0.75 gives 67.5 degrees.
    const float theta = n * arcSpan - 2.3561945f;
    {
        float from = arcStart, to = theta;

        if (bipolar != 0)
        {
            // The ends are ordered so that the arc runs clockwise on both sides: 0.25 draws from
            // -67.5 degrees to 0, and 0.75 from 0 to 67.5. At 0.5 the arc has practically no
            // length and only the dot marks the value.
            if (n > 0.5f)
                from = 0.0f;
            else
            {
                from = theta;
                to = 0.0f;
            }
        }

        juce::Path arc;
        // This radius lies midway between the edges of cap and body: 20.5 between 16.5 and 24.5
        // when small, 30 between 24 and 36 when large.
        if (arcRadius > 0.0f)
            arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);

        g.setColour (colours[0].withBrightness (small ? 0.65f : 0.7f));
        g.strokePath (
            arc,
            juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    // Indicator dot at the end of the value arc.
    {
        // Path angles start at 12 o'clock, but cosine and sine start at 3 o'clock, hence the
        // quarter turn. At 0.5, phi is -90 degrees and the dot sits straight above the centre,
        // since y grows downwards.
        const float phi = theta - quarterTurn;
        const juce::Point<float> dot (cap.getCentreX() + arcRadius * std::cos (phi),
                                      cap.getCentreY() + arcRadius * std::sin (phi));
        const float side = small ? 7.0f : 10.0f;
        g.setColour (juce::Colour (0xffffffff));
        g.fillEllipse (juce::Rectangle<float> (side, side).withCentre (dot));
    }

    // Value and unit.
    if (showValueText)
    {
        const auto textArea = textEditor.getBounds().toFloat().withTrimmedTop (small ? 1.0f : 2.0f);
        g.setColour (colours[4]);
        g.setFont (12.0f);
        // The number comes from the parameter itself, not from n, which is only the position on
        // the dial.
        g.drawText (ValueText::format (parameters->getValue (paramID), decimalPlaces)
                        + parameters->getLabel (paramID),
                    textArea,
                    juce::Justification::centred,
                    true);
    }
}
