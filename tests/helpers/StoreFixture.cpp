/*
 * Answers a test's store requests from fields the test can change while the server runs. The
 * handlers and the setters share one mutex; each handler copies its answer under it and sends
 * after letting go, so a slow client never blocks a setter.
 */
#include "StoreFixture.h"

namespace mirtest
{
StoreFixture::StoreFixture()
{
    server.on ("/api/catalog",
        [this] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
        {
            std::string body;
            int status = 200;
            {
                std::unique_lock<std::mutex> guard (lock);
                // The wait gives up the mutex, so release() and the setters still work meanwhile.
                // A held request is counted, and picks its body and status, only once let go, so
                // it answers with the catalogue of that moment.
                released.wait (guard, [this] { return ! holding; });
                ++requests;
                body = catalogue;
                status = catalogueStatus;
            }
            answer.send (status, "application/json", body);
        });
    server.on ("/files/*",
        [this] (const HttpTestServer::Request& request, HttpTestServer::Answer& answer)
        {
            // Keys in files are unescaped: "/files/a%20b" is looked up as "/files/a b".
            const auto path = juce::URL::removeEscapeChars (request.path).toStdString();
            std::string body;
            bool found = false;
            {
                const std::lock_guard<std::mutex> guard (lock);
                // Noted before the lookup, so paths answered with 404 are listed too.
                filesAskedFor.push_back (path);
                if (const auto it = files.find (path); it != files.end())
                {
                    body = it->second;
                    found = true;
                }
            }
            if (found)
                answer.send (200, "application/octet-stream", body);
            else
                answer.send (404, "text/plain", "no such file");
        });
}

StoreFixture::~StoreFixture()
{
    // A handler still held would otherwise wait forever.
    release();
}

void StoreFixture::start()
{
    server.start();
    pointStoreAt (server.url());
}

void StoreFixture::setCatalogue (const std::string& json, int status)
{
    const std::lock_guard<std::mutex> guard (lock);
    catalogue = json;
    catalogueStatus = status;
}

void StoreFixture::holdCatalogueRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    holding = true;
}

void StoreFixture::release()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        holding = false;
    }
    released.notify_all();
}

void StoreFixture::serveFile (const std::string& path, const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    files[path] = bytes;
}

std::vector<std::string> StoreFixture::fileRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    return filesAskedFor;
}
} // namespace mirtest
