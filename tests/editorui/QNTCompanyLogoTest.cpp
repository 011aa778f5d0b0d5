/*
 * Exercises the logo component by calling its mouse handlers directly and rendering it to an
 * image, so no window or browser is involved. The fixture builds a 100 x 30 logo for each test and
 * replaces its launcher with a lambda that collects addresses. Results are read back from that
 * list, the hover flag and the alpha of the rendered pixels.
 */
#include "QNTCompanyLogo.h"

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour logoColour (0xff87f6d6);

struct CompanyLogo : public ::testing::Test
{
    CompanyLogo()
    {
        logo.colour = logoColour;
        logo.setSize (100, 30);
        // Nothing is launched: the address lands in opened, with toString (true) keeping any query
        // parameters so that the whole address is compared.
        logo.openWebPage = [this] (const juce::URL& url) { opened.add (url.toString (true)); };
    }

    QNTCompanyLogo logo;
    juce::StringArray opened;
};
} // namespace

TEST_F (CompanyLogo, UsesTheEmbeddedCondensedTypeface)
{
    QNTCompanyLogo fresh;
    EXPECT_EQ (fresh.colour.getARGB(), 0xffffffffu);
    EXPECT_FALSE (fresh.hover);
    // The typeface comes from the embedded font, not from the system's default.
    EXPECT_TRUE (fresh.font.getTypefaceName().containsIgnoreCase ("Bebas"))
        << fresh.font.getTypefaceName();
}

TEST_F (CompanyLogo, TextAtAlpha065UntilTheMouseIsOver)
{
    const auto idle = render (logo);
    const auto inked = opaqueArea (idle, idle.getBounds());
    ASSERT_FALSE (inked.isEmpty());
    // Centred vertically against the left edge.
    EXPECT_LE (inked.getX(), 2);
    EXPECT_NEAR (inked.getCentreY(), 15, 2);
    EXPECT_LT (inked.getRight(), 90);
    // Glyph interiors are fully covered, so the highest alpha is that of the text colour itself:
    // 0.65 x 255 = 165.75, rounded to 166.
    EXPECT_EQ (maxAlpha (idle, idle.getBounds()), 166);

    logo.mouseEnter (mouseEventAt (logo, {5.0f, 5.0f}));
    EXPECT_TRUE (logo.hover);
    const auto hovered = render (logo);
    EXPECT_EQ (maxAlpha (hovered, hovered.getBounds()), 255);
    // Hovering may change only the opacity; an identical inked rectangle shows that the text
    // neither moves nor grows.
    EXPECT_EQ (opaqueArea (hovered, hovered.getBounds()), inked);

    logo.mouseExit (mouseEventAt (logo, {200.0f, 5.0f}));
    EXPECT_FALSE (logo.hover);
    EXPECT_EQ (maxAlpha (render (logo), logo.getLocalBounds()), 166);
}

TEST_F (CompanyLogo, EveryPressOpensTheMakersPageEvenWhenDisabled)
{
    using MK = juce::ModifierKeys;
    logo.mouseDown (mouseEventAt (logo, {5.0f, 5.0f}));
    logo.mouseDown (mouseEventAt (logo, {5.0f, 5.0f}, MK (MK::rightButtonModifier)));
    logo.setEnabled (false);
    logo.mouseDown (mouseEventAt (logo, {5.0f, 5.0f}));

    ASSERT_EQ (opened.size(), 3);
    for (auto& address : opened)
        EXPECT_EQ (address, QNTCompanyLogo::getWebPage());
    EXPECT_TRUE (QNTCompanyLogo::getWebPage().startsWith ("http")) << QNTCompanyLogo::getWebPage();
}

// Without a launcher a press opens nothing and changes nothing drawn; a launcher given later
// gets the later presses only.
TEST_F (CompanyLogo, APressWithoutALauncherChangesNothing)
{
    auto launcher = std::move (logo.openWebPage);
    // A moved-from std::function holds an unspecified value, so it has to be cleared explicitly to
    // count as having no launcher.
    logo.openWebPage = nullptr;
    logo.mouseEnter (mouseEventAt (logo, {5.0f, 5.0f}));
    const auto before = render (logo);

    logo.mouseDown (mouseEventAt (logo, {5.0f, 5.0f}));
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_TRUE (logo.hover);
    const auto after = render (logo);
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;

    logo.openWebPage = std::move (launcher);
    logo.mouseDown (mouseEventAt (logo, {5.0f, 5.0f}));
    EXPECT_EQ (opened, juce::StringArray (QNTCompanyLogo::getWebPage()));
}
