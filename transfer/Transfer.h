#pragma once

#include "transfer/CurrentJob.h"

#include <functional>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** One HTTP(S) exchange, as the store client and the downloader need it. Each system has one source
    file that implements transfer(); everything above it reads the same on every system. */
struct TransferRequest
{
    enum class Redirects
    {
        follow,       // wherever they lead, within the rules of transfer()
        withinOrigin, // only to the first address's scheme, host and port; any other ends it
        never         // any redirect ends it
    };

    juce::String url;
    juce::StringArray headers; // sent in this order
    bool post = false;
    juce::String postBody;

    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 0; // 0: no limit for the whole exchange
    /** Fewer than stallBytesPerSecond for stallSeconds in a row ends the exchange as interrupted. */
    int stallBytesPerSecond = 1024;
    int stallSeconds = 30;
    juce::int64 maxBodyBytes = 0;  // 0: no limit; of the body as decoded
    bool acceptCompressed = false; // the answer may come in any encoding the library decodes
    Redirects redirects = Redirects::follow;
    /** Names of the final answer's header lines to hand back in the result (case ignored). */
    juce::StringArray keptHeaders;

    /** Asked about once a second and between pieces; true ends the exchange as stopped. When empty,
        the exchange stops when the thread pool job it runs in is asked to exit. */
    std::function<bool()> shouldStop;
};

/** Where the answer goes, piece by piece, on the calling thread. */
struct TransferReceiver
{
    /** Once, before the first byte of the body (for an empty body, once the exchange is complete),
        with the final status, the announced length (-1 when none) and the header lines the request
        keeps (keptHeaders). False ends the exchange. */
    std::function<bool (int status, juce::int64 length, const juce::StringArray& headers)> onHead;
    /** Each piece of the body in order. False ends the exchange. */
    std::function<bool (const char* data, size_t size)> onBody;
};

enum class TransferEnd
{
    complete,    // the transport saw the whole body
    noAnswer,    // no answer arrived: no connection, a refused scheme or certificate, a stall before it
    interrupted, // an answer began but did not finish: cut, stalled or out of time
    refused,     // the receiver returned false
    stopped,     // shouldStop said so
    tooLarge,    // the body went past maxBodyBytes
    redirected,  // a redirect the request does not allow; nothing was sent to where it pointed
    undecodable  // the body came in an encoding it does not really have
};

struct TransferResult
{
    TransferEnd end = TransferEnd::noAnswer;
    int status = 0; // the last status received, 0 when none
    /** The final answer's header lines named in keptHeaders, as "Name: value", in the order they
        came; at most maxKeptHeaders of them, each cut to maxKeptHeaderLength characters. */
    juce::StringArray headers;

    static constexpr int maxKeptHeaders = 16, maxKeptHeaderLength = 1024;
};

/** Runs the exchange to its end on the calling thread. Only "http" and "https" addresses are
    fetched. A redirect is a 301, 302, 303, 307 or 308 with a Location; any other answer is the final
    one, whatever its Location says. A POST follows none; a GET follows up to five as its request
    allows, each as a GET, never from https to http, and headers named "Authorization" go only to
    the origin of the first address. Certificates are checked. */
TransferResult transfer (const TransferRequest& request, const TransferReceiver& receiver);

/** The request's own stop test, or else currentJobShouldExit. */
inline bool stopRequested (const TransferRequest& request)
{
    return request.shouldStop ? request.shouldStop() : currentJobShouldExit();
}
} // namespace mirapp
