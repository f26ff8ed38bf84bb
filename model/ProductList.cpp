/*
 * Sorts the products into positions, then narrows those to the ones shown; order ends by
 * filtering, so a new view or query needs only filter.
 */
#include "model/ProductList.h"

namespace mirapp
{
void ProductList::order (const juce::Array<ProductState>& products, ProductSort sort)
{
    ordered = sortedOrder (products, sort);
    filter (products);
}

void ProductList::filter (const juce::Array<ProductState>& products)
{
    shownPositions.clearQuick();
    // The positions date from the last order call, so the bounds check skips those past the end of
    // a list that has since shrunk.
    for (const auto index : ordered)
        if (juce::isPositiveAndBelow (index, products.size())
            && productShown (products.getReference (index), shownView, words))
            shownPositions.add (index);
}
} // namespace mirapp
