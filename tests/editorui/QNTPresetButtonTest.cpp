/*
 * Checks the preset button's icons, hover state and press action without a window, by calling its
 * mouse handlers directly and sampling pixels of the rendered component. A table of icon kinds,
 * each with points that must be inked or blank, is combined with both hover states to drive one
 * parameterised test. The remaining tests build their own button and cover defaults, disabled and
 * unknown-kind behaviour, and presses with and without an action.
 */
#include "QNTPresetButton.h"

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour grey (0xff808080);
const juce::Colour hoverColour (0xffff2040);
const juce::Colour transparent (0x00000000);

// One icon at one size, with sample points chosen away from antialiased edges. The points depend
// on width and height, so a new size needs new points. In the 8-pixel-wide arrows, next is
// previous mirrored by x -> 7 - x: (6, 7) becomes (1, 7).
struct IconCase
{
    const char* name;
    int kind;
    int width, height;
    std::vector<juce::Point<int>> inked; // pixels fully covered by the icon
    std::vector<juce::Point<int>> blank; // pixels the icon leaves untouched
};

// The editor's sizes: previous and next 8 x 15, load 18 x 15, save 16 x 16.
const IconCase iconCases[] = {
    // Tip at y = 7 (integer half of 15), at the left edge.
    {"previous",
     QNTPresetButton::previous,
     8,
     15,
     {{6, 7}, {7, 1}, {7, 13}},
     {{0, 0}, {0, 14}, {1, 2}}},
    {"next", QNTPresetButton::next, 8, 15, {{1, 7}, {0, 1}, {0, 13}}, {{7, 0}, {7, 14}, {6, 2}}},
    // Dots in 4.5 x 4.5 boxes from y = 4.75, at x = 0, 6.75 and 13.5.
    {"load",
     QNTPresetButton::load,
     18,
     15,
     {{2, 7}, {9, 7}, {15, 7}},
     {{5, 7}, {12, 7}, {9, 2}, {9, 11}}},
    // Tray from (1, 10) down to y = 15 and across to x = 15, shaft (8, 1)-(8, 7), head to (8, 12).
    {"save",
     QNTPresetButton::save,
     16,
     16,
     {{0, 12}, {1, 12}, {14, 12}, {8, 14}, {8, 15}, {7, 3}, {8, 3}, {8, 8}},
     {{4, 3}, {12, 3}, {4, 12}, {8, 13}, {3, 9}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IconCase; without it a failure would print the struct's raw bytes.
void PrintTo (const IconCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tuple's order must match the generators given to Combine below: the icon case first, then
// whether the mouse is over. Four cases and two states give eight tests.
class PresetButtonIcon : public ::testing::TestWithParam<std::tuple<IconCase, bool>>
{
};
} // namespace

TEST_P (PresetButtonIcon, DrawsItsKindInHoverColourOrGrey)
{
    const auto& [c, hovering] = GetParam();
    QNTPresetButton button;
    button.kind = c.kind;
    button.colour = hoverColour;
    button.setSize (c.width, c.height);
    if (hovering)
        button.mouseEnter (mouseEventAt (button, {1.0f, 1.0f}));

    const auto image = render (button);
    const auto ink = hovering ? hoverColour : grey;
    // Inked pixels may differ by 2 per channel to absorb blending and rounding, while blank ones
    // must match exactly, so even a faint spill of the icon fails.
    for (auto p : c.inked)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, ink, 2));
    for (auto p : c.blank)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, transparent, 0));
}

INSTANTIATE_TEST_SUITE_P (QNTPresetButton,
                          PresetButtonIcon,
                          ::testing::Combine (::testing::ValuesIn (iconCases), ::testing::Bool()),
                          [] (const auto& info)
                          {
                              // Gives names such as previousHovered and loadIdle. GoogleTest needs
                              // them unique and made of letters, digits or underscores, which
                              // restricts the names in the table.
                              return std::string (std::get<0> (info.param).name)
                                     + (std::get<1> (info.param) ? "Hovered" : "Idle");
                          });

TEST (QNTPresetButton, StartsAsPreviousInYellowWithoutAction)
{
    QNTPresetButton button;
    EXPECT_EQ (button.kind, 0);
    EXPECT_FALSE (button.hover);
    EXPECT_EQ (button.colour.getARGB(), 0xffffff00u);
    EXPECT_FALSE (button.onClick);
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST (QNTPresetButton, HoverFollowsEnterAndExitRegardlessOfEnablement)
{
    QNTPresetButton button;
    button.kind = QNTPresetButton::next;
    button.colour = hoverColour;
    button.setSize (8, 15);
    button.setEnabled (false);

    button.mouseEnter (mouseEventAt (button, {2.0f, 7.0f}));
    EXPECT_TRUE (button.hover);
    // (1, 7) is one of the inked points of next in the table above, so its colour shows the state
    // that was actually drawn.
    EXPECT_TRUE (pixelIs (render (button), 1, 7, hoverColour, 2));

    button.mouseExit (mouseEventAt (button, {20.0f, 7.0f}));
    EXPECT_FALSE (button.hover);
    EXPECT_TRUE (pixelIs (render (button), 1, 7, grey, 2));
}

TEST (QNTPresetButton, UnknownKindDrawsNothingButStillActs)
{
    QNTPresetButton button;
    button.kind = 4;
    button.setSize (16, 16);
    // Hovered first, so the empty image below also rules out a highlight drawn without an icon.
    button.mouseEnter (mouseEventAt (button, {1.0f, 1.0f}));
    int presses = 0;
    button.onClick = [&presses] { ++presses; };

    EXPECT_TRUE (opaqueArea (render (button), button.getLocalBounds()).isEmpty());
    button.mouseDown (mouseEventAt (button, {3.0f, 3.0f}));
    EXPECT_EQ (presses, 1);
}

TEST (QNTPresetButton, EveryPressRunsTheActionWhateverTheButtonOrClickCount)
{
    QNTPresetButton button;
    button.setSize (8, 15);
    int presses = 0;
    button.onClick = [&presses] { ++presses; };

    using MK = juce::ModifierKeys;
    const MK presses_[] = {MK (MK::leftButtonModifier),
                           MK (MK::rightButtonModifier),
                           MK (MK::middleButtonModifier | MK::shiftModifier | MK::ctrlModifier)};
    for (auto mods : presses_)
        button.mouseDown (mouseEventAt (button, {2.0f, 7.0f}, mods));
    // The counter runs on through the test: three presses here, two more from the double click,
    // and still 5 after the release and drag.
    EXPECT_EQ (presses, 3);

    // A double click is two presses: the second one arrives with a click count of 2.
    button.mouseDown (mouseEventAt (button, {2.0f, 7.0f}, MK (MK::leftButtonModifier), 1));
    button.mouseDown (mouseEventAt (button, {2.0f, 7.0f}, MK (MK::leftButtonModifier), 2));
    EXPECT_EQ (presses, 5);

    // Release and drag do nothing.
    button.mouseUp (mouseEventAt (button, {2.0f, 7.0f}));
    button.mouseDrag (mouseEventAt (button, {2.0f, 9.0f}));
    EXPECT_EQ (presses, 5);
}

// Without an action a press changes nothing drawn; an action given later gets the later
// presses only.
TEST (QNTPresetButton, APressWithoutAnActionChangesNothing)
{
    QNTPresetButton button;
    button.setSize (8, 15);
    // Hovering before the first snapshot means that a press which dropped the hover state would
    // show up as a colour change.
    button.mouseEnter (mouseEventAt (button, {2.0f, 7.0f}));
    const auto before = render (button);

    button.mouseDown (mouseEventAt (button, {2.0f, 7.0f}));
    const auto after = render (button);
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;

    int presses = 0;
    button.onClick = [&presses] { ++presses; };
    button.mouseDown (mouseEventAt (button, {2.0f, 7.0f}));
    // Exactly 1, not 2: the press made before the action was set is not remembered and replayed.
    EXPECT_EQ (presses, 1);
}
