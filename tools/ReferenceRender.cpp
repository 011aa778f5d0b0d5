// Renders the check host's audio scenario through the in-process processor (the plug-in's
// shared code linked in, no plug-in format in between) and writes the raw samples, for the
// check host's comparison with the loaded plug-ins.
//
//   OrvantaReference <output.raw> <channels: 1 or 2>

#include "CheckScenario.h"
#include "TemplateEffectAudioProcessor.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: OrvantaReference <output.raw> <channels>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto channels = juce::String (argv[2]).getIntValue();

    if (channels != 1 && channels != 2)
    {
        std::cerr << "channels must be 1 or 2\n";
        return 2;
    }

    TemplateEffectAudioProcessor processor;
    const auto output = CheckScenario::run (processor, channels);

    if (output.getNumChannels() != channels)
    {
        std::cerr << "the scenario did not run\n";
        return 1;
    }

    if (! CheckScenario::writeRaw (output, file))
    {
        std::cerr << "cannot write " << file.getFullPathName() << '\n';
        return 1;
    }

    return 0;
}
