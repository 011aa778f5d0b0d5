/*
 * Enables Xlib threading ahead of other Xlib calls, then swallows protocol errors.
 */
#include "XErrorHandler.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void installIgnoringXErrorHandler()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
