// The preset buttons with the framework's real file choosers and message box, in windows of a
// virtual X server: what they show (title, file pattern, folder, mode), what a typed name
// writes, and that the host may close the editor while one is open.
//
// Where the system has a chooser program of its own (zenity or kdialog, or on Windows) the
// framework opens that instead of its own windows, which a test cannot see: the tests skip.

#include "EditorFixture.h"

#include <fstream>
#include <iterator>

using namespace EditorTestSupport;

namespace
{
template <typename Type>
Type* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)))
            return found;
    return nullptr;
}

template <typename Type, typename Condition>
Type* findInside (juce::Component& parent, Condition condition)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && condition (*found))
            return found;
        if (auto* found = findInside<Type> (*child, condition))
            return found;
    }
    return nullptr;
}

juce::TextButton* buttonNamed (juce::Component& window, const juce::String& text)
{
    return findInside<juce::TextButton> (
        window, [&text] (juce::TextButton& b) { return b.getButtonText() == text; });
}

std::string readBytes (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}

class WindowRealDialogs : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own file chooser would open";
        openEditor();
    }

    void TearDown() override
    {
        // Nothing may stay open for the next test: the framework's modal windows are closed.
        editor.reset();
        while (auto* alert = findOnDesktop<juce::AlertWindow>())
            delete alert;
    }

    void press (QNTPresetButton& button) { button.mouseDown (mouseEventAt (button, {2.0f, 2.0f})); }

    /** The chooser opened by the button, once it is on the screen. */
    juce::FileChooserDialogBox* openChooser (QNTPresetButton& button)
    {
        press (button);
        juce::FileChooserDialogBox* box = nullptr;
        pumpUntil (
            [&box] {
                return (box = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr
                       && box->isShowing();
            });
        return box;
    }

    static juce::FileBrowserComponent& browserOf (juce::FileChooserDialogBox& box)
    {
        auto* browser = findInside<juce::FileBrowserComponent> (
            box, [] (juce::FileBrowserComponent&) { return true; });
        jassert (browser != nullptr);
        return *browser;
    }

    /** Types a name into the chooser's file name box and presses its action button. */
    static bool chooseByName (juce::FileChooserDialogBox& box,
                              const juce::String& name,
                              const juce::String& verb)
    {
        auto& browser = browserOf (box);
        // The file name box is the text editor of the browser itself.
        juce::TextEditor* nameBox = nullptr;
        for (auto* child : browser.getChildren())
            if (auto* te = dynamic_cast<juce::TextEditor*> (child))
                nameBox = te;
        auto* action = buttonNamed (box, verb);
        if (nameBox == nullptr || action == nullptr)
            return false;

        nameBox->setText (name, true);
        if (! pumpUntil ([action] { return action->isEnabled(); }))
            return false;
        action->triggerClick();
        return true;
    }

    static bool chooserIsGone() { return findOnDesktop<juce::FileChooserDialogBox>() == nullptr; }

    static juce::AlertWindow* waitForAlert()
    {
        juce::AlertWindow* alert = nullptr;
        pumpUntil ([&alert] { return (alert = findOnDesktop<juce::AlertWindow>()) != nullptr; });
        return alert;
    }

    /** The message an alert window shows: it keeps "title. message" in a label for screen
        readers. */
    static bool alertShows (juce::AlertWindow& alert, const juce::String& message)
    {
        const auto accessible = alert.getName() + ". " + message;
        return findInside<juce::Label> (
                   alert, [&accessible] (juce::Label& l) { return l.getText() == accessible; })
               != nullptr;
    }
};
} // namespace

TEST_F (WindowRealDialogs, SaveChooserShowsThePresetFolderAndWritesTheTypedNameAsAPreset)
{
    const auto alpha = writePreset ("Alpha.qnt2", 0.1f);
    const auto notes = presetFolder.getChildFile ("Notes.txt");
    notes.replaceWithText ("x");
    hostSet ("mixId", 33.0f);

    auto* box = openChooser (A::savePresetButton (*editor));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save preset");
    EXPECT_TRUE (box->isCurrentlyModal());
    auto& browser = browserOf (*box);
    EXPECT_TRUE (browser.isSaveMode());
    EXPECT_EQ (browser.getRoot(), presetFolder);
    // The pattern "*.qnt2": only presets are offered.
    EXPECT_TRUE (browser.isFileSuitable (alpha));
    EXPECT_FALSE (browser.isFileSuitable (notes));
    EXPECT_TRUE (A::presetManager (*editor).isDialogOpen());

    // An existing preset: the chooser asks before it is overwritten; cancelling keeps it open.
    ASSERT_TRUE (chooseByName (*box, "Alpha.qnt2", "Save"));
    auto* overwrite = waitForAlert();
    ASSERT_NE (overwrite, nullptr);
    EXPECT_EQ (overwrite->getName(), "File already exists");
    overwrite->triggerButtonClick ("Cancel");
    ASSERT_TRUE (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
    EXPECT_EQ (findOnDesktop<juce::FileChooserDialogBox>(), box);

    // A typed name without the extension is saved as a preset of that name.
    ASSERT_TRUE (chooseByName (*box, "MyPreset", "Save"));
    ASSERT_TRUE (pumpUntil (chooserIsGone));
    ASSERT_TRUE (pumpUntil ([this] { return ! A::presetManager (*editor).isDialogOpen(); }));
    const auto saved = presetFolder.getChildFile ("MyPreset.qnt2");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (presetFolder.getChildFile ("MyPreset").exists());
    EXPECT_EQ (A::presetLabel (*editor).text, "MyPreset");
    EXPECT_NE (readBytes (saved).find ("mixId\r\n0.33\r\n"), std::string::npos);
    EXPECT_EQ (readBytes (alpha).find ("0.33"), std::string::npos) << "Alpha was overwritten";
}

TEST_F (WindowRealDialogs, LoadChooserAndTheMessageBoxForAForeignFile)
{
    const auto alpha = writePreset ("Alpha.qnt2", 0.1f);
    writePreset ("Foreign.qnt2", 0.2f, "Some Other Plug-in");

    auto* box = openChooser (A::loadPresetButton (*editor));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Load preset");
    auto& browser = browserOf (*box);
    EXPECT_FALSE (browser.isSaveMode());
    EXPECT_EQ (browser.getRoot(), presetFolder);
    EXPECT_TRUE (browser.isFileSuitable (alpha));
    EXPECT_FALSE (browser.isFileSuitable (presetFolder.getChildFile ("Notes.txt")));

    ASSERT_TRUE (chooseByName (*box, "Foreign.qnt2", "Open"));
    ASSERT_TRUE (pumpUntil (chooserIsGone));

    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Error");
    EXPECT_TRUE (alertShows (*alert, "This is not a Orvanta Dravel preset!"));
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (A::presetLabel (*editor).text, "Default");
    EXPECT_NEAR (value ("mixId"), 75.0f, 0.01f);

    alert->triggerButtonClick ("OK");
    ASSERT_TRUE (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));

    // The next load through the same button works.
    box = openChooser (A::loadPresetButton (*editor));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (chooseByName (*box, "Alpha.qnt2", "Open"));
    ASSERT_TRUE (pumpUntil ([this] { return A::presetLabel (*editor).text == "Alpha"; }));
    EXPECT_NEAR (value ("mixId"), 10.0f, 0.01f);
}

TEST_F (WindowRealDialogs, ClosingTheEditorWithARealChooserOpenClosesIt)
{
    for (auto* which : {"load", "save"})
    {
        if (editor == nullptr)
            openEditor();
        auto& button = juce::String (which) == "load" ? A::loadPresetButton (*editor)
                                                      : A::savePresetButton (*editor);
        ASSERT_NE (openChooser (button), nullptr) << which;

        editor.reset(); // the host closes the window while the chooser is open

        EXPECT_TRUE (chooserIsGone()) << which;
        // Whatever the closed chooser left in the message queue runs harmlessly.
        const auto until = juce::Time::getMillisecondCounter() + 200;
        pumpUntil ([until] { return juce::Time::getMillisecondCounter() > until; });
        EXPECT_TRUE (chooserIsGone()) << which;
    }

    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_NEAR (value ("mixId"), 75.0f, 0.01f);
}

TEST_F (WindowRealDialogs, TheMessageBoxOutlivesTheEditorHarmlessly)
{
    writePreset ("Foreign.qnt2", 0.2f, "Some Other Plug-in");
    auto* box = openChooser (A::loadPresetButton (*editor));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (chooseByName (*box, "Foreign.qnt2", "Open"));
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);

    editor.reset();

    alert->triggerButtonClick ("OK");
    EXPECT_TRUE (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
}

TEST_F (WindowRealDialogs, ATypedNameWhoseExtendedFileExistsIsSavedOnlyAfterTheUserSaysSo)
{
    const auto alpha = writePreset ("Alpha.qnt2", 0.1f);
    const auto before = readBytes (alpha);
    hostSet ("mixId", 33.0f);
    const juce::String question = "There's already a file called: " + alpha.getFullPathName()
                                  + "\n\nAre you sure you want to overwrite it?";

    // The chooser sees no file "Alpha" and closes; the question comes from the plug-in.
    for (auto* answer : {"Cancel", "Overwrite"})
    {
        auto* box = openChooser (A::savePresetButton (*editor));
        ASSERT_NE (box, nullptr) << answer;
        ASSERT_TRUE (chooseByName (*box, "Alpha", "Save")) << answer;
        ASSERT_TRUE (pumpUntil (chooserIsGone)) << answer;

        auto* alert = waitForAlert();
        ASSERT_NE (alert, nullptr) << answer;
        EXPECT_EQ (alert->getName(), "File already exists") << answer;
        EXPECT_TRUE (alertShows (*alert, question)) << answer;
        EXPECT_EQ (alert->getNumButtons(), 2) << answer;
        EXPECT_TRUE (A::presetManager (*editor).isDialogOpen()) << answer;
        EXPECT_EQ (readBytes (alpha), before) << answer;

        alert->triggerButtonClick (answer);
        ASSERT_TRUE (pumpUntil ([this] { return ! A::presetManager (*editor).isDialogOpen(); }))
            << answer;
        ASSERT_TRUE (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }))
            << answer;

        if (juce::String (answer) == "Cancel")
        {
            EXPECT_EQ (readBytes (alpha), before);
            EXPECT_EQ (A::presetLabel (*editor).text, "Default");
        }
        else
        {
            EXPECT_NE (readBytes (alpha).find ("mixId\r\n0.33\r\n"), std::string::npos);
            EXPECT_EQ (A::presetLabel (*editor).text, "Alpha");
        }
        EXPECT_FALSE (presetFolder.getChildFile ("Alpha").exists()) << answer;
    }
}

TEST_F (WindowRealDialogs, AnOverwriteQuestionAnsweredAfterTheEditorClosedWritesNothing)
{
    const auto alpha = writePreset ("Alpha.qnt2", 0.1f);
    const auto before = readBytes (alpha);
    hostSet ("mixId", 33.0f);

    auto* box = openChooser (A::savePresetButton (*editor));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (chooseByName (*box, "Alpha", "Save"));
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (alert->getName(), "File already exists");

    editor.reset();

    alert->triggerButtonClick ("Overwrite");
    EXPECT_TRUE (pumpUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
    EXPECT_EQ (readBytes (alpha), before);
    EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
