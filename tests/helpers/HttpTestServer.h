#pragma once

#include <atomic>
#include <juce_core/juce_core.h>
#include <mutex>
#include <thread>

namespace mirtest
{
/** A small HTTP/1.1 server on 127.0.0.1 and a free port, built on JUCE's sockets alone so that the
    same tests run against it on every system. It records every raw request (head and body) and
    answers each with the handler registered for its path, or for "*". It serves one connection at a
    time and closes each after its answer, so a handler can also misbehave on purpose. */
class HttpTestServer
{
public:
    struct Request
    {
        juce::String path;
        std::string raw;

        /** A header's value, or empty when the request has none of that name. */
        juce::String header (const juce::String& name) const;
        bool hasHeader (const juce::String& name) const;
        /** The bytes after the head. */
        juce::String body() const;
    };

    /** The client's connection, for a handler to answer on. */
    class Answer
    {
    public:
        explicit Answer (juce::StreamingSocket& client);

        /** A whole response with its Content-Length; no Content-Type when contentType is empty. */
        void send (int status, const std::string& contentType, const std::string& body);

        /** Only the head of such a response, announcing length bytes; false once the client has gone. */
        bool sendHead (int status, const std::string& contentType, size_t length);

        /** A 200 response in chunked transfer encoding, so no length is announced. */
        void sendChunked (const std::string& contentType, const std::string& body, size_t chunkSize);

        /** Bytes exactly as given; false once the client has gone. */
        bool write (const std::string& bytes);

        /** Sends nothing until the client hangs up or maxMs have passed; true when it hung up. */
        bool waitForHangUp (int maxMs);

    private:
        juce::StreamingSocket& client;
    };

    using Handler = std::function<void (const Request&, Answer&)>;

    HttpTestServer();

    /** A server that answers every request with exactly these bytes; already started. */
    explicit HttpTestServer (std::string rawResponse);

    ~HttpTestServer();

    /** Registers the handler for a path, for every path that starts with a prefix ending in "*", or
        for every other path ("*"). May be called at any time. */
    void on (const juce::String& path, Handler handler);

    void start();
    juce::String url (const juce::String& path = {}) const;
    std::vector<std::string> requests() const;

    int port = 0;

private:
    void serve();
    void answer (juce::StreamingSocket& client);

    std::map<juce::String, Handler> handlers;
    juce::StreamingSocket listener;
    std::atomic<bool> stopping { false };
    std::thread thread;
    mutable std::mutex lock;
    std::vector<std::string> received;
};

/** A loopback port where nothing listens (one that was free a moment ago). */
int unusedLoopbackPort();
} // namespace mirtest
