#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mirapp::platform
{
/** The libX11 calls the app makes itself, found in the library the windowing code has already
    loaded (the app does not link it), with a display connection of its own that stays open for
    the life of the app. display is null when either cannot be had; then nothing here is called. */
struct X11Calls
{
    Display* display = nullptr;
    char* (*resourceManagerString) (Display*) = nullptr;
    Status (*getNormalHints) (Display*, Window, XSizeHints*, long*) = nullptr;
    void (*setNormalHints) (Display*, Window, XSizeHints*) = nullptr;
    int (*flush) (Display*) = nullptr;
};

/** The calls, looked up once on first use. */
const X11Calls& x11Calls();
} // namespace mirapp::platform
