#include "QNTFrequencyControl.h"

#include <cmath>

#include "ParameterManager.h"
#include "ValueText.h"

namespace
{
// The track spans 270 degrees, from -135 to +135 degrees clockwise from 12 o'clock.
constexpr float arcStart = -2.3561945f;
constexpr float arcEnd = 2.3561945f;
constexpr float arcSpan = 4.712389f;
constexpr float quarterTurn = 1.5707964f;

// Pixels of vertical travel that cover a handle's whole normalised range.
constexpr double dragPixelsPerRange = 250.0;

// Extra margin around captions and handles for a click that selects a handle.
constexpr float selectMargin = 5.0f;

// What a selecting click writes to the mode parameter; its step of 1 stores 0 or 1.
constexpr float selectHighPass = 0.25f;
constexpr float selectLowPass = 0.75f;

float angleOf (float n)
{
    return n * arcSpan - 2.3561945f;
}
} // namespace

QNTFrequencyControl::QNTFrequencyControl (ParameterManager* parametersToUse,
                                          ParameterSpec hpf,
                                          ParameterSpec lpf,
                                          ParameterSpec mode)
{
    parameters = parametersToUse;
    hpfSpec = std::move (hpf);
    lpfSpec = std::move (lpf);
    modeSpec = std::move (mode);
    hpfDragStartValue = hpfSpec.defaultValue;
    lpfDragStartValue = lpfSpec.defaultValue;
    decimals = 0;

    // Taking the focus on a click is what takes it from an open entry, which commits it.
    setWantsKeyboardFocus (true);

    colours[0] = juce::Colour (0xff808080);
    for (int i = 1; i < 6; ++i)
        colours[i] = juce::Colour (0xffd3d3d3);

    valueTextVisible = true;
    hpfCaption = "HPF";
    lpfCaption = "LPF";
    setScaleLabels ("0", "25", "50", "75", "100");

    textEditor.addListener (this);
    addAndMakeVisible (textEditor);
    textEditor.setVisible (false);
}

QNTFrequencyControl::~QNTFrequencyControl() = default;

void QNTFrequencyControl::setDefaultBounds()
{
    setBounds (46, 181, 115, 115);
    textEditor.setBounds (38, 72, 40, 14);
    textEditor.setFont (juce::Font (10.0f));
}

void QNTFrequencyControl::setScaleLabels (juce::String label0,
                                          juce::String label1,
                                          juce::String label2,
                                          juce::String label3,
                                          juce::String label4)
{
    scaleLabels[0] = std::move (label0);
    scaleLabels[1] = std::move (label1);
    scaleLabels[2] = std::move (label2);
    scaleLabels[3] = std::move (label3);
    scaleLabels[4] = std::move (label4);
}

void QNTFrequencyControl::setEnabledDimmed (bool enabled)
{
    setEnabled (enabled);
    textEditor.setEnabled (enabled);
    setAlpha (enabled ? 1.0f : 0.5f);
}

float QNTFrequencyControl::getSpecValue (ParameterSpec spec)
{
    return parameters->getValue (spec.paramID);
}

float QNTFrequencyControl::getSpecNormalised (ParameterSpec spec)
{
    return spec.range.convertTo0to1 (getSpecValue (spec));
}

void QNTFrequencyControl::setSpecValueClamped (float value, ParameterSpec spec)
{
    if (value > spec.range.end)
        value = spec.range.end;

    if (value < spec.range.start)
        value = spec.range.start;

    parameters->setValue (spec.paramID, value);
}

bool QNTFrequencyControl::isLowPassSelected()
{
    // 0.5 itself selects the low-pass handle.
    return ! (getSpecValue (modeSpec) < 0.5f);
}

juce::Rectangle<float> QNTFrequencyControl::getRingBounds() const
{
    return getLocalBounds().toFloat().reduced (24.0f);
}

juce::Rectangle<float> QNTFrequencyControl::getLabelBounds (int index)
{
    const auto w = (double)getWidth();
    const auto h = (double)getHeight();

    if (index == 0)
        return {10.0f, (float)(h - 20.0), (float)(w * 0.5 - 10.0), 10.0f};

    if (index == 1)
        return {(float)(w * 0.5), (float)(h - 20.0), (float)(w * 0.5 - 10.0), 10.0f};

    return {};
}

juce::Rectangle<float> QNTFrequencyControl::getHandleBounds (float n)
{
    const auto ring = getRingBounds();
    const auto body = ring.reduced (9.0f);
    const float cx = ring.getX() + ring.getWidth() * 0.5f;
    const float cy = ring.getY() + ring.getHeight() * 0.5f;
    const float r = body.getWidth() * 0.5f - 4.0f;
    const float a = angleOf (n) - quarterTurn;

    return juce::Rectangle<float> (7.0f, 7.0f)
        .withCentre ({cx + std::cos (a) * r, cy + std::sin (a) * r});
}

void QNTFrequencyControl::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
    {
        dragAnchored = false;
        return;
    }

    const auto p = e.getPosition().toFloat();

    // The high-pass tests come first, so where the boxes overlap the high-pass handle wins.
    if (getLabelBounds (0).expanded (selectMargin).contains (p)
        || getHandleBounds (getSpecNormalised (hpfSpec)).expanded (selectMargin).contains (p))
    {
        setSpecValueClamped (selectHighPass, modeSpec);
    }
    else if (getLabelBounds (1).expanded (selectMargin).contains (p)
             || getHandleBounds (getSpecNormalised (lpfSpec)).expanded (selectMargin).contains (p))
    {
        setSpecValueClamped (selectLowPass, modeSpec);
    }

    hpfDragStartValue = getSpecValue (hpfSpec);
    lpfDragStartValue = getSpecValue (lpfSpec);
    dragAnchored = true;
}

void QNTFrequencyControl::mouseDrag (const juce::MouseEvent& e)
{
    // A drag whose press was ignored (the control was disabled then) has no valid anchor.
    if (! isEnabled() || ! dragAnchored)
        return;

    const bool lowPass = isLowPassSelected();
    const auto dy = (double)e.getDistanceFromDragStartY();

    if (! lowPass)
    {
        // Dragging up raises the high-pass frequency.
        const auto n = juce::jlimit (0.0,
                                     1.0,
                                     (double)hpfSpec.range.convertTo0to1 (hpfDragStartValue)
                                         - dy / dragPixelsPerRange);
        const auto v = hpfSpec.range.convertFrom0to1 ((float)n);
        setSpecValueClamped (v, hpfSpec);

        // Passing the low-pass handle pushes it along; it stays where it was pushed.
        if (v > lpfDragStartValue)
        {
            lpfDragStartValue = v;
            setSpecValueClamped (v, lpfSpec);
        }
    }
    else
    {
        // Dragging down raises the low-pass frequency.
        const auto n = juce::jlimit (0.0,
                                     1.0,
                                     (double)lpfSpec.range.convertTo0to1 (lpfDragStartValue)
                                         + dy / dragPixelsPerRange);
        const auto v = lpfSpec.range.convertFrom0to1 ((float)n);
        setSpecValueClamped (v, lpfSpec);

        if (hpfDragStartValue > v)
        {
            hpfDragStartValue = v;
            setSpecValueClamped (v, hpfSpec);
        }
    }
}

void QNTFrequencyControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (textEditor.getBounds().contains (e.getPosition()))
    {
        entryForLowPass = isLowPassSelected();
        const auto& spec = entryForLowPass ? lpfSpec : hpfSpec;

        valueTextVisible = false;
        repaint();
        textEditor.setVisible (true);
        textEditor.setText (ValueText::format ((double)getSpecValue (spec), decimals), false);
        textEditor.grabKeyboardFocus();
        return;
    }

    // The plain boxes, without the selecting margin.
    const auto p = e.getPosition().toFloat();

    if (getLabelBounds (0).contains (p)
        || getHandleBounds (getSpecNormalised (hpfSpec)).contains (p))
    {
        setSpecValueClamped (hpfSpec.defaultValue, hpfSpec);
    }
    else if (getLabelBounds (1).contains (p)
             || getHandleBounds (getSpecNormalised (lpfSpec)).contains (p))
    {
        setSpecValueClamped (lpfSpec.defaultValue, lpfSpec);
    }
    else
    {
        setSpecValueClamped (hpfSpec.defaultValue, hpfSpec);
        setSpecValueClamped (lpfSpec.defaultValue, lpfSpec);
    }
}

void QNTFrequencyControl::entryClosed()
{
    commitTextEntry (entryForLowPass ? lpfSpec : hpfSpec);
}

void QNTFrequencyControl::textEditorReturnKeyPressed (juce::TextEditor&)
{
    entryClosed();
}

void QNTFrequencyControl::textEditorFocusLost (juce::TextEditor&)
{
    entryClosed();
}

void QNTFrequencyControl::commitTextEntry (ParameterSpec spec)
{
    valueTextVisible = true;
    repaint();
    // Hiding the focused entry moves the focus to this control, whose focus-lost notification
    // commits the same text once more.
    textEditor.setVisible (false);

    // A plain number in the real unit; text without a number reads as 0, clamped to the start.
    setSpecValueClamped (textEditor.getText().getFloatValue(), spec);
}

void QNTFrequencyControl::paint (juce::Graphics& g)
{
    paintBand (
        g, getSpecNormalised (hpfSpec), getSpecNormalised (lpfSpec), getSpecNormalised (modeSpec));
}

void QNTFrequencyControl::paintBand (juce::Graphics& g, float nLo, float nHi, float mode)
{
    const bool lowPass = ! (mode < 0.5f);

    // Scale labels in fixed boxes that do not follow the control's size.
    struct LabelBox
    {
        juce::Rectangle<int> box;
        juce::Justification justification;
    };
    static const LabelBox labelBoxes[5] = {
        {{2, 77, 25, 10}, juce::Justification::centredRight},
        {{0, 33, 25, 10}, juce::Justification::centredRight},
        {{44, 11, 25, 10}, juce::Justification::centred},
        {{90, 33, 25, 10}, juce::Justification::centredLeft},
        {{88, 77, 25, 10}, juce::Justification::centredLeft},
    };

    g.setFont (10.0f);
    // Alpha 0.65 as a byte, truncated: 166.
    g.setColour (colours[5].withAlpha ((juce::uint8)166));
    for (int i = 0; i < 5; ++i)
        g.drawText (scaleLabels[i], labelBoxes[i].box, labelBoxes[i].justification, true);

    // Captions: the selected handle's at full alpha, the other at half (alpha byte 0x7f).
    g.setFont (16.0f);
    g.setColour (lowPass ? colours[3].withAlpha ((juce::uint8)0x7f) : colours[3]);
    g.drawText (hpfCaption, getLabelBounds (0), juce::Justification::centred, true);
    g.setColour (lowPass ? colours[3] : colours[3].withAlpha ((juce::uint8)0x7f));
    g.drawText (lpfCaption, getLabelBounds (1), juce::Justification::centred, true);

    const auto ring = getRingBounds();
    const auto body = ring.reduced (9.0f);
    const auto cap = body.reduced (8.0f);
    const float cx = ring.getX() + ring.getWidth() * 0.5f;
    const float cy = ring.getY() + ring.getHeight() * 0.5f;

    // Ring, open at the bottom, with a horizontal gradient.
    {
        const float rr = ring.getWidth() * 0.5f;
        juce::Path path;
        if (rr > 0.0f)
            path.addCentredArc (cx, cy, rr, rr, 0.0f, arcStart, arcEnd, true);

        g.setGradientFill (juce::ColourGradient (colours[1].withBrightness (0.5f),
                                                 ring.getX(),
                                                 rr,
                                                 colours[1],
                                                 ring.getWidth(),
                                                 rr,
                                                 false));
        g.strokePath (
            path,
            juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    // Body: a disc without the wedge that points straight down.
    {
        juce::Path path;
        path.addPieSegment (
            juce::Rectangle<float> (body.getWidth(), body.getWidth()).withCentre (body.getCentre()),
            arcStart,
            arcEnd,
            0.0f);
        g.setColour (colours[2]);
        g.fillPath (path);
    }

    // Cap: the same shape, darker at the top.
    {
        juce::Path path;
        path.addPieSegment (
            juce::Rectangle<float> (cap.getWidth(), cap.getWidth()).withCentre (cap.getCentre()),
            arcStart,
            arcEnd,
            0.0f);
        g.setGradientFill (juce::ColourGradient (colours[0].withBrightness (0.6f),
                                                 cap.getCentreX(),
                                                 cap.getY(),
                                                 colours[0],
                                                 cap.getCentreX(),
                                                 cap.getY() + cap.getHeight(),
                                                 false));
        g.fillPath (path);
    }

    // Band arc between the two handles.
    {
        const auto rb = (float)((double)body.getWidth() * 0.5 - 4.0);
        juce::Path path;
        if (rb > 0.0f)
            path.addCentredArc (cx, cy, rb, rb, 0.0f, angleOf (nLo), angleOf (nHi), true);

        g.setColour (colours[0].withBrightness (0.7f));
        g.strokePath (
            path,
            juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    // Handles: the selected one white, the other drawn last, over it where they overlap.
    const juce::Colour white (0xffffffff);
    g.setColour (white);
    g.fillEllipse (getHandleBounds (lowPass ? nHi : nLo));
    g.setColour (colours[0]);
    g.fillEllipse (getHandleBounds (lowPass ? nLo : nHi));

    // Value of the selected handle with its unit.
    if (valueTextVisible)
    {
        const auto& spec = lowPass ? lpfSpec : hpfSpec;
        const auto value = getSpecValue (spec);
        const auto text = spec.valueToText ? spec.valueToText (value)
                                           : ValueText::format ((double)value, decimals);

        g.setColour (colours[4]);
        g.setFont (10.0f);
        g.drawText (text + spec.label,
                    textEditor.getBounds().toFloat().withTrimmedTop (2.0f),
                    juce::Justification::centred,
                    true);
    }
}
