#include "platform/WindowLimits.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <dlfcn.h>

namespace mirapp::platform
{
namespace
{
/** libX11's calls for the size hints, through the library the windowing code has loaded, on a
    connection of our own that stays open for the life of the app. */
struct SizeHintCalls
{
    SizeHintCalls()
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto open = reinterpret_cast<Display* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
        get = reinterpret_cast<decltype (get)> (dlsym (library, "XGetWMNormalHints"));
        set = reinterpret_cast<decltype (set)> (dlsym (library, "XSetWMNormalHints"));
        flush = reinterpret_cast<decltype (flush)> (dlsym (library, "XFlush"));
        if (open != nullptr && get != nullptr && set != nullptr && flush != nullptr)
            display = open (nullptr);
    }

    void* library = nullptr;
    Display* display = nullptr;
    Status (*get) (Display*, Window, XSizeHints*, long*) = nullptr;
    void (*set) (Display*, Window, XSizeHints*) = nullptr;
    int (*flush) (Display*) = nullptr;
};
} // namespace

void tellMinimumWindowSize (void* nativeWindow, int width, int height)
{
    static SizeHintCalls x11;
    if (x11.display == nullptr || nativeWindow == nullptr)
        return;

    const auto window = (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    XSizeHints hints {};
    long supplied = 0;
    if (x11.get (x11.display, window, &hints, &supplied) == 0)
        hints.flags = 0;
    if ((hints.flags & PMinSize) != 0 && hints.min_width == width && hints.min_height == height)
        return;

    hints.flags |= PMinSize;
    hints.min_width = width > 1 ? width : 1;
    hints.min_height = height > 1 ? height : 1;
    x11.set (x11.display, window, &hints);
    x11.flush (x11.display);
}
} // namespace mirapp::platform
