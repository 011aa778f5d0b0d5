#pragma once

#include "CheckHost.h"

namespace CheckHost
{
/** The window command: opens the plug-in's editor in a real window (an X display is needed,
    e.g. a virtual one), captures the window to a PNG file, and closes the editor while audio
    blocks keep running on another thread; then once more without a capture.

        OrvantaCheckHost window <plug-in> <output.png>

    Fails when the editor does not open at 344 x 340, the captured window does not show the
    editor's panel and title band, or the audio stops while the editor closes. */
int runWindow (const Arguments& args);
} // namespace CheckHost
