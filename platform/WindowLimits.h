#pragma once

namespace mirapp::platform
{
/** Tells the window manager again the smallest size of the native window, in physical pixels of
    its content. JUCE tells it at the display's own scale only; a scale the app adds of its own
    must be told after each of JUCE's updates (it sends its own again whenever the window moves). */
void tellMinimumWindowSize (void* nativeWindow, int width, int height);
} // namespace mirapp::platform
