/*
 * Answers catalogue requests from a text and status that a test can swap at any time, and can keep
 * those requests waiting until release().
 */
#include "StoreFixture.h"

namespace mirtest
{
StoreFixture::StoreFixture()
{
    server.http.Get ("/api/catalog",
        [this] (const httplib::Request&, httplib::Response& res)
        {
            std::unique_lock<std::mutex> guard (lock);
            // Counting comes after this wait, so a held request does not show in
            // catalogueRequests() yet.
            released.wait (guard, [this] { return ! holding; });
            ++requests;
            res.status = catalogueStatus;
            res.set_content (catalogue, "application/json");
        });
}

StoreFixture::~StoreFixture()
{
    // Lets waiting handlers go before the members they use are destroyed.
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
} // namespace mirtest
