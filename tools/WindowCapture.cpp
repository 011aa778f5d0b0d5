/*
 * Copies a window's rectangle out of the screen's own pixels, with one implementation for GDI and
 * one for Xlib behind the same two functions. capture checks that the window is shown, finds its
 * place on the screen, copies that area and converts it to opaque 0xAARRGGBB values. Because the
 * source is the screen, anything lying over the window ends up in the picture too. On X,
 * prepareDisplay has to run first, as capture relies on its error handler. The result is filled
 * only once the system has delivered the pixels.
 */
#include "WindowCapture.h"

#if defined(_WIN32)

#include <windows.h>

namespace WindowCapture
{
bool prepareDisplay()
{
    return true;
}

bool capture (std::uintptr_t nativeHandle, Pixels& result, std::string& error)
{
    const auto window = reinterpret_cast<HWND> (nativeHandle);
    RECT rect{};

    if (! IsWindowVisible (window) || ! GetWindowRect (window, &rect))
    {
        error = "the window is not shown";
        return false;
    }

    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
    {
        error = "the window has no area";
        return false;
    }

    // Copy the screen's pixels over the window's area (the plug-in's own child window is part
    // of them) into a top-down 32-bit bitmap.
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top; a positive one would give the picture upside
    // down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;

    if (bitmap == nullptr || bits == nullptr)
        error = "CreateDIBSection failed";
    else
    {
        HGDIOBJ old = SelectObject (memory, bitmap);
        if (! BitBlt (memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY))
            error = "BitBlt failed";
        else
        {
            // GDI may batch drawing calls, so the copy has to be finished before the bitmap's
            // memory is read directly.
            GdiFlush();
            const auto* pixels = static_cast<const std::uint32_t*> (bits);
            result.width = width;
            result.height = height;
            result.argb.resize ((size_t)width * (size_t)height);
            // Rows of 32-bit pixels need no padding, so the bitmap can be read as one run of width
            // times height values. The top byte carries no usable alpha and is replaced by 0xff.
            for (size_t i = 0; i < result.argb.size(); ++i)
                result.argb[i] =
                    0xff000000u | (pixels[i] & 0x00ffffffu); // BGRA in memory is 0xAARRGGBB
            ok = true;
        }
        // The bitmap must be deselected before DeleteObject, which fails for an object still
        // selected into a device context.
        SelectObject (memory, old);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return ok;
}
} // namespace WindowCapture

#else

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace WindowCapture
{
namespace
{
// With errors swallowed here, a failed request shows up only in the return value of the Xlib call,
// which capture therefore tests.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Scales a masked channel of an X pixel to 8 bits. */
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // Without this test the loop below would find no set bit and never end.
    if (mask == 0)
        return 0;

    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    const auto value = (pixel & mask) >> shift;
    // Adding half the maximum rounds to nearest. With mask 0xf800 and pixel 0x8000 the shift is
    // 11, the maximum 31 and the value 16, so (4080 + 15) / 31 gives 132. An 8-bit channel comes
    // out unchanged.
    return (std::uint32_t) ((value * 255u + maximum / 2) / maximum);
}
} // namespace

bool prepareDisplay()
{
    // XInitThreads has to come before the other Xlib calls in the process.
    XInitThreads();
    XSetErrorHandler (ignoreXError);

    // This connection only tests that a display can be reached; capture opens its own.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    return true;
}

bool capture (std::uintptr_t nativeHandle, Pixels& result, std::string& error)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    bool ok = false;
    XWindowAttributes attributes{};

    if (XGetWindowAttributes (display, (Window)nativeHandle, &attributes) == 0)
        error = "no such window";
    else if (attributes.map_state != IsViewable)
        error = "the window is not viewable";
    else
    {
        // Read the screen's framebuffer over the window's area, so that the plug-in's own child
        // window (embedded by the host) is part of the picture.
        const Window root = RootWindow (display, DefaultScreen (display));
        int x = 0, y = 0;
        Window child = 0;
        // Turns the window's top left corner into root coordinates, since the image is read from
        // the root window.
        XTranslateCoordinates (display, (Window)nativeHandle, root, 0, 0, &x, &y, &child);

        // The area must lie wholly on the screen: for a window hanging over the edge the X server
        // refuses the request and the image is null.
        XImage* image = XGetImage (display,
                                   root,
                                   x,
                                   y,
                                   (unsigned int)attributes.width,
                                   (unsigned int)attributes.height,
                                   AllPlanes,
                                   ZPixmap);
        if (image == nullptr)
            error = "XGetImage failed";
        else
        {
            result.width = attributes.width;
            result.height = attributes.height;
            result.argb.assign ((size_t)result.width * (size_t)result.height, 0u);

            for (int row = 0; row < result.height; ++row)
                for (int column = 0; column < result.width; ++column)
                {
                    // XGetPixel hides the image's depth and byte order, and the masks tell where
                    // each colour lies. In a picture 344 wide, row 2, column 3 is stored at index
                    // 691.
                    const auto pixel = XGetPixel (image, column, row);
                    result.argb[(size_t)row * (size_t)result.width + (size_t)column] =
                        0xff000000u | (channel (pixel, image->red_mask) << 16)
                        | (channel (pixel, image->green_mask) << 8)
                        | channel (pixel, image->blue_mask);
                }

            XDestroyImage (image);
            ok = true;
        }
    }

    XCloseDisplay (display);
    return ok;
}
} // namespace WindowCapture

#endif
