#pragma once

#include "data/InstallRecord.h"
#include "model/Operation.h"
#include "store/Product.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** One catalogue product as the app knows it: its catalogue entry and its local state. */
struct ProductState
{
    Product product;               // the product as the catalogue offers it, never changed
    juce::String searchText;       // its name and description folded for search, made once (searchTextOf)
    juce::String installedVersion; // the install record's version; empty: not installed
    InstallScope installedScope = InstallScope::allUsers; // whom the record says it was installed for
    juce::String installedPackage; // the package the record says it was installed as, if any
    juce::File picture;            // its picture in the cache, once there; none: the placeholder
    // What is left for the user to finish its last operation ("Restart the computer..."), or what
    // changed outside the app since ("Removed outside the app."); said on its card until the next.
    juce::String toFinish;
    int missingFiles = 0; // of the files the app placed itself, how many are gone or changed in size
    juce::StringArray placedBundles; // where the bundles the app placed itself lie, full paths
    Operation operation;             // the one under way, or the last one since the app started
};

/** Position of the product with this id, or -1 (a catalogue holds one product of an id). */
inline int indexOfProduct (const juce::Array<ProductState>& products, const juce::String& id)
{
    for (int i = 0; i < products.size(); ++i)
        if (products.getReference (i).product.id == id)
            return i;
    return -1;
}
} // namespace mirapp
