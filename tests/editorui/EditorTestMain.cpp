#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#if ORVANTA_TESTS_HAVE_X11
#include "XErrorHandler.h"
#endif

int main (int argc, char** argv)
{
#if ORVANTA_TESTS_HAVE_X11
    // Before JUCE opens the display (a bare virtual X server answers some requests with
    // harmless errors).
    installIgnoringXErrorHandler();
#endif

    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI gui;

    // Pixel tests must not depend on the system's fonts: the default sans-serif typeface is one
    // of the embedded fonts.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBlack_ttf,
                                                 (size_t)BinaryData::LatoBlack_ttfSize));
    juce::Typeface::clearTypefaceCache();

    const int result = RUN_ALL_TESTS();
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    return result;
}
