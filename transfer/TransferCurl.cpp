#include "transfer/Transfer.h"

#include <curl/curl.h>
#include <exception>
#include <utility>

namespace mirapp
{
namespace
{
constexpr int maxRedirects = 5;

/** Only these codes move a request elsewhere; any other answer, 300, 304 and 305 among them, is the
    final one, whatever its Location line says. */
bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/** location read relative to address, as a whole address; empty when it cannot be read. */
juce::String resolved (const juce::String& address, const juce::String& location)
{
    std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> url (curl_url(), &curl_url_cleanup);
    if (url == nullptr || curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK
        || curl_url_set (url.get(), CURLUPART_URL, location.toRawUTF8(), 0) != CURLUE_OK)
        return {};

    char* text = nullptr;
    if (curl_url_get (url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return {};
    const auto whole = juce::String::fromUTF8 (text);
    curl_free (text);
    return whole;
}

/** "scheme/host/port/" of address, the port as the scheme implies it when none is given; empty when
    unclear. */
juce::String originOf (const juce::String& address)
{
    std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> url (curl_url(), &curl_url_cleanup);
    if (url == nullptr || curl_url_set (url.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return {};

    juce::String origin;
    for (const auto part : { CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT })
    {
        char* text = nullptr;
        if (curl_url_get (url.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK)
            return {};
        origin << juce::String (text).toLowerCase() << "/";
        curl_free (text);
    }
    return origin;
}

bool isHttps (const juce::String& address)
{
    return originOf (address).startsWith ("https/");
}

struct Exchange
{
    const TransferRequest& request;
    const TransferReceiver& receiver;
    CURL* curl = nullptr;
    juce::String hopUrl {}; // the address this hop asks
    bool headGiven = false;
    juce::int64 bodyBytes = 0;
    TransferEnd forcedEnd = TransferEnd::complete;
    bool forced = false;
    int headStatus = 0;           // of the answer whose header lines arrive
    juce::String headLocation {}; // its first Location line's value
    juce::String nextUrl {};      // where a redirect this request may follow points
    juce::StringArray keptHeaders {};
    std::exception_ptr thrown {}; // by a callback of ours, thrown again after libcurl returns

    bool giveHead()
    {
        headGiven = true;
        long status = 0;
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo (curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return ! receiver.onHead || receiver.onHead ((int) status, (juce::int64) length, keptHeaders);
    }

    void force (TransferEnd end)
    {
        forced = true;
        forcedEnd = end;
    }

    /** Runs a callback's body; what it throws must not cross libcurl's C frames, so it ends the
        exchange and is thrown again once libcurl has returned. */
    template <typename Body>
    static auto guarded (void* context, decltype (std::declval<Body>()()) onThrow, Body&& body)
    {
        auto& self = *static_cast<Exchange*> (context);
        try
        {
            return body();
        }
        catch (...)
        {
            self.thrown = std::current_exception();
            self.force (TransferEnd::refused);
            return onThrow;
        }
    }

    static size_t onData (char* data, size_t size, size_t count, void* context)
    {
        return guarded (context, (size_t) 0, [&] { return receiveData (data, size, count, context); });
    }

    static size_t onHeaderLine (char* data, size_t size, size_t count, void* context)
    {
        return guarded (context, (size_t) 0, [&] { return receiveHeaderLine (data, size, count, context); });
    }

    static int onTick (void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return guarded (context, 1, [&] { return tick (context); });
    }

    static size_t receiveData (char* data, size_t, size_t count, void* context)
    {
        auto& self = *static_cast<Exchange*> (context);

        if (stopRequested (self.request))
        {
            self.force (TransferEnd::stopped);
            return 0;
        }

        if (! self.headGiven && ! self.giveHead())
        {
            self.force (TransferEnd::refused);
            return 0;
        }

        self.bodyBytes += (juce::int64) count;
        if (self.request.maxBodyBytes > 0 && self.bodyBytes > self.request.maxBodyBytes)
        {
            self.force (TransferEnd::tooLarge);
            return 0;
        }

        if (self.receiver.onBody && ! self.receiver.onBody (data, count))
        {
            self.force (TransferEnd::refused);
            return 0;
        }

        return count;
    }

    static size_t receiveHeaderLine (char* data, size_t, size_t count, void* context)
    {
        auto& self = *static_cast<Exchange*> (context);
        const auto line = juce::String::fromUTF8 (data, (int) count).trimEnd();

        // Each answer, an informational one's too, starts with its status line; only the last one's
        // lines stay.
        if (line.startsWith ("HTTP/"))
        {
            self.headStatus = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            self.headLocation.clear();
            self.keptHeaders.clearQuick();
            return count;
        }

        // The head is whole: a redirect is judged before anything goes where it points.
        if (line.isEmpty())
            return self.judgeHead() ? count : 0;

        const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        if (name.equalsIgnoreCase ("Location") && self.headLocation.isEmpty())
            self.headLocation = line.fromFirstOccurrenceOf (":", false, false).trim();

        if (self.request.keptHeaders.contains (name, true)
            && self.keptHeaders.size() < TransferResult::maxKeptHeaders)
            self.keptHeaders.add (line.substring (0, TransferResult::maxKeptHeaderLength));

        return count;
    }

    /** False ends this hop: at a redirect the request may not follow (the exchange ends), or at one
        it may, with nextUrl set, so that a redirect's body is never taken for the answer. */
    bool judgeHead()
    {
        if (! isRedirect (headStatus) || headLocation.isEmpty())
            return true;

        // A body is never sent twice, wherever the redirect points.
        if (request.post || ! mayFollow (headLocation))
        {
            force (TransferEnd::redirected);
            return false;
        }

        nextUrl = resolved (hopUrl, headLocation);
        if (nextUrl.isEmpty())
            force (TransferEnd::noAnswer);
        return false;
    }

    bool mayFollow (const juce::String& location) const
    {
        switch (request.redirects)
        {
            case TransferRequest::Redirects::follow:
                return true;
            case TransferRequest::Redirects::never:
                return false;
            case TransferRequest::Redirects::withinOrigin:
                break;
        }

        const auto target = originOf (resolved (hopUrl, location));
        return target.isNotEmpty() && target == originOf (request.url);
    }

    // curl calls this about once a second even while nothing arrives, so a stalled exchange still
    // notices that it should stop.
    static int tick (void* context)
    {
        auto& self = *static_cast<Exchange*> (context);

        if (! stopRequested (self.request))
            return 0;

        self.force (TransferEnd::stopped);
        return 1;
    }
};

/** Errors that mean no answer was had from the address asked for. */
bool meansNoAnswer (CURLcode code)
{
    static constexpr CURLcode noAnswer[] = { CURLE_UNSUPPORTED_PROTOCOL, CURLE_URL_MALFORMAT,
        CURLE_COULDNT_RESOLVE_PROXY, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT,
        CURLE_SSL_CONNECT_ERROR, CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CERTPROBLEM, CURLE_SSL_CIPHER,
        CURLE_SSL_CACERT_BADFILE, CURLE_GOT_NOTHING };
    return std::find (std::begin (noAnswer), std::end (noAnswer), code) != std::end (noAnswer);
}

bool ensureCurlInitialised()
{
    static const bool initialised = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

/** The request's header lines for one hop: Authorization only to the first address's origin. */
std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)> headersFor (const TransferRequest& request,
    const juce::String& hopUrl)
{
    const bool home = originOf (hopUrl) == originOf (request.url);
    curl_slist* headers = nullptr;
    for (const auto& line : request.headers)
        if (home
            || ! line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Authorization"))
            headers = curl_slist_append (headers, line.toRawUTF8());
    // A POST body goes at once, without waiting for the server to invite it.
    if (request.post)
        headers = curl_slist_append (headers, "Expect:");
    return { headers, &curl_slist_free_all };
}
} // namespace

namespace
{
/** What stays the same for every hop of the exchange: its limits, where the bytes go, a POST's body
    (which body holds, and must outlive the exchange). */
void setUpExchange (CURL* handle, const TransferRequest& request, Exchange& exchange, const std::string& body)
{
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, by this file's rules and not the library's.
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) request.connectTimeoutMs);
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, (long) request.stallBytesPerSecond);
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, (long) request.stallSeconds);
    curl_easy_setopt (handle, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &Exchange::onData);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, &Exchange::onHeaderLine);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, &Exchange::onTick);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    // The bytes handed on are decoded ones, so every limit above counts what the answer expands to.
    if (request.acceptCompressed)
        curl_easy_setopt (handle, CURLOPT_ACCEPT_ENCODING, "");

    if (request.post)
    {
        curl_easy_setopt (handle, CURLOPT_POST, 1L);
        curl_easy_setopt (handle, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size());
    }
}

/** Runs the exchange hop by hop, each redirect by this file's rules, within the whole time allowed.
    Returns the last hop's code. */
CURLcode followHops (CURL* handle, const TransferRequest& request, Exchange& exchange)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + request.totalTimeoutMs;
    CURLcode code = CURLE_OK;
    bool secureSoFar = false;
    for (int hop = 0;; ++hop)
    {
        // Once secure, always secure: a redirect may not fall back to plain http.
        secureSoFar = secureSoFar || isHttps (exchange.hopUrl);
        if (secureSoFar && ! isHttps (exchange.hopUrl))
        {
            exchange.force (TransferEnd::noAnswer);
            return code;
        }

        long timeLeft = 0;
        if (request.totalTimeoutMs > 0)
        {
            timeLeft = (long) (deadline - juce::Time::getMillisecondCounterHiRes());
            if (timeLeft <= 0)
            {
                exchange.force (hop == 0 ? TransferEnd::noAnswer : TransferEnd::interrupted);
                return code;
            }
        }

        const auto url = exchange.hopUrl.toStdString();
        const auto headers = headersFor (request, exchange.hopUrl);
        curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, timeLeft);

        exchange.nextUrl.clear();
        code = curl_easy_perform (handle);
        if (exchange.thrown)
            std::rethrow_exception (exchange.thrown);

        if (exchange.forced || exchange.nextUrl.isEmpty())
            return code;

        if (hop == maxRedirects)
        {
            exchange.force (TransferEnd::noAnswer);
            return code;
        }
        exchange.hopUrl = exchange.nextUrl;
    }
}
} // namespace

TransferResult transfer (const TransferRequest& request, const TransferReceiver& receiver)
{
    TransferResult result;

    if (! ensureCurlInitialised())
        return result;

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr)
        return result;

    Exchange exchange { request, receiver };
    exchange.curl = curl.get();
    exchange.hopUrl = request.url;

    const auto body = request.postBody.toStdString();
    auto* handle = curl.get();
    setUpExchange (handle, request, exchange, body);
    const auto code = followHops (handle, request, exchange);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    result.status = (int) status;
    result.headers = exchange.keptHeaders;

    if (exchange.forced)
        result.end = exchange.forcedEnd;
    else if (code == CURLE_OK)
        result.end = exchange.headGiven || exchange.giveHead() ? TransferEnd::complete : TransferEnd::refused;
    else if (code == CURLE_BAD_CONTENT_ENCODING)
        result.end = TransferEnd::undecodable;
    else if (meansNoAnswer (code) || status == 0)
        result.end = TransferEnd::noAnswer;
    else
        result.end = TransferEnd::interrupted;

    return result;
}
} // namespace mirapp
