#pragma once

#include "HttpTestServer.h"
#include "TestFolders.h"

#include <atomic>
#include <condition_variable>

namespace mirtest
{
/** A temporary data folder whose "server.txt" points at a loopback store. The store serves
    `catalogue` at "/api/catalog" (replaceable at any time), the files given to serveFile under
    "/files/", and whatever else a test registers on `server`. */
class StoreFixture
{
public:
    StoreFixture();
    ~StoreFixture();

    /** Starts the store and points the data folder at it. */
    void start();

    void setCatalogue (const std::string& json, int status = 200);

    /** Holds catalogue requests until release() is called. */
    void holdCatalogueRequests();
    void release();

    int catalogueRequests() const { return requests.load(); }

    /** Serves the bytes at path, which starts with "/files/"; other such paths answer 404. */
    void serveFile (const std::string& path, const std::string& bytes);

    /** The paths asked for under "/files/", in order. */
    std::vector<std::string> fileRequests();

    juce::File data() const { return folder.folder(); }

    ScopedDataFolder folder;
    HttpTestServer server;

private:
    std::mutex lock;
    std::condition_variable released;
    bool holding = false;
    std::string catalogue = "{}";
    int catalogueStatus = 200;
    std::atomic<int> requests { 0 };
    std::map<std::string, std::string> files;
    std::vector<std::string> filesAskedFor;
};
} // namespace mirtest
