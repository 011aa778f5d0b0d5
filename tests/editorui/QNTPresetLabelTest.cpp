#include "QNTPresetLabel.h"

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
// The editor's size: the text is centred in the left 115 x 17 pixels.
constexpr int labelWidth = 145;
constexpr int labelHeight = 17;
const juce::Rectangle<int> textArea (0, 0, labelWidth - 30, labelHeight);
const juce::Rectangle<int> rightPart (labelWidth - 30, 0, 30, labelHeight);

// Grey at alpha 0.25 over nothing: the box alone.
const juce::Colour box (0x3f808080);

juce::Image renderLabel (const juce::String* text)
{
    QNTPresetLabel label;
    label.setSize (labelWidth, labelHeight);
    if (text != nullptr)
        label.setText (*text);
    return render (label);
}

/** The pixels that the text inked: anything more opaque than the tinted box. */
juce::Rectangle<int> inkedArea (const juce::Image& image)
{
    return opaqueArea (image, image.getBounds(), box.getAlpha() + 8);
}
} // namespace

TEST (QNTPresetLabel, ShowsDefaultCentredInTheTextArea)
{
    QNTPresetLabel label;
    EXPECT_EQ (label.text, "Default");

    const auto image = renderLabel (nullptr);
    const auto ink = inkedArea (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (textArea.contains (ink));
    // Centred horizontally in the 115-pixel area (within a pixel or two of glyph side bearings).
    EXPECT_NEAR (ink.getCentreX(), textArea.getCentreX(), 3);
    EXPECT_NEAR (ink.getCentreY(), textArea.getCentreY(), 3);
    // The box's own tint, away from the text and off its rounded corners.
    EXPECT_TRUE (pixelIs (image, 130, 8, box, 4));
    EXPECT_TRUE (pixelIs (image, 5, 8, box, 4));
}

TEST (QNTPresetLabel, EmptyTextLeavesOnlyTheTintedBox)
{
    const juce::String empty;
    const auto image = renderLabel (&empty);
    EXPECT_TRUE (inkedArea (image).isEmpty());
    for (int x = 2; x < labelWidth - 2; x += 7)
        EXPECT_TRUE (pixelIs (image, x, 8, box, 4));
}

TEST (QNTPresetLabel, LongNameEndsInsideTheTextArea)
{
    const juce::String longName ("A preset name far too long for the little box under the buttons");
    const auto image = renderLabel (&longName);
    const auto ink = inkedArea (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (textArea.contains (ink));
    EXPECT_EQ (maxAlpha (image, rightPart.reduced (0, 3)), box.getAlpha());
}

TEST (QNTPresetLabel, SetTextReplacesTheText)
{
    QNTPresetLabel label;
    label.setText ("Bright room");
    EXPECT_EQ (label.text, "Bright room");
    label.setText ("Bright room");
    EXPECT_EQ (label.text, "Bright room");
}
