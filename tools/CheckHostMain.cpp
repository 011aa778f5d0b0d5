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
//   OrvantaCheckHost hostile-view <plug-in>               (needs an X display)
//
// <plug-in> is a VST3 bundle (".vst3") or a VST2 binary. The exit code is 0 when every
// check passed.

#include "CheckHost.h"
#include "CheckHostileCalls.h"
#include "CheckWindow.h"
#include "CommandLine.h"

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
    {"hostile-view", CheckHost::runHostileView},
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
    // Plug-in and output paths may hold any character: read them as UTF-8 on every platform.
    const auto commandLine = CommandLine::utf8Arguments (argc, argv);

    if (commandLine.size() < 3)
        return usage();

    // A message manager (no window, no display) for the hosting code and the plug-ins.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;

    for (size_t i = 2; i < commandLine.size(); ++i)
        arguments.add (juce::String::fromUTF8 (commandLine[i].c_str()));

    for (const auto& command : commands)
        if (commandLine[1] == command.name)
            return command.run (arguments);

    return usage();
}
