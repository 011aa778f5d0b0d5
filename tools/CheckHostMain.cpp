// The check host: loads the built plug-ins as a host does, without a display, and checks
// what hosts see of them. One command per run:
//
//   OrvantaCheckHost identity   <plug-in>
//   OrvantaCheckHost buses      <plug-in>
//   OrvantaCheckHost parameters <plug-in>
//   OrvantaCheckHost audio      <plug-in> <reference renderer>
//   OrvantaCheckHost state      <plug-in>
//   OrvantaCheckHost stress     <plug-in>
//   OrvantaCheckHost hostile    <plug-in> [case ...]
//   OrvantaCheckHost render     <plug-in> <output.wav> [seconds]
//   OrvantaCheckHost window     <plug-in> <output.png>   (needs an X display)
//
// <plug-in> is a VST3 bundle (".vst3") or a VST2 binary. The exit code is 0 when every
// check passed.

#include "CheckHost.h"
#include "CheckWindow.h"

#include <iostream>

namespace
{
struct Command
{
    const char* name;
    int (*run) (const CheckHost::Arguments&);
};

const Command commands[] = {
    {"identity", CheckHost::runIdentity},
    {"buses", CheckHost::runBuses},
    {"parameters", CheckHost::runParameters},
    {"audio", CheckHost::runAudio},
    {"state", CheckHost::runState},
    {"stress", CheckHost::runStress},
    {"hostile", CheckHost::runHostile},
    {"render", CheckHost::runRender},
    {"window", CheckHost::runWindow},
};

int usage()
{
    std::cerr << "usage: OrvantaCheckHost <command> <plug-in> [arguments]\ncommands:";

    for (const auto& command : commands)
        std::cerr << ' ' << command.name;

    std::cerr << '\n';
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return usage();

    // A message manager (no window, no display) for the hosting code and the plug-ins.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;

    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    for (const auto& command : commands)
        if (juce::String (argv[1]) == command.name)
            return command.run (arguments);

    return usage();
}
