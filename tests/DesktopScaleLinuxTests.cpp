#include "platform/DesktopScaleLinux.h"

#include <gtest/gtest.h>

TEST (DesktopScaleLinux, GdkScaleThenXftDpiAndAnythingElseCountsAsUnset)
{
    struct Case
    {
        const char *gdkScale, *resources;
        double scale;
    };
    const Case cases[] = {
        { "", "", 1.0 }, { "2", "", 2.0 }, { " 3 ", "Xft.dpi:\t96\n", 3.0 }, // GDK_SCALE wins
        { "", "Xft.antialias:\t1\nXft.dpi:\t192\n", 2.0 },                   // among other resources
        { "", "Xft.dpi: 144", 1.5 }, { "", "Xft.dpi:\t72\n", 1.0 },          // never smaller than drawn
        { "", "Xft.dpi:\t9600\n", 4.0 },                                     // at most four times
        { "1.5", "Xft.dpi:\t120\n", 1.25 }, // not a whole number: Xft.dpi decides
        { "0", "", 1.0 }, { "-2", "", 1.0 }, { "two", "Xft.dpi:\tlots\n", 1.0 },
        { "99999999999999999999", "", 4.0 },
        { "", "Xft.dpi\n*Xft.dpi:\t192\nXft.dpix:\t192\n", 1.0 }, // only the resource itself counts
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.gdkScale) + " | " + c.resources);
        EXPECT_DOUBLE_EQ (mirapp::platform::scaleFromDesktopSettings (c.gdkScale, c.resources), c.scale);
    }
}
