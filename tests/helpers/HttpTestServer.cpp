#include "HttpTestServer.h"

#include <algorithm>

#if JUCE_WINDOWS
#include <winsock2.h>
#else
#include <csignal>
#endif

namespace mirtest
{
namespace
{
const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string statusLine (int status)
{
    return "HTTP/1.1 " + std::to_string (status) + " " + reasonPhrase (status) + "\r\n";
}
} // namespace

HttpTestServer::Answer::Answer (juce::StreamingSocket& clientToAnswer)
    : client (clientToAnswer)
{
}

void HttpTestServer::Answer::send (int status, const std::string& contentType, const std::string& body)
{
    if (sendHead (status, contentType, body.size()))
        write (body);
}

// The length is what the client is told, not what is sent: a handler may announce more than it
// writes to imitate a cut connection. An empty content type leaves that header out.
bool HttpTestServer::Answer::sendHead (int status, const std::string& contentType, size_t length)
{
    auto head = statusLine (status);
    if (! contentType.empty())
        head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string (length) + "\r\nConnection: close\r\n\r\n";
    return write (head);
}

// A body of 10 bytes with a chunk size of 4 goes out as 4, 4 and 2, then the closing chunk of size
// 0. The chunk size must be above 0, or the offset would never move.
void HttpTestServer::Answer::sendChunked (const std::string& contentType, const std::string& body,
    size_t chunkSize)
{
    if (! write (statusLine (200) + "Content-Type: " + contentType
                 + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
        return;

    for (size_t offset = 0; offset < body.size(); offset += chunkSize)
    {
        const auto chunk = body.substr (offset, chunkSize);
        if (! write (juce::String::toHexString ((juce::int64) chunk.size()).toStdString() + "\r\n" + chunk
                     + "\r\n"))
            return;
    }
    write ("0\r\n\r\n");
}

bool HttpTestServer::Answer::write (const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // A client that takes nothing for 5 s has gone, whatever the socket's own send says (under
        // Wine a send into a hung-up connection was seen to wait for ever).
        if (client.waitUntilReady (false, 5000) != 1)
            return false;
        const auto n =
            client.write (bytes.data() + done, (int) (std::min<size_t> (bytes.size() - done, 65536)));
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

// Looks every 50 ms at most, and returns false if the client is still there after maxMs. Bytes
// that do arrive are read and dropped, so they are not taken for a hang-up.
bool HttpTestServer::Answer::waitForHangUp (int maxMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;
    while (juce::Time::getMillisecondCounter() < until)
    {
        // A socket that turns readable while the client sends nothing more has been closed.
        if (client.waitUntilReady (true, 50) != 0)
        {
            char c;
            if (client.read (&c, 1, false) <= 0)
                return true;
        }
    }
    return false;
}

HttpTestServer::HttpTestServer()
{
#if ! JUCE_WINDOWS
    // Writing to a client that has hung up must fail the write, not end the test process.
    std::signal (SIGPIPE, SIG_IGN);
#endif
    // Port 0 lets the system choose a free one, so servers in the same or in parallel test runs do
    // not collide.
    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
}

HttpTestServer::HttpTestServer (std::string rawResponse)
    : HttpTestServer()
{
    // Registered before start, so that even the first client gets the raw bytes and not a 404.
    on ("*", [raw = std::move (rawResponse)] (const Request&, Answer& answer) { answer.write (raw); });
    start();
}

HttpTestServer::~HttpTestServer()
{
    // The thread is joined before the listener closes, since serve still uses it. Between clients
    // it sees the flag within about 50 ms; a running handler has to end first.
    stopping = true;
    if (thread.joinable())
        thread.join();
    listener.close();
}

// The line break in front and the colon behind make the name match a whole header: "Length" does
// not find "Content-Length:". The body is cut off first, so text in it cannot match.
bool HttpTestServer::Request::hasHeader (const juce::String& name) const
{
    return juce::String (raw)
        .upToFirstOccurrenceOf ("\r\n\r\n", false, false)
        .containsIgnoreCase ("\r\n" + name + ":");
}

juce::String HttpTestServer::Request::header (const juce::String& name) const
{
    const auto head = juce::String (raw).upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto at = head.indexOfIgnoreCase ("\r\n" + name + ":");
    if (at < 0)
        return {};
    // Skips the line break (2), the name and the colon (1), then takes the rest of that line. A
    // header that is there but blank also gives an empty string; hasHeader tells the two apart.
    return head.substring (at + 2 + name.length() + 1).upToFirstOccurrenceOf ("\r\n", false, false).trim();
}

juce::String HttpTestServer::Request::body() const
{
    return juce::String (raw).fromFirstOccurrenceOf ("\r\n\r\n", false, false);
}

void HttpTestServer::on (const juce::String& path, Handler handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    handlers[path] = std::move (handler);
}

// To be called once: assigning to a std::thread that is still joinable ends the program.
void HttpTestServer::start()
{
    thread = std::thread ([this] { serve(); });
}

juce::String HttpTestServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

// Returns a copy, so the test can go through it while further requests come in.
std::vector<std::string> HttpTestServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

namespace
{
/** Under Wine a send to a client that had hung up was seen to wait for ever, holding the server
    and the test with it; there a send the client does not take within 5 s fails instead. */
void limitSendTime ([[maybe_unused]] juce::StreamingSocket& client)
{
#if JUCE_WINDOWS
    // Winsock takes this timeout as a DWORD in milliseconds.
    const DWORD ms = 5000;
    ::setsockopt ((SOCKET) client.getRawSocketHandle(), SOL_SOCKET, SO_SNDTIMEO, (const char*) &ms,
        sizeof (ms));
#endif
}
} // namespace

void HttpTestServer::serve()
{
    // The listener is only asked for a connection once one waits, so stopping never relies on a
    // close from another thread ending an accept that already waits (not sure under Wine, where
    // the Windows test program once hung as a server went away).
    while (! stopping)
    {
        if (listener.waitUntilReady (true, 50) <= 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            return;

        limitSendTime (*client);
        answer (*client);
        // The answers promise "Connection: close", and a body sent without its full length or
        // closing chunk is only seen to be cut once this happens.
        client->close();
    }
}

void HttpTestServer::answer (juce::StreamingSocket& client)
{
    Request request;
    char c;
    // A byte within 10 s, or none while the server stops: a client that sends nothing more never
    // holds the server, nor the test that ends it.
    const auto readByte = [&]
    {
        for (int waited = 0; waited < 10000 && ! stopping; waited += 50)
            if (const auto ready = client.waitUntilReady (true, 50); ready != 0)
                return ready > 0 && client.read (&c, 1, false) == 1;
        return false;
    };
    while (request.raw.find ("\r\n\r\n") == std::string::npos && readByte())
        request.raw += c;

    // Read the body the head announces.
    const auto head = juce::String (request.raw);
    const auto at = head.toLowerCase().indexOf ("\r\ncontent-length:");
    if (at >= 0)
    {
        auto length = head.substring (at + 17).getIntValue();
        while (length-- > 0 && readByte())
            request.raw += c;
    }

    const auto requestLine =
        juce::StringArray::fromTokens (head.upToFirstOccurrenceOf ("\r\n", false, false), " ", "");
    request.path = requestLine[1].upToFirstOccurrenceOf ("?", false, false);

    {
        const std::lock_guard<std::mutex> guard (lock);
        received.push_back (request.raw);
    }

    // The longest matching prefix wins over "*"; an exact path over both.
    Handler handler;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (const auto exact = handlers.find (request.path); exact != handlers.end())
            handler = exact->second;
        else
        {
            int longest = -1;
            for (const auto& [pattern, candidate] : handlers)
                if (pattern.endsWithChar ('*') && request.path.startsWith (pattern.dropLastCharacters (1))
                    && pattern.length() > longest)
                {
                    longest = pattern.length();
                    handler = candidate;
                }
        }
    }

    Answer reply (client);
    if (handler)
        handler (request, reply);
    else
        reply.send (404, "text/plain", "no such path");
}

// Binds a port the system chooses and lets it go again, so that a connection to it finds nobody
// listening. Nothing reserves the number afterwards.
int unusedLoopbackPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}
} // namespace mirtest
