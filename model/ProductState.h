#pragma once

#include "data/InstallRecord.h"
#include "store/Product.h"

#include <atomic>
#include <juce_core/juce_core.h>
#include <memory>

namespace mirapp
{
/** Where an operation on a product stands. */
enum class ProductPhase
{
    idle,
    waiting,     // queued behind another job
    downloading, // its installer is being fetched; it can still be cancelled
    running      // its installer runs; nothing can stop it any more
};

/** One catalogue product as the app knows it: its catalogue entry and its local state. */
struct ProductState
{
    Product product;               // the product as the catalogue offers it, never changed
    juce::String searchText;       // its name and description folded for search, made once (searchTextOf)
    juce::String installedVersion; // the install record's version; empty: not installed
    InstallScope installedScope = InstallScope::allUsers; // whom the record says it was installed for
    juce::String installedPackage; // the package the record says it was installed as, if any
    juce::File picture;            // its picture in the cache, once there; none: the placeholder
    juce::String activity;         // text of a running operation; non-empty makes the card busy
    ProductPhase phase = ProductPhase::idle;
    juce::String operationVerb; // "Installing", "Updating", "Reinstalling" or "Removing" while busy
    // Why its last operation failed, until the next one starts; empty when it did not.
    juce::String failure;
    juce::int64 announcedSize = 0; // the download's length as its answer announced it, once one did
    bool failedRemoval = false;    // the failed operation was a removal, so trying again removes
    bool refused = false;          // it failed at the click, for a reason trying again cannot mend
    // What is left for the user to finish its last operation ("Restart the computer..."), or what
    // changed outside the app since ("Removed outside the app."); said on its card until the next.
    juce::String toFinish;
    int missingFiles = 0; // of the files the app placed itself, how many are gone or changed in size
    juce::StringArray placedBundles; // where the bundles the app placed itself lie, full paths
    InstallScope operationScope = InstallScope::allUsers; // whom its running or last operation was for
    // Set by Cancel on the message thread, read by the product's job on the worker.
    std::shared_ptr<std::atomic<bool>> cancelled;

    /** True while Cancel can still stop the operation. */
    bool cancellable() const { return phase == ProductPhase::waiting || phase == ProductPhase::downloading; }
};

/** Position of the first product with this id, or -1: operations act on the first of an id. */
inline int indexOfProduct (const juce::Array<ProductState>& products, const juce::String& id)
{
    for (int i = 0; i < products.size(); ++i)
        if (products.getReference (i).product.id == id)
            return i;
    return -1;
}
} // namespace mirapp
