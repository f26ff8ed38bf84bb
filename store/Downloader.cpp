#include "store/Downloader.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"
#include "store/DiskSpace.h"
#include "store/Transfer.h"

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
/** The value of the first "Name: value" line of that name, or empty. */
juce::String headerValue (const juce::StringArray& lines, const char* name)
{
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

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
} // namespace

juce::String downloadCounting (const juce::String& url, const juce::File& target,
    DownloadProgressFunction onProgress, std::function<bool()> shouldStop, juce::String* sha256)
{
    Sha256 hash;
    const auto stopAsked = [&shouldStop] { return currentJobShouldExit() || (shouldStop && shouldStop()); };
    const auto partFile = target.getSiblingFile (target.getFileName() + ".part");
    juce::int64 total = -1, received = 0;
    bool partOpened = false;

    // One request: from the start, or from `from` bytes already in the part file when validator
    // names the version of the file those bytes came from.
    const auto fetch = [&] (juce::int64 from, const juce::String& validator)
    {
        Attempt attempt;
        TransferRequest request;
        request.url = url;
        request.connectTimeoutMs = 20000;
        request.maxBodyBytes = maxDownloadBytes;
        request.keptHeaders = { "ETag", "Last-Modified", "Content-Range" };
        // Asked while nothing arrives as well, so a stalled download stops when it is told to.
        request.shouldStop = stopAsked;
        if (from > 0)
        {
            request.headers.add ("Range: bytes=" + juce::String (from) + "-");
            request.headers.add ("If-Range: " + validator);
        }

        std::unique_ptr<juce::FileOutputStream> out;

        TransferReceiver receiver;
        receiver.onHead = [&] (int status, juce::int64 length, const juce::StringArray& headers)
        {
            if (status > 399)
            {
                attempt.error = "Download failed (" + juce::String (status) + ").";
                return false;
            }

            const auto etag = headerValue (headers, "ETag");
            attempt.validator =
                etag.isNotEmpty() && ! etag.startsWith ("W/") ? etag : headerValue (headers, "Last-Modified");

            // A resumed answer must continue exactly where the part file ends; a whole one starts over.
            const bool appends = from > 0 && status == 206;
            if (appends)
            {
                const auto range = readContentRange (headerValue (headers, "Content-Range"));
                if (range.first != from)
                {
                    attempt.error = "The download was interrupted - please try again.";
                    return false;
                }
                total = range.length >= 0 ? range.length : (length >= 0 ? from + length : -1);

                // The kept part is read once, so the checksum covers the whole file.
                hash.reset();
                if (sha256 != nullptr && ! hash.addFile (partFile, from))
                {
                    attempt.error = "Could not read " + partFile.getFullPathName();
                    return false;
                }
            }
            else
            {
                makeFolder (target.getParentDirectory());
                partFile.deleteFile();
                total = length;
                received = 0;
                hash.reset();
            }

            // Stopped before the first byte is written when the disk cannot hold what is announced.
            attempt.error = spaceShortage (target.getParentDirectory(), total < 0 ? -1 : total - received,
                "the download");
            if (attempt.error.isNotEmpty())
                return false;

            out = std::make_unique<juce::FileOutputStream> (partFile, 16384);
            if (! out->openedOk() || out->getPosition() != (appends ? from : 0))
            {
                out.reset();
                attempt.error = "Could not write " + partFile.getFullPathName();
                return false;
            }

            partOpened = true;
            platform::keepPrivate (partFile);
            return true;
        };
        receiver.onBody = [&] (const char* data, size_t size)
        {
            if (! out->write (data, size))
            {
                attempt.error = diskFilled;
                return false;
            }

            received += (juce::int64) size;

            // The transfer's own cap counts one answer; a resumed file counts as a whole.
            if (received > maxDownloadBytes)
            {
                attempt.error = tooMuch;
                return false;
            }
            // Only when asked for: hashing runs slower than a loopback transfer.
            if (sha256 != nullptr)
                hash.add (data, size);

            if (onProgress && ! onProgress ({ received, total }))
            {
                attempt.error = downloadCancelled;
                return false;
            }

            return true;
        };

        attempt.end = transfer (request, receiver).end;

        // The last buffered bytes are written by the flush; a failure there would otherwise pass as a
        // complete download.
        if (out != nullptr && attempt.error.isEmpty())
        {
            out->flush();
            if (out->getStatus().failed())
                attempt.error = diskFilled;
        }
        return attempt;
    };

    juce::String error, validator;
    for (int retry = 0;; ++retry)
    {
        const auto from = validator.isNotEmpty() && partOpened ? partFile.getSize() : (juce::int64) 0;
        const auto attempt = fetch (from, validator);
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
            if (onProgress && ! onProgress ({ received, total, true, retry + 1 }))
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

        switch (attempt.end)
        {
            case TransferEnd::complete:
                break;
            case TransferEnd::noAnswer:
            case TransferEnd::redirected: // downloads follow every redirect the transfer allows
                error = "Could not reach the download server.";
                break;
            case TransferEnd::stopped:
            case TransferEnd::refused:
                error = downloadCancelled;
                break;
            case TransferEnd::tooLarge:
                error = tooMuch;
                break;
            case TransferEnd::interrupted:
                error = stopAsked() ? juce::String (downloadCancelled)
                                    : juce::String ("The download was interrupted - please try again.");
                break;
        }

        if (error.isEmpty() && received == 0)
            error = "The download was empty.";
        break;
    }

    // Nothing of a download that failed stays, least of all on a disk it filled.
    if (error.isNotEmpty())
    {
        if (partOpened)
            partFile.deleteFile();
        return error;
    }

    target.deleteFile();

    if (partFile.moveFileTo (target))
    {
        if (sha256 != nullptr)
            *sha256 = hash.hex();
        return {};
    }

    return "Could not save " + target.getFullPathName();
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
