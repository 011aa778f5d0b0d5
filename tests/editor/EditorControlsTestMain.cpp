#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#if ORVANTA_TESTS_HAVE_X11
#include "XErrorHandler.h"
#endif

int main (int argc, char** argv)
{
#if ORVANTA_TESTS_HAVE_X11
    installIgnoringXErrorHandler();
#endif

    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI gui;

    // Text in the default typeface looks the same on every machine: the default sans-serif
    // typeface is one of the embedded fonts instead of whatever the system offers first.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBlack_ttf,
                                                 (size_t)BinaryData::LatoBlack_ttfSize));
    juce::Typeface::clearTypefaceCache();

    return RUN_ALL_TESTS();
}
