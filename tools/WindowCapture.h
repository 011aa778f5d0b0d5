#pragma once

// Reading a real window's pixels as the screen shows them, for the check host's window command:
// from the X server on Linux, through GDI on Windows. Kept apart from JUCE's headers: the X11
// and Windows names clash with JUCE's.

#include <cstdint>
#include <string>
#include <vector>

namespace WindowCapture
{
/** On Linux: makes Xlib thread-safe and installs an X error handler that ignores errors (a bare
    virtual X server answers some requests with harmless errors, and Xlib's default handler would
    end the process); call before anything opens the display. Returns false when no display can
    be opened at all. On Windows: nothing to prepare. */
bool prepareDisplay();

/** The window's contents as the screen shows them (child windows included), one 0xAARRGGBB
    value per pixel, rows from the top, alpha always 0xff. */
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

/** Captures the window with the given native handle (an X window ID, or an HWND). False, with a
    reason, when the window is not shown or the system refuses. */
bool capture (std::uintptr_t nativeHandle, Pixels& result, std::string& error);
} // namespace WindowCapture
