#pragma once

namespace mirapp::platform
{
/** How much larger than 96 dpi the desktop asks windows to be drawn (1.0 when it asks nothing
    the windowing library does not already follow, or asks for less). */
double desktopScale();
} // namespace mirapp::platform
