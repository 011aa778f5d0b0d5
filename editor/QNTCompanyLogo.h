#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/** The maker's name in capitals with the registered sign, in the embedded condensed typeface.
    It brightens while the mouse is over it; a press (any button, enabled or not) opens the
    maker's web page, the build setting JucePlugin_ManufacturerWebsite, in the default browser.
    Message thread only.
*/
class QNTCompanyLogo : public juce::Component
{
public:
    QNTCompanyLogo();
    ~QNTCompanyLogo() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    /** The address that a press opens. */
    static juce::String getWebPage();

    juce::Font font;
    /** Text colour while the mouse is over the logo; at alpha 0.65 otherwise. */
    juce::Colour colour{0xffffffff};
    bool hover = false;

    /** Opens an address; by default in the system's browser, with the result ignored (a failure
        is silent). Tests replace it. */
    std::function<void (const juce::URL&)> openWebPage = [] (const juce::URL& url)
    { url.launchInDefaultBrowser(); };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTCompanyLogo)
};
