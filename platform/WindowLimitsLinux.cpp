/*
 * Merges a minimum size into the hints the window already has, over the app's own X11 connection,
 * and sends nothing when that size already stands.
 */
#include "platform/WindowLimits.h"

#include "platform/X11Linux.h"

#include <cstdint>

namespace mirapp::platform
{
void tellMinimumWindowSize (void* nativeWindow, int width, int height)
{
    const auto& x11 = x11Calls();
    if (x11.display == nullptr || nativeWindow == nullptr)
        return;

    const auto window = (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    XSizeHints hints {};
    long supplied = 0;
    // XSetWMNormalHints replaces the whole property, so the present hints are read first and the
    // other fields go back as they were.
    if (x11.getNormalHints (x11.display, window, &hints, &supplied) == 0)
        hints.flags = 0;
    if ((hints.flags & PMinSize) != 0 && hints.min_width == width && hints.min_height == height)
        return;

    hints.flags |= PMinSize;
    hints.min_width = width > 1 ? width : 1;
    hints.min_height = height > 1 ? height : 1;
    x11.setNormalHints (x11.display, window, &hints);
    x11.flush (x11.display);
}
} // namespace mirapp::platform
