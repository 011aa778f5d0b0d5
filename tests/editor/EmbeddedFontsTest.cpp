#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

namespace
{
struct EmbeddedFont
{
    const char* resource;
    const char* data;
    int size;
    const char* family;
    juce::String text; // what the editor draws with it
    float height;      // at which height
    juce::Rectangle<float> box;
};

std::ostream& operator<< (std::ostream& os, const EmbeddedFont& f)
{
    return os << f.resource;
}

class EmbeddedFonts : public ::testing::TestWithParam<EmbeddedFont>
{
};
} // namespace

// The typefaces made from the resource table are the embedded families (a font the framework
// cannot read would come back without a name and draw with the fallback), and the editor's
// texts fit the boxes they are drawn in.
TEST_P (EmbeddedFonts, AreTheEmbeddedFamiliesAndTheTextsFit)
{
    const auto& f = GetParam();
    const auto typeface = juce::Typeface::createSystemTypefaceFor (f.data, (size_t)f.size);
    ASSERT_NE (typeface, nullptr);
    // FreeType names the family ("Lato", style "Black"), GDI the face ("Lato Black").
    EXPECT_TRUE (typeface->getName().startsWith (f.family)) << typeface->getName();

    juce::Font font (typeface);
    font.setHeight (f.height);
    EXPECT_EQ (font.getTypefaceName(), typeface->getName());
    EXPECT_LE (font.getStringWidthFloat (f.text), f.box.getWidth()) << f.text;
    EXPECT_LE (font.getHeight(), f.box.getHeight());
}

INSTANTIATE_TEST_SUITE_P (
    Resources,
    EmbeddedFonts,
    ::testing::Values (EmbeddedFont{"BebasNeueBold_otf",
                                    BinaryData::BebasNeueBold_otf,
                                    BinaryData::BebasNeueBold_otfSize,
                                    "Bebas Neue",
                                    juce::String::fromUTF8 ("QUINTAL \xc2\xae"),
                                    16.0f,
                                    {0.0f, 0.0f, 100.0f, 30.0f}},
                       EmbeddedFont{"LatoBlack_ttf",
                                    BinaryData::LatoBlack_ttf,
                                    BinaryData::LatoBlack_ttfSize,
                                    "Lato",
                                    "ORVANTA",
                                    18.0f,
                                    {0.0f, 0.0f, 122.0f, 37.0f}},
                       EmbeddedFont{"LatoBlack_ttf",
                                    BinaryData::LatoBlack_ttf,
                                    BinaryData::LatoBlack_ttfSize,
                                    "Lato",
                                    "DRAVEL",
                                    14.0f,
                                    {0.0f, 0.0f, 122.0f, 37.0f}}),
    [] (const auto& info)
    { return std::string (info.param.resource) + "_" + std::to_string (info.index); });
