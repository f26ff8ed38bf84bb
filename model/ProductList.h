#pragma once

#include "model/ProductFilter.h"
#include "model/ProductSort.h"
#include "model/ProductState.h"

namespace mirapp
{
/** Which of the model's products the grid shows, and in what order: the sort, then the view and
    the search. It holds positions in the model's list, never products. */
class ProductList
{
public:
    /** Orders the products by the sort and shows those the view and the search let through; for
        a new catalogue, new install records, a finished operation or a new sort. */
    void order (const juce::Array<ProductState>& products, ProductSort sort);
    /** Shows, in the order already made, those the view and the search let through now. */
    void filter (const juce::Array<ProductState>& products);

    void setView (ProductView newView) { shownView = newView; }
    ProductView view() const { return shownView; }
    /** The search, split into folded words once, so a filter pass does no folding. */
    void setQuery (const juce::String& query) { words = searchWords (query); }

    /** The positions of the products shown, in the order they show. */
    const juce::Array<int>& shown() const { return shownPositions; }

private:
    ProductView shownView = ProductView::all;
    juce::StringArray words;
    juce::Array<int> ordered, shownPositions;
};
} // namespace mirapp
