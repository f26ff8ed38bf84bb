#pragma once

#include "data/DataFolder.h"
#include "model/JobQueue.h"
#include "model/ProductState.h"

namespace mirapp
{
/** The products' pictures: each is kept in the cache once fetched, fetched on a queue of its own (a
    slow picture server holds up neither the store's requests nor an install), and each address is
    tried at most once a run. The model is made of it; it can be used alone.

    Used on the message thread; a picture that arrives after it is gone tells nobody. */
class ProductPictures
{
public:
    /** data holds the kept pictures. */
    explicit ProductPictures (DataFolder folder)
        : data (std::move (folder))
    {
    }

    /** Gives each product without a picture the one kept in the cache, and queues a fetch of each
        address neither kept nor tried yet. */
    void fill (juce::Array<ProductState>& products);

    /** Removes the kept pictures none of the products names, and the oldest past the cache's cap,
        after the fetches already queued. */
    void prune (const juce::Array<ProductState>& products);

    /** Told when a fetched picture is kept: its address and its file. */
    std::function<void (const juce::String& url, const juce::File& file)> onArrived;

    /** Drops the queued fetches and asks the running one to stop, waiting up to timeoutMs. */
    void stop (int timeoutMs) { jobs.removeAll (timeoutMs); }

    int jobsQueued() const { return jobs.size(); }

private:
    DataFolder data;
    JobQueue jobs;
    juce::StringArray asked; // addresses fetched (or tried) in this run

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProductPictures)
    JUCE_DECLARE_NON_COPYABLE (ProductPictures)
};
} // namespace mirapp
