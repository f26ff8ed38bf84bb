#include "store/Downloader.h"

namespace mirapp
{
juce::String download (const juce::String& url, const juce::File& target,
    std::function<bool (double)> onProgress)
{
    int status = 0;
    const auto stream = juce::URL (url).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
            .withConnectionTimeoutMs (20000)
            .withStatusCode (&status));

    if (stream == nullptr)
        return "Could not reach the download server.";

    if (status > 399)
        return "Download failed (" + juce::String (status) + ").";

    target.getParentDirectory().createDirectory();

    const auto partFile = target.getSiblingFile (target.getFileName() + ".part");
    partFile.deleteFile();

    auto out = std::make_unique<juce::FileOutputStream> (partFile, 16384);

    if (! out->openedOk())
        return "Could not write " + partFile.getFullPathName();

    const auto total = stream->getTotalLength();
    juce::HeapBlock<char> buffer (65536);
    juce::int64 received = 0;

    for (;;)
    {
        const auto count = stream->read (buffer.get(), 65536);

        if (count <= 0)
            break;

        if (! out->write (buffer.get(), (size_t) count))
        {
            out.reset();
            return "Not enough disk space?";
        }

        received += count;

        if (onProgress)
        {
            const auto fraction = total > 0 ? (double) received / (double) total : 0.0;

            if (! onProgress (fraction))
            {
                out->flush();
                out.reset();
                partFile.deleteFile();
                return "Cancelled.";
            }
        }
    }

    out->flush();

    // The last buffered bytes are written by the flush; a failure there would otherwise pass as a
    // complete download.
    if (out->getStatus().failed())
    {
        out.reset();
        return "Not enough disk space?";
    }

    if (total > 0 && received != total)
    {
        out.reset();
        partFile.deleteFile();
        return "The download was interrupted - please try again.";
    }

    if (received == 0)
    {
        out.reset();
        partFile.deleteFile();
        return "The download was empty.";
    }

    out.reset();
    target.deleteFile();

    if (partFile.moveFileTo (target))
        return {};

    return "Could not save " + target.getFullPathName();
}
} // namespace mirapp
