/*
 * Works out the display order of the products and translates a sort to and from the word it is
 * stored as. sortedOrder rearranges positions and leaves the products where they are, comparing
 * keys prepared beforehand. The two word functions must stay each other's inverse, or a stored
 * choice would come back as another sort.
 */
#include "model/ProductSort.h"

#include "model/ProductFilter.h"

#include <algorithm>

namespace mirapp
{
juce::String sortWord (ProductSort sort)
{
    switch (sort)
    {
        case ProductSort::name:
            return "name";
        case ProductSort::updatesFirst:
            return "updates";
        case ProductSort::recentlyUpdated:
            break;
    }
    return "released";
}

ProductSort sortFromWord (const juce::String& word)
{
    if (word == "name")
        return ProductSort::name;
    if (word == "updates")
        return ProductSort::updatesFirst;
    return ProductSort::recentlyUpdated;
}

juce::Array<int> sortedOrder (const juce::Array<ProductState>& products, ProductSort sort)
{
    // Starts in catalogue order, which is what the stable sort falls back on for ties.
    std::vector<int> order ((size_t) products.size());
    for (int i = 0; i < products.size(); ++i)
        order[(size_t) i] = i;

    // Each key is worked out once, not at every comparison.
    std::vector<juce::String> keys ((size_t) products.size());
    // Only the array the chosen sort compares is filled; the other keeps its empty or false
    // defaults.
    std::vector<bool> updates ((size_t) products.size());
    for (int i = 0; i < products.size(); ++i)
    {
        const auto& product = products.getReference (i);
        if (sort == ProductSort::name)
            keys[(size_t) i] = foldForSearch (product.product.name); // É with the Es
        else if (sort == ProductSort::recentlyUpdated)
            keys[(size_t) i] = product.product.released;
        else
            updates[(size_t) i] = hasUpdate (product);
    }

    // The comparison must be a strict ordering: for two equal products it answers false both ways,
    // and stable_sort then leaves them in their earlier order.
    std::stable_sort (order.begin(), order.end(),
        [&] (int a, int b)
        {
            const auto& ka = keys[(size_t) a];
            const auto& kb = keys[(size_t) b];
            switch (sort)
            {
                case ProductSort::name:
                    // Natural comparison reads digits as numbers, so "Verb 2" comes before "Verb
                    // 10".
                    return ka.compareNatural (kb, false) < 0;
                case ProductSort::recentlyUpdated:
                    // Dated products first, newest first; undated ones after them.
                    if (ka.isEmpty() || kb.isEmpty())
                        return ka.isNotEmpty() && kb.isEmpty();
                    // Days written year first sort correctly as text: "2026-11-20" is greater than
                    // "2026-03-05" and so comes first.
                    return ka > kb;
                case ProductSort::updatesFirst:
                    // True only when a has an update and b has none; any other pair is a tie.
                    return updates[(size_t) a] && ! updates[(size_t) b];
            }
            return false;
        });

    juce::Array<int> result;
    result.addArray (order.data(), (int) order.size());
    return result;
}
} // namespace mirapp
