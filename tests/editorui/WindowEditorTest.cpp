// The editor in a real window under a virtual X server: mouse events routed by the window
// (hit testing, hover, focus) rather than called on a component directly.

#include "EditorFixture.h"

using namespace EditorTestSupport;

namespace
{
class WindowEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        auto& e = openEditor();
        e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        e.setVisible (true);
        peer = e.getPeer();
        ASSERT_NE (peer, nullptr);
        // The window system may show the window only once its messages have been handled.
        ASSERT_TRUE (pumpUntil ([&e] { return e.isShowing(); }));
        A::companyLogo (e).openWebPage = [this] (const juce::URL& url)
        { opened.add (url.toString (true)); };
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    using MK = juce::ModifierKeys;

    void mouse (juce::Point<int> at, MK mods)
    {
        time += 10;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                at.toFloat(),
                                mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                time);
    }

    void moveTo (juce::Point<int> at) { mouse (at, {}); }

    void click (juce::Point<int> at)
    {
        moveTo (at);
        mouse (at, MK (MK::leftButtonModifier));
        mouse (at, {});
    }

    void doubleClick (juce::Point<int> at)
    {
        click (at);
        click (at);
    }

    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    juce::StringArray opened;
};
} // namespace

TEST_F (WindowEditor, ClickOnThePanelCommitsAnOpenValueEntry)
{
    auto& mix = A::mixControl (*editor);
    // The mix knob's value area (50, 94, 50, 18) inside the knob at (97, 33).
    doubleClick ({97 + 75, 33 + 100});

    juce::TextEditor* entry = nullptr;
    for (auto* child : mix.getChildren())
        if (auto* te = dynamic_cast<juce::TextEditor*> (child))
            entry = te;
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->isVisible());
    ASSERT_TRUE (entry->hasKeyboardFocus (false));

    entry->setText ("12", false);
    // An empty part of the panel, below the depth knob: the background takes the focus.
    click ({330, 320});
    EXPECT_TRUE (A::background (*editor).hasKeyboardFocus (false));
    // The entry hears of its focus loss through a posted message.
    EXPECT_TRUE (pumpUntil ([entry] { return ! entry->isVisible(); }));
    EXPECT_EQ (value ("mixId"), 12.0f);
}

TEST_F (WindowEditor, PressesGoToTheTopmostChild)
{
    // The mix knob lies over the right end of the logo: a press there is the knob's.
    click ({100, 50});
    EXPECT_TRUE (opened.isEmpty());
    click ({50, 50});
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], QNTCompanyLogo::getWebPage());

    // The right part of the preset label belongs to the load button.
    int loads = 0;
    A::loadPresetButton (*editor).onClick = [&loads] { ++loads; };
    click ({280, 20});
    click ({296, 20});
    EXPECT_EQ (loads, 1);
}

TEST_F (WindowEditor, HoverLightsTheButtonAndTheLogo)
{
    auto& load = A::loadPresetButton (*editor);
    auto& logo = A::companyLogo (*editor);

    moveTo ({284, 19});
    EXPECT_TRUE (load.hover);
    EXPECT_FALSE (logo.hover);

    moveTo ({40, 55});
    EXPECT_FALSE (load.hover);
    EXPECT_TRUE (logo.hover);

    moveTo ({330, 320});
    EXPECT_FALSE (logo.hover);
}

TEST_F (WindowEditor, LogoAndPresetButtonsWorkWhilePowerIsOff)
{
    hostSet ("powerId", 0.0f);
    A::tick (*editor);
    ASSERT_FALSE (A::mixControl (*editor).isEnabled());

    click ({50, 50});
    EXPECT_EQ (opened.size(), 1);

    writePreset ("Alpha.qnt2", 0.1f);
    openEditor(); // a new window reads the folder afresh
    A::tick (*editor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    peer = editor->getPeer();
    click ({310, 18}); // next preset
    EXPECT_EQ (A::presetLabel (*editor).text, "Alpha");

    // The Power switch (the plug-in name) also works: it switches Power back on.
    hostSet ("powerId", 0.0f);
    click ({30, 20});
    EXPECT_EQ (value ("powerId"), 1.0f);
}

// The framework's own timer, through the system's message loop (which a headless Windows
// emulation does not run: this is why the test lives with the window tests).
TEST_F (WindowEditor, TheFrameworkTimerFollowsPower)
{
    auto& e = *editor;
    hostSet ("powerId", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! A::background (e).enabled; }));
    EXPECT_FALSE (A::driveControl (e).isEnabled());
    hostSet ("powerId", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return A::background (e).enabled; }));
    EXPECT_TRUE (A::driveControl (e).isEnabled());
}
