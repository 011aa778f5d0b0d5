#pragma once

/** Installs an X error handler that ignores errors, and makes Xlib thread-safe. A bare virtual X
    server (no window manager) answers some of JUCE's requests with harmless errors, and Xlib's
    default handler would end the test program on the first one. Call before JUCE opens the
    display. */
void installIgnoringXErrorHandler();
