#include "transfer/Downloader.h"

#include "data/DataFolder.h"
#include "data/DiskSpace.h"
#include "data/ShownPath.h"
#include "platform/Platform.h"
#include "transfer/HeaderLines.h"
#include "transfer/Transfer.h"

#include <juce_cryptography/juce_cryptography.h>
#include <sodium.h>

namespace mirapp
{
juce::String downloadWithFraction (const juce::String& url, const juce::File& target,
    std::function<bool (double)> onProgress)
{
    if (! onProgress)
        return downloadCounting (url, target, {});

    return downloadCounting (url, target,
        [progress = std::move (onProgress)] (const DownloadProgress& p) { return progress (p.fraction()); });
}

namespace
{
/** What a resumed answer's "Content-Range: bytes <first>-<last>/<length>" says; first is -1 when
    the line is not of that form, length -1 when it is "*". */
struct ContentRange
{
    juce::int64 first = -1, length = -1;
};

ContentRange readContentRange (const juce::String& value)
{
    if (! value.startsWith ("bytes "))
        return {};

    const auto range = value.substring (6).trim();
    const auto first = range.upToFirstOccurrenceOf ("-", false, false);
    const auto length = range.fromFirstOccurrenceOf ("/", false, false);
    if (first.isEmpty() || ! first.containsOnly ("0123456789") || first.length() > 18)
        return {};

    ContentRange read;
    read.first = first.getLargeIntValue();
    if (length.isNotEmpty() && length.containsOnly ("0123456789") && length.length() <= 18)
        read.length = length.getLargeIntValue();
    return read;
}

/** SHA-256 of bytes fed piece by piece, so a download's checksum is known when its last byte is. */
class Sha256
{
public:
    Sha256() { reset(); }

    void reset() { crypto_hash_sha256_init (&state); }

    void add (const void* data, size_t size)
    {
        crypto_hash_sha256_update (&state, static_cast<const unsigned char*> (data), size);
    }

    /** Adds a file's first bytes, read once; false when they could not all be read. */
    bool addFile (const juce::File& file, juce::int64 bytes)
    {
        juce::FileInputStream in (file);
        juce::HeapBlock<char> buffer (1 << 20);
        for (juce::int64 left = bytes; left > 0;)
        {
            const auto got = in.read (buffer, (int) juce::jmin (left, (juce::int64) 1 << 20));
            if (got <= 0)
                return false;
            add (buffer, (size_t) got);
            left -= got;
        }
        return in.openedOk();
    }

    juce::String hex()
    {
        unsigned char digest[crypto_hash_sha256_BYTES];
        auto copy = state;
        crypto_hash_sha256_final (&copy, digest);
        return juce::String::toHexString (digest, (int) sizeof (digest), 0);
    }

private:
    crypto_hash_sha256_state state;
};

const char* const tooMuch =
    "The download server sent more than any installer can hold; the download was stopped.";

const char* const diskFilled = "Not enough disk space: the disk filled while downloading.";

/** How one request of a download ended. */
struct Attempt
{
    TransferEnd end = TransferEnd::complete;
    juce::String error;     // when the download cannot go on
    juce::String validator; // the answer's strong ETag, else its Last-Modified
};

/** A download's file and what its requests have brought into it so far. */
struct DownloadedFile
{
    juce::File target, partFile;
    juce::int64 total = -1, received = 0;
    bool partOpened = false;
    bool hashing = false; // only when asked for: hashing runs slower than a loopback transfer
    Sha256 hash;
};

/** One request of a download: from the start, or from `from` bytes already in the part file when
    validator names the version of the file those bytes came from. What arrives goes into the part
    file and the hash; each block is told to onProgress. */
class DownloadRequest
{
public:
    DownloadRequest (DownloadedFile& downloaded, const DownloadProgressFunction& progress,
        std::function<bool()> stopAsked)
        : file (downloaded)
        , onProgress (progress)
        , shouldStop (std::move (stopAsked))
    {
    }

    Attempt run (const juce::String& url, juce::int64 fromByte, const juce::String& validator)
    {
        from = fromByte;
        TransferRequest request;
        request.url = url;
        request.connectTimeoutMs = 20000;
        request.maxBodyBytes = maxDownloadBytes;
        request.keptHeaders = { "ETag", "Last-Modified", "Content-Range" };
        // Asked while nothing arrives as well, so a stalled download stops when it is told to.
        request.shouldStop = shouldStop;
        if (from > 0)
        {
            request.headers.add ("Range: bytes=" + juce::String (from) + "-");
            request.headers.add ("If-Range: " + validator);
        }

        TransferReceiver receiver;
        receiver.onHead = [this] (int status, juce::int64 length, const juce::StringArray& headers)
        { return head (status, length, headers); };
        receiver.onBody = [this] (const char* data, size_t size) { return body (data, size); };
        attempt.end = transfer (request, receiver).end;
        return attempt;
    }

private:
    bool head (int status, juce::int64 length, const juce::StringArray& headers)
    {
        // Only a 2xx answer is the file; a 304 or 300 that was not a redirect is none.
        if (status < 200 || status > 299)
            return stop ("Download failed (" + juce::String (status) + ").");

        const auto etag = validatorNamed (headers, "ETag");
        attempt.validator =
            etag.isNotEmpty() && ! etag.startsWith ("W/") ? etag : validatorNamed (headers, "Last-Modified");

        // A resumed answer must continue exactly where the part file ends; a whole one starts over.
        const bool appends = from > 0 && status == 206;
        if (appends)
        {
            const auto range = readContentRange (headerValues (headers, "Content-Range")[0]);
            if (range.first != from)
                return stop ("The download was interrupted - please try again.");
            file.total = range.length >= 0 ? range.length : (length >= 0 ? from + length : -1);

            // The kept part is read once, so the checksum covers the whole file.
            file.hash.reset();
            if (file.hashing && ! file.hash.addFile (file.partFile, from))
                return stop ("Could not read " + shownPath (file.partFile));
        }
        else
        {
            makeFolder (file.target.getParentDirectory());
            file.partFile.deleteFile();
            file.total = length;
            file.received = 0;
            file.hash.reset();
        }

        // Stopped before the first byte is written when the disk cannot hold what is announced.
        if (const auto shortage = spaceShortage (file.target.getParentDirectory(),
                file.total < 0 ? -1 : file.total - file.received, "the download");
            shortage.isNotEmpty())
            return stop (shortage);

        // Unbuffered, so each block's write says at once whether the disk took it, and nothing is
        // left to flush: JUCE's flush also forces the file to the disk, which made a download take
        // twice as long, and the download is checked by its checksum before anything runs.
        out = std::make_unique<juce::FileOutputStream> (file.partFile, 0);
        if (! out->openedOk() || out->getPosition() != (appends ? from : 0))
        {
            out.reset();
            return stop ("Could not write " + shownPath (file.partFile));
        }

        file.partOpened = true;
        platform::keepPrivate (file.partFile);
        return true;
    }

    bool body (const char* data, size_t size)
    {
        if (! out->write (data, size))
            return stop (diskFilled);

        file.received += (juce::int64) size;

        // The transfer's own cap counts one answer; a resumed file counts as a whole.
        if (file.received > maxDownloadBytes)
            return stop (tooMuch);
        if (file.hashing)
            file.hash.add (data, size);

        if (onProgress && ! onProgress ({ file.received, file.total }))
            return stop (downloadCancelled);

        return true;
    }

    bool stop (const juce::String& why)
    {
        attempt.error = why;
        return false;
    }

    DownloadedFile& file;
    const DownloadProgressFunction& onProgress;
    std::function<bool()> shouldStop;
    juce::int64 from = 0;
    Attempt attempt;
    std::unique_ptr<juce::FileOutputStream> out;
};

/** What a request that ended without an error of its own ended with, in words; empty when it is
    complete. */
juce::String errorOfEnd (TransferEnd end, bool stopAsked)
{
    switch (end)
    {
        case TransferEnd::complete:
            return {};
        case TransferEnd::noAnswer:
        case TransferEnd::redirected: // downloads follow every redirect the transfer allows
            return "Could not reach the download server.";
        case TransferEnd::stopped:
        case TransferEnd::refused:
            return downloadCancelled;
        case TransferEnd::tooLarge:
            return tooMuch;
        case TransferEnd::undecodable:
            return "The download server sent a file that could not be decoded.";
        case TransferEnd::interrupted:
            break;
    }
    return stopAsked ? juce::String (downloadCancelled)
                     : juce::String ("The download was interrupted - please try again.");
}
} // namespace

juce::String downloadCounting (const juce::String& url, const juce::File& target,
    DownloadProgressFunction onProgress, std::function<bool()> shouldStop, juce::String* sha256)
{
    const auto stopAsked = [&shouldStop] { return currentJobShouldExit() || (shouldStop && shouldStop()); };
    DownloadedFile file;
    file.target = target;
    file.partFile = target.getSiblingFile (target.getFileName() + ".part");
    file.hashing = sha256 != nullptr;

    juce::String error, validator;
    for (int retry = 0;; ++retry)
    {
        const auto from =
            validator.isNotEmpty() && file.partOpened ? file.partFile.getSize() : (juce::int64) 0;
        const auto attempt = DownloadRequest (file, onProgress, stopAsked).run (url, from, validator);
        if (retry == 0)
            validator = attempt.validator;

        error = attempt.error;
        if (error.isNotEmpty())
            break;

        // A cut or stalled answer is asked for again, from where it ended, after 1, 2 and 4 s; so is
        // a server that cannot be reached once the download had begun.
        const bool cut =
            attempt.end == TransferEnd::interrupted || (retry > 0 && attempt.end == TransferEnd::noAnswer);
        if (cut && retry < maxDownloadRetries)
        {
            if (onProgress && ! onProgress ({ file.received, file.total, true, retry + 1 }))
            {
                error = downloadCancelled;
                break;
            }

            const auto waitUntil = juce::Time::getMillisecondCounter() + (juce::uint32) (1000 << retry);
            while (! stopAsked() && juce::Time::getMillisecondCounter() < waitUntil)
                juce::Thread::sleep (50);
            if (! stopAsked())
                continue;
        }

        error = errorOfEnd (attempt.end, stopAsked());
        if (error.isEmpty() && file.received == 0)
            error = "The download was empty.";
        break;
    }

    // Nothing of a download that failed stays, least of all on a disk it filled.
    if (error.isNotEmpty())
    {
        if (file.partOpened)
            file.partFile.deleteFile();
        return error;
    }

    target.deleteFile();

    if (file.partFile.moveFileTo (target))
    {
        if (sha256 != nullptr)
            *sha256 = file.hash.hex();
        return {};
    }

    return "Could not save " + shownPath (target);
}

juce::String checkChecksum (const juce::String& actualSha256, const juce::String& expectedSha256)
{
    if (actualSha256.isNotEmpty() && actualSha256.equalsIgnoreCase (expectedSha256))
        return {};

    return "The download is damaged (its checksum does not match). Please try again.";
}

juce::String checkDownload (const juce::File& file, const juce::String& expectedSha256)
{
    return checkChecksum (juce::SHA256 (file).toHexString(), expectedSha256);
}
} // namespace mirapp
