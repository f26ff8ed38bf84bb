#pragma once

#include "model/ProductState.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The order the grid shows the products in. */
enum class ProductSort
{
    recentlyUpdated, // newest "released" first; without dates, the catalogue's order
    name,
    updatesFirst // the products with an update first; each part in the catalogue's order
};

/** The word a sort is kept as in the data folder, and back; an unknown word is recentlyUpdated. */
juce::String sortWord (ProductSort sort);
ProductSort sortFromWord (const juce::String& word);

/** The positions of the products in the order the sort asks for. Equal products keep the
    catalogue's order, so the result is the same for the same catalogue. */
juce::Array<int> sortedOrder (const juce::Array<ProductState>& products, ProductSort sort);
} // namespace mirapp
