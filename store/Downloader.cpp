#include "store/Downloader.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"
#include "store/Transfer.h"

#include <juce_cryptography/juce_cryptography.h>

namespace mirapp
{
juce::String download (const juce::String& url, const juce::File& target,
    std::function<bool (double)> onProgress)
{
    if (! onProgress)
        return downloadCounting (url, target, {});

    return downloadCounting (url, target,
        [progress = std::move (onProgress)] (const DownloadProgress& p) { return progress (p.fraction()); });
}

juce::String downloadCounting (const juce::String& url, const juce::File& target,
    DownloadProgressFunction onProgress, std::function<bool()> shouldStop)
{
    TransferRequest request;
    request.url = url;
    request.connectTimeoutMs = 20000;
    request.maxBodyBytes = maxDownloadBytes;
    // Asked while nothing arrives as well, so a stalled download stops when it is told to.
    request.shouldStop = [&shouldStop] { return currentJobShouldExit() || (shouldStop && shouldStop()); };

    const auto partFile = target.getSiblingFile (target.getFileName() + ".part");
    std::unique_ptr<juce::FileOutputStream> out;
    juce::int64 total = -1, received = 0;
    juce::String error;
    bool partOpened = false, keepPartFile = false;

    TransferReceiver receiver;
    receiver.onHead = [&] (int status, juce::int64 length)
    {
        if (status > 399)
        {
            error = "Download failed (" + juce::String (status) + ").";
            return false;
        }

        makeFolder (target.getParentDirectory());
        partFile.deleteFile();
        out = std::make_unique<juce::FileOutputStream> (partFile, 16384);

        if (! out->openedOk())
        {
            out.reset();
            error = "Could not write " + partFile.getFullPathName();
            return false;
        }

        partOpened = true;
        platform::keepPrivate (partFile);
        total = length;
        return true;
    };
    receiver.onBody = [&] (const char* data, size_t size)
    {
        if (! out->write (data, size))
        {
            error = "Not enough disk space?";
            keepPartFile = true;
            return false;
        }

        received += (juce::int64) size;

        if (onProgress && ! onProgress ({ received, total }))
        {
            error = "Cancelled.";
            return false;
        }

        return true;
    };

    const auto result = transfer (request, receiver);

    if (error.isEmpty())
    {
        switch (result.end)
        {
            case TransferEnd::complete:
                break;
            case TransferEnd::noAnswer:
            case TransferEnd::redirected: // downloads follow every redirect the transfer allows
                return "Could not reach the download server.";
            case TransferEnd::stopped:
            case TransferEnd::refused:
                error = "Cancelled.";
                break;
            case TransferEnd::tooLarge:
                error =
                    "The download server sent more than any installer can hold; the download was stopped.";
                break;
            case TransferEnd::interrupted:
                error = "The download was interrupted - please try again.";
                break;
        }
    }

    if (out != nullptr && error.isEmpty())
    {
        // The last buffered bytes are written by the flush; a failure there would otherwise pass as a
        // complete download.
        out->flush();
        if (out->getStatus().failed())
        {
            error = "Not enough disk space?";
            keepPartFile = true;
        }
        else if (received == 0)
        {
            error = "The download was empty.";
        }
    }

    out.reset();

    if (error.isNotEmpty())
    {
        if (partOpened && ! keepPartFile)
            partFile.deleteFile();
        return error;
    }

    target.deleteFile();

    if (partFile.moveFileTo (target))
        return {};

    return "Could not save " + target.getFullPathName();
}

juce::String checkDownload (const juce::File& file, const juce::String& expectedSha256)
{
    if (juce::SHA256 (file).toHexString().equalsIgnoreCase (expectedSha256))
        return {};

    return "The download is damaged (its checksum does not match). Please try again.";
}
} // namespace mirapp
