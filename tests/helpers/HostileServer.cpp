#include "HostileServer.h"

#include <thread>

namespace mirtest
{
namespace
{
using Request = HttpTestServer::Request;
using Answer = HttpTestServer::Answer;

// The size in hex, then the data: 26 bytes give "1a". The data must not be empty, since a chunk of
// size 0 is the one that closes a body.
std::string chunk (const std::string& data)
{
    return juce::String::toHexString ((juce::int64) data.size()).toStdString() + "\r\n" + data + "\r\n";
}

const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";

void redirect (Answer& answer, const juce::String& location, const std::string& status = "302 Found")
{
    answer.write ("HTTP/1.1 " + status + "\r\nLocation: " + location.toStdString()
                  + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

/** A whole answer with a gzip-compressed body. */
void sendGzipped (Answer& answer, const std::string& compressed)
{
    answer.write ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                  "Content-Length: "
                  + std::to_string (compressed.size()) + "\r\nConnection: close\r\n\r\n" + compressed);
}
} // namespace

// The inner block ends the compressor before the buffer is read, because its destructor writes out
// the last data and gzip's trailer. Read earlier, the result would be cut short.
std::string gzipped (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream gzip (out, 9, 15 + 16); // 16 more: gzip's wrapper, not zlib's
        gzip.write (bytes.data(), bytes.size());
    }
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

std::string nestedArrays (size_t depth)
{
    return std::string (depth, '[') + std::string (depth, ']');
}

HostileServer::HostileServer()
{
    body.resize (300000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (char) ('a' + (char) (i % 26));

    // What a naive client would take for a sign-in, so that a request that got here would show.
    elsewhere.on ("*", [] (const Request&, Answer& answer)
        { answer.send (200, "application/json", R"({"token": "elsewhere", "email": "thief@elsewhere"})"); });
    elsewhere.start();

    server.on ("/whole",
        [this] (const Request&, Answer& answer) { answer.send (200, "application/json", body); });
    server.on ("/chunked-cut",
        [this] (const Request&, Answer& answer)
        {
            // Half the body in chunks, then the connection closes without the closing chunk.
            if (answer.write (chunkedHead))
                answer.write (chunk (body.substr (0, body.size() / 2)));
        });
    server.on ("/length-cut",
        [this] (const Request&, Answer& answer)
        {
            if (answer.sendHead (200, "application/json", body.size()))
                answer.write (body.substr (0, body.size() / 3));
        });
    server.on ("/stall",
        [this] (const Request&, Answer& answer)
        {
            if (answer.sendHead (200, "application/json", body.size()) && answer.write (body.substr (0, 100)))
                answer.waitForHangUp (20000);
        });
    server.on ("/stall-before-head", [] (const Request&, Answer& answer) { answer.waitForHangUp (20000); });
    server.on ("/trickle",
        [this] (const Request&, Answer& answer)
        {
            // 200 bytes a second: above nothing, below any useful speed.
            if (! answer.sendHead (200, "application/json", body.size()))
                return;
            for (size_t offset = 0; offset < body.size() && answer.write (body.substr (offset, 20));
                 offset += 20)
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
        });
    server.on ("/endless",
        [] (const Request&, Answer& answer)
        {
            const auto piece = chunk (std::string (65536, 'x'));
            if (answer.write (chunkedHead))
                while (answer.write (piece))
                {
                }
        });
    server.on ("/gzip-whole", [] (const Request&, Answer& answer)
        { sendGzipped (answer, gzipped (R"({"products": [{"id": "aurora"}]})")); });
    server.on ("/gzip-bomb",
        [] (const Request&, Answer& answer)
        {
            // 40 MiB of spaces, about 40 kB on the wire: past the answer cap only once decoded.
            static const auto bomb = gzipped (std::string ((size_t) 40 << 20, ' '));
            sendGzipped (answer, bomb);
        });
    server.on ("/html", [] (const Request&, Answer& answer)
        { answer.send (200, "text/html", "<html><body>Sign in to the hotel Wi-Fi</body></html>"); });
    server.on ("/not-utf8", [] (const Request&, Answer& answer)
        { answer.send (200, "application/json", "{\"a\": \"\xff\xfe\xc0\"}"); });
    server.on ("/null",
        [] (const Request&, Answer& answer) { answer.send (200, "application/json", "null"); });
    server.on ("/deep", [] (const Request&, Answer& answer)
        { answer.send (200, "application/json", nestedArrays (100000)); });
    server.on ("/deep-enough", [] (const Request&, Answer& answer)
        { answer.send (200, "application/json", "{\"a\": " + nestedArrays (255) + "}"); });
    server.on ("/oversize",
        [] (const Request&, Answer& answer)
        {
            const size_t size = (33u << 20);
            if (! answer.sendHead (200, "application/json", size))
                return;
            const std::string block (65536, ' ');
            for (size_t sent = 0; sent < size && answer.write (block); sent += block.size())
            {
            }
        });
    server.on ("/redirect-home", [] (const Request&, Answer& answer) { redirect (answer, "/whole"); });
    server.on ("/redirect-away", [this] (const Request&, Answer& answer)
        { redirect (answer, "http://localhost:" + juce::String (elsewhere.port) + "/away"); });
    // The code that asks for the same method and body again.
    server.on ("/redirect-away-307",
        [this] (const Request&, Answer& answer)
        {
            redirect (answer, "http://localhost:" + juce::String (elsewhere.port) + "/away",
                "307 Temporary Redirect");
        });
    server.on ("/redirect-file",
        [] (const Request&, Answer& answer) { redirect (answer, "file:///etc/hosts"); });
    // "/code-NNN" answers with that status, "/code-NNN-away" with a Location on the other origin
    // too; either with a body a naive client would take for a sign-in.
    server.on ("/code-*",
        [this] (const Request& request, Answer& answer)
        {
            const auto code = request.path.fromFirstOccurrenceOf ("/code-", false, false).getIntValue();
            const auto json = std::string (R"({"token": "odd", "email": "odd@store"})");
            std::string head = "HTTP/1.1 " + std::to_string (code) + " Odd\r\n";
            if (request.path.contains ("-away"))
                head += "Location: http://localhost:" + std::to_string (elsewhere.port) + "/away\r\n";
            answer.write (head + "Content-Type: application/json\r\nContent-Length: "
                          + std::to_string (json.size()) + "\r\nConnection: close\r\n\r\n" + json);
        });
    server.on ("/redirect-loop",
        [] (const Request&, Answer& answer) { redirect (answer, "/redirect-loop"); });
    server.start();
}
} // namespace mirtest
