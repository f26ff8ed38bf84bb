#pragma once

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <map>
#include <string>

/** The development store's HTTP/1.1 server: one request a connection, each connection on a thread
    of its own, so a slow or half-open client holds up nobody else. What a hostile client can make
    it hold is bounded: the request head (its line and header lines together) by headBytes and
    headLines, the body by bodyBytes, and the whole request by a deadline from the moment the
    connection is taken. A thread or descriptor it cannot get refuses that connection; it never ends
    the server. */
class HttpServer
{
public:
    struct Limits
    {
        size_t headBytes = 16 * 1024;
        size_t headLines = 100;
        size_t bodyBytes = 64 * 1024;
        int requestSeconds = 10; // to receive the whole request
        int sendSeconds = 30;    // for each piece of the answer to leave
        size_t connections = 2048;
    };

    struct Request
    {
        std::string method, path;                   // the path as sent, without its query
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;

        std::string header (const std::string& lowerCaseName) const;
    };

    /** The answer: a status, header lines and a body, or a body told piece by piece (for a file). */
    struct Response
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string contentType = "application/json";
        /** When set, the body is this many bytes asked for in pieces: piece (offset, into, size)
            gives how many it put there, 0 or less to stop. */
        juce::int64 providedLength = -1;
        std::function<ssize_t (juce::int64 offset, char* into, size_t size)> piece;
    };

    using Handler = std::function<void (const Request&, Response&)>;

    explicit HttpServer (Limits limits);
    ~HttpServer();

    /** The handler for requests of this method whose path is path, or starts with it where it ends
        in "*". */
    void on (const std::string& method, const std::string& path, Handler handler);

    /** Listens on host at port (0: any free one); the port, or -1. */
    int bind (const std::string& host, int port);
    /** Takes connections until the process ends. */
    void run();

    /** Connections refused for want of a thread or a descriptor, since the start. */
    int refusedConnections() const { return refused.load(); }

    /** Serves one connection to its end and closes it; on the connection's own thread. */
    void serveConnection (int connection);

private:
    void serve (int connection);
    const Handler* handlerFor (const Request& request) const;

    const Limits limits;
    std::vector<std::tuple<std::string, std::string, Handler>> handlers;
    int listening = -1;
    int reserve = -1; // a descriptor kept spare, so that one can always be let go to refuse a client
    std::atomic<size_t> serving { 0 };
    std::atomic<int> refused { 0 };
};
