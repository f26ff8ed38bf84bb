#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** The most a download may bring: past this the server is sending something other than an
    installer, and the disk is kept from filling up. */
inline constexpr juce::int64 maxDownloadBytes = (juce::int64) 16 << 30;

/** How far a download has come. */
struct DownloadProgress
{
    juce::int64 received = 0;
    juce::int64 total = -1; // as announced; -1 when the server announced no length
    /** The transfer was cut and will be asked for again, from where it ended, shortly. */
    bool resuming = false;
    int resumeAttempt = 0; // while resuming: which of the maxDownloadRetries requests comes next, from 1

    /** The part received, 0 when the length is unknown. */
    double fraction() const { return total > 0 ? (double) received / (double) total : 0.0; }
};

/** Told of a download's progress on the downloading thread; returns false to stop it. */
using DownloadProgressFunction = std::function<bool (const DownloadProgress&)>;

/** What a download stopped by its caller ends with. */
inline constexpr const char* downloadCancelled = "Cancelled.";

/** How often a cut download is asked for again before it fails. */
inline constexpr int maxDownloadRetries = 3;

/** Fetches url into target through a ".part" sibling that is renamed onto the target only once the
    whole body has arrived, telling onProgress the bytes received and announced after every block
    (false stops). Only http and https addresses are fetched; a body is complete only when the
    transport saw its end. shouldStop (optional) is asked before each block and about once a
    second while nothing arrives; true stops the download with "Cancelled.". A download that is
    cut or stalls keeps its part file and is asked for again up to maxDownloadRetries times, after
    about 1, 2 and 4 s (told with resuming set), with a Range from the part's size and If-Range
    naming the first answer's ETag or Last-Modified (without either it starts over). A 206 that
    continues at the part's size is appended; a 200 starts over; anything else fails. Cancelling
    and a final failure delete the part file. On success sha256 (optional) is set to the whole
    file's SHA-256 in lower-case hex, computed as the bytes arrive (the kept part of a resumed
    download is read once), so the file is never read again to check it.
    Returns an empty string on success, otherwise a sentence for the user. Blocking. */
juce::String downloadCounting (const juce::String& url, const juce::File& target,
    DownloadProgressFunction onProgress, std::function<bool()> shouldStop = {},
    juce::String* sha256 = nullptr);

/** As downloadCounting, with only the fraction received told (0 when the length is unknown), for
    callers that need no more: the tests and the benchmark. onProgress may be empty. */
juce::String downloadWithFraction (const juce::String& url, const juce::File& target,
    std::function<bool (double)> onProgress);

/** Empty when a SHA-256 equals the expected 64 hexadecimal digits (any letter case), otherwise
    the sentence that tells the user the download is damaged. */
juce::String checkChecksum (const juce::String& actualSha256, const juce::String& expectedSha256);

/** checkChecksum for the SHA-256 of a file on disk. */
juce::String checkDownload (const juce::File& file, const juce::String& expectedSha256);
} // namespace mirapp
