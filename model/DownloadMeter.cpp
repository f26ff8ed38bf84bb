/*
 * Turns a download's progress into a line of text. Each update keeps the latest progress and adds
 * a timed byte count to a sliding queue, then tells the caller whether to show the line again. The
 * text is built from that kept state, its speed and time left from the queue, so it is only as
 * fresh as the last update. A resuming reading empties the queue, and measuring starts over.
 */
#include "model/DownloadMeter.h"

#include "data/DiskSpace.h"

namespace mirapp
{
namespace
{
int percentOf (const DownloadProgress& progress)
{
    // The cast drops the fraction, so 99.9 reads as 99; -1 stands for a length not known.
    return progress.total > 0 ? (int) (juce::jlimit (0.0, 1.0, progress.fraction()) * 100.0) : -1;
}

/** The unit a size is shown in: the largest decimal one it reaches. */
struct Unit
{
    double divisor;
    const char* name;
};

Unit unitFor (juce::int64 bytes)
{
    if (bytes >= 1000000000)
        return { 1e9, "GB" };
    if (bytes >= 1000000)
        return { 1e6, "MB" };
    if (bytes >= 1000)
        return { 1e3, "kB" };
    return { 1.0, "bytes" };
}

juce::String inUnit (juce::int64 bytes, const Unit& unit)
{
    return unit.divisor == 1.0 ? juce::String (bytes) : juce::String ((double) bytes / unit.divisor, 1);
}

/** The meter counts in kB at the least, so a line never shows bytes beside kB. */
Unit meterUnitFor (juce::int64 bytes)
{
    return bytes >= 1000 ? unitFor (bytes) : Unit { 1e3, "kB" };
}

juce::String meterSize (juce::int64 bytes)
{
    const auto unit = meterUnitFor (bytes);
    return inUnit (bytes, unit) + " " + unit.name;
}
} // namespace

juce::String DownloadMeter::separator()
{
    return juce::String (" ") + juce::String::charToString (0xb7) + " ";
}

juce::String DownloadMeter::size (juce::int64 bytes)
{
    return shownSize (bytes);
}

juce::String DownloadMeter::duration (double seconds)
{
    // Rounded up, so 0.2 s left reads "1 s" and not "0 s".
    const auto whole = (juce::int64) std::ceil (juce::jmax (0.0, seconds));
    if (whole < 60)
        return juce::String (whole) + " s";
    // Adding 30 rounds to the nearest minute: 89 s gives 1 min, 90 s gives 2.
    if (whole < 3600)
        return juce::String ((whole + 30) / 60) + " min";
    return juce::String (whole / 3600) + " h " + juce::String ((whole % 3600 + 30) / 60) + " min";
}

bool DownloadMeter::update (const DownloadProgress& progress, juce::int64 nowMs)
{
    last = progress;

    // The pause before a retry says so at once, and the speed is measured anew after it.
    if (progress.resuming)
    {
        readings.clear();
        // With shownMs at -1, the first reading after the pause is shown at once.
        firstMs = shownMs = -1;
        shownPercent = -1;
        return true;
    }

    if (firstMs < 0)
        firstMs = nowMs;

    readings.push_back ({ nowMs, progress.received });
    // The front goes only once the reading behind it is itself 3 s old, so the span never shrinks
    // below the window. With readings at 0, 1000, 2900 and 4000 ms, the one at 0 is dropped and
    // 1000 stays.
    while (readings.size() > 2 && nowMs - readings[1].ms >= windowMs)
        readings.pop_front();

    const auto percent = percentOf (progress);
    // Without a known length percent stays -1, and only the half second decides.
    if (percent == shownPercent && shownMs >= 0 && nowMs - shownMs < 500)
        return false;

    shownPercent = percent;
    shownMs = nowMs;
    return true;
}

double DownloadMeter::bytesPerSecond() const
{
    if (readings.size() < 2)
        return -1.0;

    const auto span = readings.back().ms - readings.front().ms;
    // Also keeps the division below from a span of zero.
    if (span < 500)
        return -1.0;

    return (double) (readings.back().bytes - readings.front().bytes) * 1000.0 / (double) span;
}

juce::String DownloadMeter::text() const
{
    if (last.resuming)
        return "Resuming (attempt " + juce::String (last.resumeAttempt) + " of "
               + juce::String (maxDownloadRetries) + ")...";

    juce::String line = "Downloading";
    const auto speed = bytesPerSecond();

    if (last.total > 0)
    {
        // Both sizes take the total's unit: 500000 of 29000000 bytes reads "0.5 of 29.0 MB".
        const auto unit = meterUnitFor (last.total);
        line << " " << percentOf (last) << " %" << DownloadMeter::separator() << inUnit (last.received, unit)
             << " of " << inUnit (last.total, unit) << " " << unit.name;
    }
    else
    {
        line << DownloadMeter::separator() << meterSize (last.received);
    }

    if (speed >= 0.0)
        line << DownloadMeter::separator() << meterSize ((juce::int64) speed) << "/s";

    if (const auto left = secondsLeft(); left >= 0.0)
        line << DownloadMeter::separator() << duration (left) << " left";

    return line;
}

double DownloadMeter::secondsLeft() const
{
    // Only a speed measured over the whole window gives a time left worth reading.
    const auto speed = bytesPerSecond();
    const bool measured = ! readings.empty() && readings.back().ms - firstMs >= windowMs;
    // A stalled download has speed 0, which would divide by zero here, so it gives no time left.
    if (last.total > 0 && speed > 0.0 && measured)
        return (double) (last.total - last.received) / speed;
    return -1.0;
}
} // namespace mirapp
