#pragma once

#include "LoopbackServer.h"
#include "TestFolders.h"

#include <atomic>
#include <condition_variable>

namespace mirtest
{
/** A temporary data folder whose "server.txt" points at a loopback store. The store serves
    `catalogue` at "/api/catalog" (replaceable at any time) and whatever else a test registers on
    `server.http` before start(). */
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

    juce::File data() const { return folder.folder(); }

    ScopedDataFolder folder;
    LoopbackServer server;

private:
    std::mutex lock;
    std::condition_variable released;
    bool holding = false;
    std::string catalogue = "{}";
    int catalogueStatus = 200;
    std::atomic<int> requests { 0 };
};
} // namespace mirtest
