#pragma once

#include "store/StoreClient.h"

#include <memory>

namespace mirapp
{
/** The store as the model speaks to it: its catalogue and its account service. Each call blocks
    until its answer is whole, so the model makes them on its store queue, one after another; what
    they answer is a sentence, never an exception. Tests give the model a store of their own, so
    that what they test needs no HTTP server. */
class Store
{
public:
    virtual ~Store() = default;

    /** As fetchCatalogue: the store's catalogue, refused when older than shownIssued, unchanged when
        shown still names it. */
    virtual CatalogueReply catalogue (juce::int64 shownIssued, const CatalogueValidator& shown) = 0;
    /** The account the store names for these credentials; create registers it first. */
    virtual SignInReply signIn (const juce::String& email, const juce::String& password, bool create) = 0;
    /** Asks the store to forget the token; its answer does not matter. */
    virtual void signOut (const juce::String& token) = 0;
};

/** The store at the data folder's storeBaseAddress, over HTTP(S), with every rule of StoreClient and
    the keys the data folder trusts. */
std::shared_ptr<Store> storeOverHttp (const DataFolder& data);
} // namespace mirapp
