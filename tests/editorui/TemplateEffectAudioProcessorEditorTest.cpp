#include "EditorFixture.h"

using namespace EditorTestSupport;

namespace
{
const juce::Colour panel (0xff121a1f);
const juce::Colour line (0xff87f6d6);
const juce::Colour green (0xff83f0a1);
const juce::Colour darkGrey (0xff374042);
const juce::Colour midGrey (0xff878a8d);

/** Sum over an area of each pixel's distance from the panel colour. */
double inkAgainstPanel (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += std::abs (c.getRed() - panel.getRed())
                   + std::abs (c.getGreen() - panel.getGreen())
                   + std::abs (c.getBlue() - panel.getBlue());
        }
    return sum;
}

bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

//==============================================================================
// Layout and looks

TEST_F (Editor, ChildrenSitAtTheirFixedBounds)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 344);
    EXPECT_EQ (e.getHeight(), 340);
    EXPECT_FALSE (e.isResizable());

    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        {&A::background (e), {0, 0, 344, 340}},
        {&A::pluginName (e), {10, 2, 122, 37}},
        {&A::companyLogo (e), {10, 35, 100, 30}},
        {&A::previousPresetButton (e), {140, 11, 8, 15}},
        {&A::nextPresetButton (e), {307, 11, 8, 15}},
        {&A::loadPresetButton (e), {275, 12, 18, 15}},
        {&A::savePresetButton (e), {322, 10, 16, 16}},
        {&A::presetLabel (e), {155, 10, 145, 17}},
        {&A::mixControl (e), {97, 33, 150, 140}},
        {&A::speedControl (e), {1, 84, 115, 115}},
        {&A::depthControl (e), {225, 84, 115, 115}},
        {&A::frequencyControl (e), {46, 181, 115, 115}},
        {&A::driveControl (e), {181, 181, 115, 115}},
        {&A::muteSourceButton (e), {139, 299, 66, 18}},
    };
    for (auto& [child, bounds] : expected)
    {
        EXPECT_EQ (child->getBounds(), bounds) << child->getBounds().toString();
        EXPECT_TRUE (child->isVisible());
        EXPECT_EQ (child->getParentComponent(), &e);
    }
    // Construction order is the stacking order, first lowest.
    ASSERT_EQ (e.getNumChildComponents(), (int)std::size (expected));
    const juce::Component* stacking[] = {
        &A::background (e),
        &A::companyLogo (e),
        &A::pluginName (e),
        &A::presetLabel (e),
        &A::previousPresetButton (e),
        &A::nextPresetButton (e),
        &A::loadPresetButton (e),
        &A::savePresetButton (e),
        &A::mixControl (e),
        &A::speedControl (e),
        &A::depthControl (e),
        &A::frequencyControl (e),
        &A::driveControl (e),
        &A::muteSourceButton (e),
    };
    for (int i = 0; i < e.getNumChildComponents(); ++i)
        EXPECT_EQ (e.getChildComponent (i), stacking[i]) << "child " << i;
}

TEST_F (Editor, OverlapsGoToTheChildAddedLater)
{
    auto& e = openEditor();
    e.setVisible (true); // as the host's window makes it; hit testing skips hidden components
    const std::tuple<const char*, juce::Point<int>, juce::Component*> cases[] = {
        {"mix knob", {172, 100}, &A::mixControl (e)},
        {"mix knob over the logo's right end", {100, 50}, &A::mixControl (e)},
        {"mix knob over the logo's last column", {109, 64}, &A::mixControl (e)},
        {"logo", {50, 50}, &A::companyLogo (e)},
        {"logo just left of the mix knob", {96, 64}, &A::companyLogo (e)},
        {"plug-in name over the logo's top rows", {50, 37}, &A::pluginName (e)},
        {"load button over the preset label", {280, 15}, &A::loadPresetButton (e)},
        {"load button's last pixel", {292, 26}, &A::loadPresetButton (e)},
        {"preset label", {200, 18}, &A::presetLabel (e)},
        {"preset label right of the load button", {296, 18}, &A::presetLabel (e)},
        {"previous button", {143, 18}, &A::previousPresetButton (e)},
        {"next button", {310, 18}, &A::nextPresetButton (e)},
        {"save button", {330, 18}, &A::savePresetButton (e)},
        {"speed knob over the mix knob", {105, 120}, &A::speedControl (e)},
        {"depth knob over the mix knob", {230, 120}, &A::depthControl (e)},
        {"frequency ring over the speed knob", {60, 190}, &A::frequencyControl (e)},
        {"frequency ring", {103, 240}, &A::frequencyControl (e)},
        {"drive knob over the depth knob", {250, 190}, &A::driveControl (e)},
        {"mute switch", {170, 305}, &A::muteSourceButton (e)},
        {"background below the depth knob", {330, 320}, &A::background (e)},
        {"background in the title band", {250, 4}, &A::background (e)},
    };
    for (auto& [what, point, child] : cases)
        EXPECT_EQ (e.getComponentAt (point), child) << what;

    // The hit test does not change while Power is off: the dimmed knob still lies on top.
    hostSet ("powerId", 0.0f);
    A::tick (e);
    EXPECT_EQ (e.getComponentAt (juce::Point<int> (100, 50)), &A::mixControl (e));
}

TEST_F (Editor, ComponentsGetThePalette)
{
    auto& e = openEditor();
    EXPECT_EQ (A::background (e).colours[0], panel);
    EXPECT_EQ (A::background (e).colours[1], line);
    EXPECT_EQ (A::companyLogo (e).colour, line);
    EXPECT_EQ (A::pluginName (e).colours[0], green);
    EXPECT_EQ (A::pluginName (e).colours[1], line);
    EXPECT_EQ (A::muteSourceButton (e).colour, line);

    QNTPresetButton* buttons[] = {&A::previousPresetButton (e),
                                  &A::nextPresetButton (e),
                                  &A::loadPresetButton (e),
                                  &A::savePresetButton (e)};
    for (int kind = 0; kind < 4; ++kind)
    {
        EXPECT_EQ (buttons[kind]->kind, kind);
        EXPECT_EQ (buttons[kind]->colour, green);
        EXPECT_TRUE (buttons[kind]->onClick);
    }

    const juce::Colour mixColours[6] = {green, green, darkGrey, midGrey, midGrey, midGrey};
    const juce::Colour sideColours[6] = {line, line, darkGrey, midGrey, midGrey, midGrey};
    const std::pair<const juce::Colour*, const juce::Colour*> dials[] = {
        {A::mixControl (e).colours, mixColours},
        {A::speedControl (e).colours, sideColours},
        {A::depthControl (e).colours, sideColours},
        {A::frequencyControl (e).colours, sideColours},
        {A::driveControl (e).colours, sideColours},
    };
    for (auto& [actual, wanted] : dials)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (actual[i], wanted[i]) << "colour entry " << i;
    for (auto* knob :
         {&A::mixControl (e), &A::speedControl (e), &A::depthControl (e), &A::driveControl (e)})
        EXPECT_EQ (knob->bipolar, 0);

    EXPECT_EQ (A::presetLabel (e).text, "Default");
}

//==============================================================================
// Following Power and the other parameters

TEST_F (Editor, PowerOffDimsTheParameterControlsOnly)
{
    hostSet ("powerId", 0.0f);
    // Dimmed from the start: the constructor runs the timer's work once before any paint.
    auto& e = openEditor();

    juce::Component* dimmed[] = {&A::mixControl (e),
                                 &A::speedControl (e),
                                 &A::depthControl (e),
                                 &A::frequencyControl (e),
                                 &A::driveControl (e),
                                 &A::muteSourceButton (e)};
    juce::Component* undimmed[] = {&A::pluginName (e),
                                   &A::companyLogo (e),
                                   &A::previousPresetButton (e),
                                   &A::nextPresetButton (e),
                                   &A::loadPresetButton (e),
                                   &A::savePresetButton (e),
                                   &A::presetLabel (e),
                                   &A::background (e)};
    auto expectLook = [&] (bool on)
    {
        for (auto* c : dimmed)
        {
            EXPECT_EQ (c->isEnabled(), on) << c->getBounds().toString();
            EXPECT_NEAR (c->getAlpha(), on ? 1.0f : 0.5f, 0.01f) << c->getBounds().toString();
        }
        for (auto* c : undimmed)
        {
            EXPECT_TRUE (c->isEnabled()) << c->getBounds().toString();
            EXPECT_EQ (c->getAlpha(), 1.0f) << c->getBounds().toString();
        }
        EXPECT_EQ (A::background (e).enabled, on);
    };

    expectLook (false);

    // A dimmed knob ignores the mouse: a double-click away from its value area would reset it.
    hostSet ("mixId", 10.0f);
    auto& mix = A::mixControl (e);
    mix.mouseDoubleClick (mouseEventAt (mix, {10.0f, 10.0f}, {}, 2));
    EXPECT_EQ (value ("mixId"), 10.0f);

    // The Power switch itself still works while Power is off.
    auto& name = A::pluginName (e);
    name.mouseDown (mouseEventAt (name, {20.0f, 18.0f}));
    EXPECT_EQ (value ("powerId"), 1.0f);

    A::tick (e);
    expectLook (true);
    mix.mouseDoubleClick (mouseEventAt (mix, {10.0f, 10.0f}, {}, 2));
    EXPECT_EQ (value ("mixId"), 75.0f);

    hostSet ("powerId", 0.0f);
    A::tick (e);
    expectLook (false);
}

TEST_F (Editor, HostChangesAreDrawnAfterOneTick)
{
    auto& e = openEditor();
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 20);

    // The mute switch keeps the state it last read: its caption turns white on the tick after
    // the host switches it on.
    const juce::Rectangle<int> muteCaption (145, 302, 54, 12);
    auto brightestCaptionPixel = [&]
    {
        const auto image = render (e);
        int best = 0;
        for (int y = muteCaption.getY(); y < muteCaption.getBottom(); ++y)
            for (int x = muteCaption.getX(); x < muteCaption.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = std::max (best, c.getRed() + c.getGreen() + c.getBlue());
            }
        return best;
    };

    const auto off = brightestCaptionPixel();
    hostSet ("muteSourceId", 1.0f);
    EXPECT_EQ (brightestCaptionPixel(), off);
    A::tick (e);
    const auto on = brightestCaptionPixel();
    EXPECT_GT (on, 740);
    EXPECT_GT (on, off + 60);

    // Power switched off by the host dims the controls on the next tick.
    hostSet ("powerId", 0.0f);
    EXPECT_TRUE (A::mixControl (e).isEnabled());
    A::tick (e);
    EXPECT_FALSE (A::mixControl (e).isEnabled());
}

//==============================================================================
// The whole editor drawn

TEST_F (Editor, SnapshotShowsPanelBandLinesAndDimming)
{
    auto& e = openEditor();
    const auto on = render (e);

    // Panel and title band, where no control draws.
    EXPECT_TRUE (pixelIs (on, 20, 320, panel, 0));
    EXPECT_TRUE (pixelIs (on, 330, 330, panel, 0));
    EXPECT_TRUE (pixelIs (on, 5, 60, panel, 0));
    EXPECT_TRUE (pixelIs (on, 250, 3, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (on, 343, 36, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (on, 343, 37, panel, 0));

    // The connector lines and the switch outline: the stem below the joint, the left arm
    // below the mix knob's caption, the outline's left and right edges.
    const juce::Rectangle<int> linePatches[] = {
        {169, 240, 7, 1}, {128, 168, 1, 7}, {134, 308, 7, 1}, {204, 308, 7, 1}};
    for (auto patch : linePatches)
        EXPECT_GT (inkAgainstPanel (on, patch), 150) << patch.toString();

    hostSet ("powerId", 0.0f);
    A::tick (e);
    const auto off = render (e);

    EXPECT_TRUE (pixelIs (off, 20, 320, panel, 0));
    EXPECT_TRUE (pixelIs (off, 250, 3, juce::Colours::black, 0));
    for (auto patch : linePatches)
        EXPECT_NEAR (inkAgainstPanel (off, patch),
                     inkAgainstPanel (on, patch) * 0.5,
                     inkAgainstPanel (on, patch) * 0.05)
            << patch.toString();

    // Each dial and the mute switch at half opacity over the panel.
    const juce::Rectangle<int> dialAreas[] = {
        {122, 58, 100, 60}, // the top of the mix knob, clear of the side knobs
        {10, 110, 80, 60},  // speed knob
        {250, 110, 80, 60}, // depth knob
        {70, 215, 70, 60},  // frequency ring
        {215, 215, 60, 60}, // drive knob
        {140, 300, 64, 16}, // mute switch
    };
    for (auto area : dialAreas)
        EXPECT_NEAR (inkAgainstPanel (off, area),
                     inkAgainstPanel (on, area) * 0.5,
                     inkAgainstPanel (on, area) * 0.06)
            << area.toString();

    // The Power switch is never dimmed, but draws its name at half alpha while Power is off
    // (it reads Power on the tick), over the black band.
    auto brightness = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                sum += c.getRed() + c.getGreen() + c.getBlue();
            }
        return sum;
    };
    const juce::Rectangle<int> nameArea (10, 2, 122, 32);
    EXPECT_NEAR (brightness (off, nameArea),
                 brightness (on, nameArea) * 0.5,
                 brightness (on, nameArea) * 0.06);

    // The logo and the preset buttons and label stay as they were.
    const juce::Rectangle<int> undimmedAreas[] = {{10, 40, 86, 25}, {138, 8, 202, 22}};
    for (auto area : undimmedAreas)
        EXPECT_TRUE (sameArea (on, off, area)) << area.toString();
}

//==============================================================================
// Preset buttons

namespace
{
void press (QNTPresetButton& button)
{
    button.mouseDown (mouseEventAt (button, {2.0f, 2.0f}));
}
} // namespace

TEST_F (Editor, NextAndPreviousStepWrapAndShowTheName)
{
    // The last name is UTF-8 (a-umlaut as the bytes C3 A4): the label shows its bytes read as
    // UTF-8.
    const auto umlautName = juce::String::fromUTF8 ("Z\xc3\xa4hler");
    writePreset ("Alpha.qnt2", 0.1f);
    writePreset ("Beta.qnt2", 0.9f);
    writePreset ("Gamma.qnt2", 0.3f);
    writePreset (umlautName + ".qnt2", 0.6f);
    auto& e = openEditor();
    auto& label = A::presetLabel (e);
    EXPECT_EQ (label.text, "Default");

    // The folder is listed in byte order of the names.
    using ButtonOf = QNTPresetButton& (*)(TemplateEffectAudioProcessorEditor&);
    const std::tuple<ButtonOf, juce::String, float> steps[] = {
        {&A::nextPresetButton, "Alpha", 10.0f},
        {&A::nextPresetButton, "Beta", 90.0f},
        {&A::nextPresetButton, "Gamma", 30.0f},
        {&A::nextPresetButton, umlautName, 60.0f},
        {&A::nextPresetButton, "Alpha", 10.0f},
        {&A::previousPresetButton, umlautName, 60.0f},
        {&A::previousPresetButton, "Gamma", 30.0f},
    };
    for (auto& [button, name, mix] : steps)
    {
        press (button (e));
        EXPECT_EQ (label.text, name);
        EXPECT_NEAR (value ("mixId"), mix, 0.5f) << name;
    }

    // A new window starts at "Default" again, and previous from there goes to the last preset.
    openEditor();
    EXPECT_EQ (A::presetLabel (*editor).text, "Default");
    press (A::previousPresetButton (*editor));
    EXPECT_EQ (A::presetLabel (*editor).text, umlautName);
}

TEST_F (Editor, StepsWithoutPresetsKeepDefault)
{
    auto& e = openEditor();
    press (A::nextPresetButton (e));
    press (A::previousPresetButton (e));
    EXPECT_EQ (A::presetLabel (e).text, "Default");
}

class EditorPresetDialogs : public EditorFixture
{
protected:
    /** Opens the editor with the dialogs and the message box replaced: a dialog request is
        recorded and answered later by the test. */
    TemplateEffectAudioProcessorEditor& openEditorWithFakeDialogs()
    {
        auto& e = openEditor();
        auto& presets = A::presetManager (e);
        presets.setDialogLauncherForTesting (
            [this] (const juce::String& title,
                    int,
                    const juce::File&,
                    std::function<void (const juce::File&)> chosen)
            {
                dialogTitles.add (title);
                pendingChoice = std::move (chosen);
            });
        presets.setMessageBoxForTesting ([this] (const juce::String&, const juce::String& text)
                                         { messages.add (text); });
        return e;
    }

    void answerDialog (const juce::File& choice)
    {
        ASSERT_TRUE (pendingChoice);
        auto chosen = std::move (pendingChoice);
        pendingChoice = nullptr;
        chosen (choice);
    }

    juce::StringArray dialogTitles, messages;
    std::function<void (const juce::File&)> pendingChoice;
};

TEST_F (EditorPresetDialogs, LoadShowsTheNameOnlyAfterTheDialog)
{
    const auto beta = writePreset ("Beta.qnt2", 0.9f);
    auto& e = openEditorWithFakeDialogs();
    auto& label = A::presetLabel (e);

    press (A::loadPresetButton (e));
    ASSERT_EQ (dialogTitles.size(), 1);
    EXPECT_EQ (label.text, "Default");

    // A second press while the dialog is open opens no second one.
    press (A::loadPresetButton (e));
    press (A::savePresetButton (e));
    EXPECT_EQ (dialogTitles.size(), 1);

    answerDialog (beta);
    EXPECT_EQ (label.text, "Beta");
    EXPECT_NEAR (value ("mixId"), 90.0f, 0.5f);

    // A cancelled dialog leaves the name.
    press (A::loadPresetButton (e));
    ASSERT_EQ (dialogTitles.size(), 2);
    answerDialog (juce::File());
    EXPECT_EQ (label.text, "Beta");

    // A foreign file is refused with the message, and the name stays.
    const auto foreign = writePreset ("Other.qnt2", 0.2f, "Some Other Plug-in");
    press (A::loadPresetButton (e));
    answerDialog (foreign);
    EXPECT_EQ (messages.size(), 1);
    EXPECT_EQ (label.text, "Beta");
    EXPECT_NEAR (value ("mixId"), 90.0f, 0.5f);
}

TEST_F (EditorPresetDialogs, SaveWritesTheFileAndShowsItsName)
{
    auto& e = openEditorWithFakeDialogs();
    hostSet ("mixId", 33.0f);
    const auto target = presetFolder.getChildFile ("Saved here.qnt2");

    press (A::savePresetButton (e));
    ASSERT_EQ (dialogTitles.size(), 1);
    answerDialog (target);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (A::presetLabel (e).text, "Saved here");

    // The saved file is now in the list: stepping reaches it and loads its values.
    hostSet ("mixId", 80.0f);
    press (A::nextPresetButton (e));
    EXPECT_EQ (A::presetLabel (e).text, "Saved here");
    EXPECT_NEAR (value ("mixId"), 33.0f, 0.5f);
}

TEST_F (EditorPresetDialogs, ClosingTheEditorWithADialogOpenIsHarmless)
{
    const auto beta = writePreset ("Beta.qnt2", 0.9f);
    for (auto* which : {"load", "save"})
    {
        auto& e = openEditorWithFakeDialogs();
        press (juce::String (which) == "load" ? A::loadPresetButton (e) : A::savePresetButton (e));
        ASSERT_TRUE (pendingChoice) << which;

        editor.reset(); // the host closes the window while the dialog is open
        answerDialog (juce::String (which) == "load" ? beta
                                                     : presetFolder.getChildFile ("Late.qnt2"));

        // The late answer did nothing: no load, no file written.
        EXPECT_EQ (value ("mixId"), 75.0f) << which;
        EXPECT_FALSE (presetFolder.getChildFile ("Late.qnt2").exists()) << which;
    }
}
