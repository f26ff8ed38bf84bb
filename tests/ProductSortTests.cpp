/*
 * Checks the order in which products are listed and which release dates are accepted. Small JSON
 * texts become products through productFrom, sortedOrder turns a list of them into indices, and
 * the ids at those indices are joined into one string, so a whole order is compared at once. The
 * date cases hand parsed JSON straight to releasedDate, with no product around it.
 */
#include "model/ProductSort.h"

#include <gtest/gtest.h>

namespace
{
mirapp::ProductState product (const char* json, const juce::String& installed = {})
{
    mirapp::ProductState state;
    // Read as UTF-8 because one name below starts with an accented letter, which a plain char
    // pointer would not carry over correctly.
    state.product = mirapp::productFrom (juce::JSON::parse (juce::String::fromUTF8 (json)));
    state.installedVersion = installed;
    return state;
}

juce::String ids (const juce::Array<mirapp::ProductState>& products, mirapp::ProductSort sort)
{
    juce::StringArray result;
    // The indices point into the list as given, which itself is never reordered.
    for (const auto i : mirapp::sortedOrder (products, sort))
        result.add (products[i].product.id);
    return result.joinIntoString (",");
}
} // namespace

TEST (ProductSort, EachOrderKeepsTheCataloguesOrderAmongEquals)
{
    // By version, a (2.0 over 1.0) and d (3.0 over 2.0) have an update, b is up to date, and c and
    // e have nothing installed. Hence a,d first, then b,c,e as they stand here.
    const juce::Array<mirapp::ProductState> products {
        product (R"({"id": "a", "name": "zeta", "version": "2.0", "released": "2026-03-01"})", "1.0"),
        product (R"({"id": "b", "name": "Alpha 10", "version": "1.0"})", "1.0"),
        product (R"({"id": "c", "name": "alpha 9", "version": "1.0", "released": "2026-11-30T12:00:00Z"})"),
        product (R"({"id": "d", "name": "Mid", "version": "3.0", "released": "not a date"})", "2.0"),
        product (R"({"id": "e", "name": "Éclair", "version": "1.0", "released": "2026-03-01"})"),
    };

    struct Case
    {
        mirapp::ProductSort sort;
        const char* order;
    };
    for (const auto& c : {
             // Newest first, a tie in the catalogue's order, the undated (and the unreadable) after.
             Case { mirapp::ProductSort::recentlyUpdated, "c,a,e,b,d" },
             // Whatever the letter case and accents, numbers by their value.
             Case { mirapp::ProductSort::name, "c,b,e,d,a" },
             Case { mirapp::ProductSort::updatesFirst, "a,d,b,c,e" },
         })
    {
        SCOPED_TRACE (mirapp::sortWord (c.sort));
        EXPECT_EQ (ids (products, c.sort), c.order);
        // Word and order must convert both ways without loss; an unknown word falls back to
        // recentlyUpdated, as the last check shows.
        EXPECT_EQ (mirapp::sortFromWord (mirapp::sortWord (c.sort)), c.sort);
    }

    // Without any dates, "recently updated" is the catalogue's order.
    const juce::Array<mirapp::ProductState> undated { product (R"({"id": "x", "name": "B"})"),
        product (R"({"id": "y", "name": "A"})") };
    EXPECT_EQ (ids (undated, mirapp::ProductSort::recentlyUpdated), "x,y");
    EXPECT_EQ (ids ({}, mirapp::ProductSort::name), "");
    EXPECT_EQ (mirapp::sortFromWord ("something else"), mirapp::ProductSort::recentlyUpdated);
}

TEST (ProductSort, OnlyAnIsoDateCountsAsReleased)
{
    struct Case
    {
        const char* json;
        const char* date;
    };
    // A time after the date is cut off without shifting the day, but a stray letter refuses the
    // whole text. 2100 is no leap year, being divisible by 100 and not by 400; 2000 is one. A
    // number or an array is refused even when it holds the digits of a date.
    for (const auto& c : { Case { R"({"released": "2026-12-14"})", "2026-12-14" },
             Case { R"({"released": "2026-12-14T08:30:00+01:00"})", "2026-12-14" },
             Case { R"({"released": "2026-12-14 08:30"})", "2026-12-14" },
             Case { R"({"released": "2026-13-01"})", "" }, Case { R"({"released": "2026-1-14"})", "" },
             Case { R"({"released": "2026-13-45"})", "" }, Case { R"({"released": "2026-02-29"})", "" },
             Case { R"({"released": "2028-02-29"})", "2028-02-29" },
             Case { R"({"released": "2026-04-31"})", "" }, Case { R"({"released": "2100-02-29"})", "" },
             Case { R"({"released": "2000-02-29"})", "2000-02-29" },
             Case { R"({"released": "14.12.2026"})", "" }, Case { R"({"released": "2026-12-14x"})", "" },
             Case { R"({"released": 20261214})", "" }, Case { R"({"released": ["2026-12-14"]})", "" },
             Case { R"({})", "" } })
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (mirapp::releasedDate (juce::JSON::parse (c.json)), c.date);
    }
}
