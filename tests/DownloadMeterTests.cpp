/*
 * Feeds a download meter hand-picked byte counts and times, then compares the text it would show.
 * The second argument of update is the time in milliseconds, so no clock is read and the speeds
 * are the same on each run. Earlier readings decide the speed, the time left and whether a new
 * reading is worth showing, which is the bool update returns. Tests that feed readings therefore
 * start with a fresh meter and keep the times rising.
 */
#include "model/DownloadMeter.h"

#include <gtest/gtest.h>

namespace
{
const juce::String dot = juce::String (" ") + juce::String::charToString (0xb7) + " ";

// Puts the dot between parts only, so a speed or time left that the meter leaves out must take its
// dot with it.
juce::String joined (std::initializer_list<const char*> parts)
{
    juce::StringArray all;
    for (auto* part : parts)
        all.add (part);
    return all.joinIntoString (dot);
}
} // namespace

TEST (DownloadMeter, KnownLengthShowsPercentSizesSpeedAndTimeLeftOnceStable)
{
    mirapp::DownloadMeter meter;
    const juce::int64 total = 29000000; // 29.0 MB at 1 MB/s

    EXPECT_TRUE (meter.update ({ 0, total }, 0));
    EXPECT_EQ (meter.text(), joined ({ "Downloading 0 %", "0.0 of 29.0 MB" }));

    // Before half a second is measured there is no speed.
    EXPECT_TRUE (meter.update ({ 300000, total }, 300));
    EXPECT_EQ (meter.text(), joined ({ "Downloading 1 %", "0.3 of 29.0 MB" }));

    // A speed, but no time left until three seconds have been measured.
    meter.update ({ 1000000, total }, 1000);
    EXPECT_EQ (meter.text(), joined ({ "Downloading 3 %", "1.0 of 29.0 MB", "1.0 MB/s" }));

    for (juce::int64 ms = 1500; ms <= 12000; ms += 500)
        meter.update ({ ms * 1000, total }, ms);
    // 12.0 of 29.0 MB is 41.4 %, shown as 41, and the 17 MB still to come take 17 s at 1 MB/s.
    EXPECT_EQ (meter.text(), joined ({ "Downloading 41 %", "12.0 of 29.0 MB", "1.0 MB/s", "17 s left" }));

    // The speed follows the last three seconds: four times as fast now.
    for (juce::int64 ms = 12500; ms <= 15000; ms += 500)
        meter.update ({ 12000000 + (ms - 12000) * 4000, total }, ms);
    // Percent rounds down (82.8 becomes 82) and time left rounds up (5 MB at 4 MB/s is 1.25 s,
    // shown as 2). An average since the start would give 1.6 MB/s here.
    EXPECT_EQ (meter.text(), joined ({ "Downloading 82 %", "24.0 of 29.0 MB", "4.0 MB/s", "2 s left" }));
}

TEST (DownloadMeter, UnknownLengthShowsTheBytesSoFarAndTheSpeed)
{
    mirapp::DownloadMeter meter;
    meter.update ({ 0, -1 }, 0);
    EXPECT_EQ (meter.text(), joined ({ "Downloading", "0.0 kB" }));

    for (juce::int64 ms = 500; ms <= 5000; ms += 500)
        meter.update ({ ms * 2500, -1 }, ms);
    EXPECT_EQ (meter.text(), joined ({ "Downloading", "12.5 MB", "2.5 MB/s" })); // never a time left
}

TEST (DownloadMeter, ShowsAgainOnANewPercentOrAfterHalfASecond)
{
    mirapp::DownloadMeter meter;
    const juce::int64 total = 1000000;
    EXPECT_TRUE (meter.update ({ 0, total }, 0));
    EXPECT_FALSE (meter.update ({ 5000, total }, 100));  // same percent, soon after
    EXPECT_TRUE (meter.update ({ 10000, total }, 200));  // 1 %
    EXPECT_FALSE (meter.update ({ 15000, total }, 600)); // still 1 %, 400 ms on
    // The wait runs from the reading shown at 200 ms; the one refused at 600 ms does not restart
    // it.
    EXPECT_TRUE (meter.update ({ 16000, total }, 700));  // half a second since last shown
    EXPECT_TRUE (meter.update ({ total, total }, 710));  // 100 %
}

TEST (DownloadMeter, SizesAndDurationsReadAsADesktopShowsThem)
{
    struct SizeCase
    {
        juce::int64 bytes;
        const char* text;
    };
    // Units step by 1000, not 1024, so 17179869184 bytes are 17.2 GB and not 16.
    for (const auto& c : { SizeCase { 0, "0 bytes" }, SizeCase { 999, "999 bytes" },
             SizeCase { 1000, "1.0 kB" }, SizeCase { 254500, "254.5 kB" }, SizeCase { 12345678, "12.3 MB" },
             SizeCase { 17179869184, "17.2 GB" } })
        EXPECT_EQ (mirapp::DownloadMeter::size (c.bytes), c.text) << c.bytes;

    struct TimeCase
    {
        double seconds;
        const char* text;
    };
    // Seconds round up, so 0.2 does not read as 0 s. Minutes go to the nearest: 150 s is 3 min,
    // and 3700 s is 61.7 min, so 1 h 2 min.
    for (const auto& c : { TimeCase { 0.2, "1 s" }, TimeCase { 59.0, "59 s" }, TimeCase { 61.0, "1 min" },
             TimeCase { 150.0, "3 min" }, TimeCase { 3700.0, "1 h 2 min" } })
        EXPECT_EQ (mirapp::DownloadMeter::duration (c.seconds), c.text) << c.seconds;
}

TEST (DownloadMeter, APauseBeforeAResumeSaysSoAndTheSpeedIsMeasuredAnew)
{
    mirapp::DownloadMeter meter;
    const juce::int64 total = 10000000;
    for (juce::int64 ms = 0; ms <= 4000; ms += 500)
        meter.update ({ ms * 1000, total }, ms);
    EXPECT_EQ (meter.text(), joined ({ "Downloading 40 %", "4.0 of 10.0 MB", "1.0 MB/s", "6 s left" }));

    EXPECT_TRUE (meter.update ({ 4000000, total, true, 1 }, 4100));
    EXPECT_EQ (meter.text(), "Resuming (attempt 1 of 3)...");
    EXPECT_TRUE (meter.update ({ 4000000, total, true, 2 }, 4200));
    EXPECT_EQ (meter.text(), "Resuming (attempt 2 of 3)...");

    // Seconds later the bytes go on from where they were; the pause is no part of the speed.
    EXPECT_TRUE (meter.update ({ 4000000, total }, 9000));
    EXPECT_EQ (meter.text(), joined ({ "Downloading 40 %", "4.0 of 10.0 MB" }));
    // 1 MB in the 500 ms since the resume gives 2.0 MB/s; half a second is too short for a time
    // left.
    meter.update ({ 5000000, total }, 9500);
    EXPECT_EQ (meter.text(), joined ({ "Downloading 50 %", "5.0 of 10.0 MB", "2.0 MB/s" }));
}

TEST (DownloadMeter, ASmallDownloadCountsInKilobytesThroughout)
{
    // Never "0.0 of 1.1 kB · 59 bytes/s": one unit system, kB at the least.
    mirapp::DownloadMeter meter;
    meter.update ({ 0, 1100 }, 0);
    // 59 bytes are 0.059 kB, which rounds to 0.1, and 59 of 1100 is 5.4 %, shown as 5.
    meter.update ({ 59, 1100 }, 1000);
    EXPECT_EQ (meter.text(), joined ({ "Downloading 5 %", "0.1 of 1.1 kB", "0.1 kB/s" }));

    mirapp::DownloadMeter small;
    small.update ({ 0, 800 }, 0);
    small.update ({ 400, 800 }, 1000);
    EXPECT_EQ (small.text(), joined ({ "Downloading 50 %", "0.4 of 0.8 kB", "0.4 kB/s" }));
}
