#pragma once

#include "transfer/Downloader.h"

#include <deque>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** Turns a download's progress into the line a card shows, such as
    "Downloading 42 % · 12.3 of 29.0 MB · 8.1 MB/s · 2 s left": sizes in decimal units as desktops
    show them, the speed over the last three seconds, and the time left only once three seconds have
    been measured. Without an announced length it shows the bytes so far and the speed. While a cut
    download waits to be asked for again it reads "Resuming (attempt 1 of 3)...". */
class DownloadMeter
{
public:
    /** Takes a reading at nowMs. Returns true when the line is worth showing again: the whole percent
        changed, or half a second passed since it was last shown. */
    bool update (const DownloadProgress& progress, juce::int64 nowMs);

    /** The line for the last reading. */
    juce::String text() const;

    /** Bytes per second over the last readings, or -1 before half a second was measured. */
    double bytesPerSecond() const;

    static juce::String size (juce::int64 bytes);
    static juce::String duration (double seconds);
    /** What separates the parts of a one-line text, this one's and others': " · ". */
    static juce::String separator();

    static constexpr juce::int64 windowMs = 3000;

private:
    /** The seconds the rest takes at that speed, once the whole window was measured; -1 before, and
        without an announced length. */
    double secondsLeft() const;

    struct Reading
    {
        juce::int64 ms, bytes;
    };
    std::deque<Reading> readings;
    DownloadProgress last;
    juce::int64 firstMs = -1, shownMs = -1;
    int shownPercent = -1;
};
} // namespace mirapp
