#pragma once

#include <httplib.h>
#include <juce_core/juce_core.h>
#include <mutex>
#include <thread>

namespace mirtest
{
/** A real HTTP server on 127.0.0.1 and a free port, running on its own thread. Register handlers on
    `http` before calling start(). */
class LoopbackServer
{
public:
    LoopbackServer() = default;
    ~LoopbackServer();

    void start();
    juce::String url (const juce::String& path = {}) const;

    httplib::Server http;
    int port = 0;

private:
    std::thread thread;
};

/** A bare HTTP/1.1 server that records each raw request (head and body) and answers it with scripted
    raw bytes, so tests can see exactly what was sent and send what no well-behaved server would. */
class RawHttpServer
{
public:
    /** Answers every request with exactly these bytes, then hangs up. */
    explicit RawHttpServer (std::string response);
    ~RawHttpServer();

    juce::String url (const juce::String& path = {}) const;
    std::vector<std::string> requests() const;

    int port = 0;

private:
    void serve();

    std::string response;
    juce::StreamingSocket listener;
    std::thread thread;
    mutable std::mutex lock;
    std::vector<std::string> received;
};

/** Makes the data folder's "server.txt" name a loopback port where nothing listens. */
void pointStoreNowhere();

/** Points the data folder at a fresh temporary folder for as long as it lives; its "server.txt"
    names a loopback port where nothing listens until a test points it elsewhere. */
class ScopedDataFolder
{
public:
    ScopedDataFolder();
    ~ScopedDataFolder();

    /** The data folder itself ("Mirelund Audio" inside the temporary configuration folder). */
    juce::File folder() const;
    juce::File configHome;

private:
    juce::String previous;
};
} // namespace mirtest
