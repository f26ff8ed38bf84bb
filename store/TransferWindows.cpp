/*
 * Makes one GET or POST request and streams the answer's body to the receiver's callbacks in
 * pieces of up to 64 KB. Each turn of the outer loop in transfer sends one request: a redirect
 * swaps the address and goes round again, while another answer goes on to the read loop. The
 * helpers decide what counts as a web address, whether two addresses share an origin and where a
 * relative redirect leads. The result carries the last status and how the transfer ended; returns
 * before the read loop leave that end at its default.
 */
#include "store/Transfer.h"

// WinINet through juce::URL. Redirects are followed here rather than by JUCE, which would carry
// every header, the token among them, to wherever a redirect points.
namespace mirapp
{
namespace
{
bool isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

// Case is folded and a missing port (getPort gives 0) filled in, so the same https host with and
// without :443 yields equal strings, while plain http on it ends in :80 and differs.
juce::String originOf (const juce::String& address)
{
    const juce::URL url (address);
    const auto scheme = url.getScheme().toLowerCase();
    auto port = url.getPort();
    if (port == 0)
        port = scheme == "https" ? 443 : 80;
    return scheme + "://" + url.getDomain().toLowerCase() + ":" + juce::String (port);
}

// From host/a/b.zip, the location /c.zip leads to host/c.zip and c.zip leads to host/a/c.zip.
juce::String resolveLocation (const juce::String& address, const juce::String& location)
{
    if (location.contains ("://"))
        return location;

    const juce::URL url (address);
    auto base = url.getScheme() + "://" + url.getDomain();
    if (url.getPort() != 0)
        base << ":" << url.getPort();

    if (location.startsWithChar ('/'))
        return base + location;

    return address.upToLastOccurrenceOf ("/", true, false) + location;
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

TransferResult transfer (const TransferRequest& request, const TransferReceiver& receiver)
{
    TransferResult result;
    // Origin and scheme come from the address first asked for, not from the hop before, so a chain
    // of redirects cannot shift what later hops are measured against.
    const auto firstOrigin = originOf (request.url);
    const bool secure = request.url.startsWithIgnoreCase ("https://");
    const auto startedMs = juce::Time::getMillisecondCounter();
    auto address = request.url;

    for (int redirects = 0;; ++redirects)
    {
        // Once secure, always secure: a redirect may not fall back to plain http.
        if (! isWebAddress (address) || (secure && ! address.startsWithIgnoreCase ("https://")))
            return result;

        juce::StringArray lines;
        const bool sameOrigin = originOf (address) == firstOrigin;
        // Filtered afresh for each hop: the Authorization line is dropped at another origin and
        // sent again if a later redirect leads back to the first one.
        for (const auto& line : request.headers)
            if (sameOrigin || ! line.startsWithIgnoreCase ("Authorization:"))
                lines.add (line);

        juce::URL url (address);
        if (request.post)
            url = url.withPOSTData (request.postBody);

        juce::StringPairArray responseHeaders;
        int status = 0;
        const auto stream = url.createInputStream (juce::URL::InputStreamOptions (
            request.post ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress)
                                                       .withExtraHeaders (lines.joinIntoString ("\r\n"))
                                                       .withConnectionTimeoutMs (request.connectTimeoutMs)
                                                       .withNumRedirectsToFollow (0)
                                                       .withResponseHeaders (&responseHeaders)
                                                       .withStatusCode (&status));

        result.status = status;

        // Without a status line nothing was answered, whatever WinINet made of the silence.
        if (stream == nullptr || status == 0)
            return result;

        // A redirect status without a Location counts as an ordinary answer, and its body goes to
        // the receiver.
        if (const auto location = responseHeaders.getValue ("Location", {}).trim();
            isRedirect (status) && location.isNotEmpty())
        {
            // Five redirects are followed; if the sixth request is redirected too, its status is
            // returned as it is.
            if (redirects == 5)
                return result;

            address = resolveLocation (address, location);
            continue;
        }

        const auto length = stream->getTotalLength();
        juce::HeapBlock<char> buffer (65536);
        juce::int64 received = 0;
        bool headGiven = false;
        auto windowStartMs = juce::Time::getMillisecondCounter();
        juce::int64 windowBytes = 0;

        const auto end = [&] (TransferEnd how)
        {
            result.end = how;
            return result;
        };

        for (;;)
        {
            if (stopRequested (request))
                return end (TransferEnd::stopped);

            // The time runs from the start of transfer, redirects included. Subtracting unsigned
            // counters before the cast keeps the difference right when the counter wraps.
            const auto nowMs = juce::Time::getMillisecondCounter();
            if (request.totalTimeoutMs > 0 && (int) (nowMs - startedMs) > request.totalTimeoutMs)
                return end (TransferEnd::interrupted);

            const auto count = stream->read (buffer.get(), 65536);
            if (count <= 0)
                break;

            // The head waits for the first bytes, so an answer that announces a body but is cut
            // before any arrives ends as interrupted without onHead being called.
            if (! headGiven)
            {
                headGiven = true;
                if (receiver.onHead && ! receiver.onHead (status, length))
                    return end (TransferEnd::refused);
            }

            // Counted before onBody, so the piece that passes the limit is not handed on: with a
            // limit of 100000, the first 65536 bytes go through and a second full piece, making
            // 131072, does not.
            received += count;
            if (request.maxBodyBytes > 0 && received > request.maxBodyBytes)
                return end (TransferEnd::tooLarge);

            if (receiver.onBody && ! receiver.onBody (buffer.get(), (size_t) count))
                return end (TransferEnd::refused);

            windowBytes += count;
            // The rate is judged over windows of at least stallSeconds. At 10 seconds and 100
            // bytes per second, 1000 bytes start a new window and 999 end the transfer.
            if ((int) (juce::Time::getMillisecondCounter() - windowStartMs) >= request.stallSeconds * 1000)
            {
                if (windowBytes < (juce::int64) request.stallBytesPerSecond * request.stallSeconds)
                    return end (TransferEnd::interrupted);
                windowStartMs = juce::Time::getMillisecondCounter();
                windowBytes = 0;
            }
        }

        // WinINet ends a cut body like a whole one; only an announced length can tell them apart.
        if (length >= 0 && received != length)
            return end (TransferEnd::interrupted);

        // An empty body never reached the head step in the loop; the receiver still gets its head
        // here, once.
        if (! headGiven && receiver.onHead && ! receiver.onHead (status, length))
            return end (TransferEnd::refused);

        return end (TransferEnd::complete);
    }
}
} // namespace mirapp
