#include "platform/DesktopScaleLinux.h"
#include "platform/DesktopScale.h"
#include "platform/X11Linux.h"

namespace mirapp::platform
{
double scaleFromDesktopSettings (const juce::String& gdkScale, const juce::String& xResources)
{
    const auto limited = [] (double scale) { return juce::jlimit (1.0, 4.0, scale); };

    // Read as a double, so that a long run of digits cannot overflow.
    if (gdkScale.trim().containsOnly ("0123456789") && gdkScale.trim().isNotEmpty())
        if (const auto whole = gdkScale.trim().getDoubleValue(); whole >= 1.0)
            return limited (whole);

    for (const auto& line : juce::StringArray::fromLines (xResources))
    {
        if (line.upToFirstOccurrenceOf (":", false, false).trim() != "Xft.dpi")
            continue;

        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        if (value.isNotEmpty() && value.containsOnly ("0123456789."))
            return limited (value.getDoubleValue() / 96.0);
    }

    return 1.0;
}

double desktopScale()
{
    // The X resources as the server holds them now, so a changed setting counts at the next start.
    juce::String resources;
    if (const auto& x11 = x11Calls(); x11.display != nullptr)
        if (const char* text = x11.resourceManagerString (x11.display))
            resources = juce::String::fromUTF8 (text);

    return scaleFromDesktopSettings (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}), resources);
}
} // namespace mirapp::platform
