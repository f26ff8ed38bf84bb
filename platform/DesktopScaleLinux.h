#pragma once

#include <juce_core/juce_core.h>

namespace mirapp::platform
{
/** The scale a Linux desktop asks for: GDK_SCALE's whole number when it holds one, otherwise the
    Xft.dpi of the X resources over 96; never below 1 and at most 4. Anything unreadable counts
    as not set. */
double scaleFromDesktopSettings (const juce::String& gdkScale, const juce::String& xResources);
} // namespace mirapp::platform
