#include "model/ProductSort.h"

#include "model/ProductFilter.h"
#include "store/Catalogue.h"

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

juce::String releasedDate (const juce::var& entry)
{
    const auto& value = entry["released"];
    if (! value.isString())
        return {};

    const auto text = value.toString();
    if (text.length() < 10 || (text.length() > 10 && text[10] != 'T' && text[10] != ' '))
        return {};

    for (int i = 0; i < 10; ++i)
    {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : ! juce::CharacterFunctions::isDigit (text[i]))
            return {};
    }

    // Only a day the calendar has: "2026-02-30" would otherwise sort as a real date.
    const auto year = text.substring (0, 4).getIntValue(), month = text.substring (5, 7).getIntValue(),
               day = text.substring (8, 10).getIntValue();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int daysIn[] = { 31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > daysIn[month - 1])
        return {};
    return text.substring (0, 10);
}

juce::Array<int> sortedOrder (const juce::Array<ProductState>& products, ProductSort sort)
{
    std::vector<int> order ((size_t) products.size());
    for (int i = 0; i < products.size(); ++i)
        order[(size_t) i] = i;

    // Each key is worked out once, not at every comparison.
    std::vector<juce::String> keys ((size_t) products.size());
    std::vector<bool> updates ((size_t) products.size());
    for (int i = 0; i < products.size(); ++i)
    {
        const auto& product = products.getReference (i);
        if (sort == ProductSort::name)
            keys[(size_t) i] = foldForSearch (product.info[key::name].toString()); // É with the Es
        else if (sort == ProductSort::recentlyUpdated)
            keys[(size_t) i] = releasedDate (product.info);
        else
            updates[(size_t) i] = hasUpdate (product);
    }

    std::stable_sort (order.begin(), order.end(),
        [&] (int a, int b)
        {
            const auto& ka = keys[(size_t) a];
            const auto& kb = keys[(size_t) b];
            switch (sort)
            {
                case ProductSort::name:
                    return ka.compareNatural (kb, false) < 0;
                case ProductSort::recentlyUpdated:
                    // Dated products first, newest first; undated ones after them.
                    if (ka.isEmpty() || kb.isEmpty())
                        return ka.isNotEmpty() && kb.isEmpty();
                    return ka > kb;
                case ProductSort::updatesFirst:
                    return updates[(size_t) a] && ! updates[(size_t) b];
            }
            return false;
        });

    juce::Array<int> result;
    result.addArray (order.data(), (int) order.size());
    return result;
}
} // namespace mirapp
