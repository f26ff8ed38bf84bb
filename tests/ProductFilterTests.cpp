/*
 * Checks which products a search and a view let through, first for single products and then for a
 * whole list. productShown() decides for one product from its record, the view and the query, and
 * foldForSearch() brings text to the plain form in which it is compared. ProductList adds a sorted
 * order on top and answers with positions in the caller's array, which is handed in again at each
 * order() or filter().
 */
#include "model/ProductFilter.h"
#include "model/ProductList.h"

#include <gtest/gtest.h>

namespace
{
// Name and description carry accents and so are read as UTF-8; a String made from a plain char
// pointer expects ASCII.
mirapp::ProductState product (const char* id, const char* name, const char* description, const char* version,
    const char* installed)
{
    mirapp::ProductState state;
    state.product.id = id;
    state.product.name = juce::String (juce::CharPointer_UTF8 (name));
    state.product.description = juce::String (juce::CharPointer_UTF8 (description));
    state.product.version = version;
    state.installedVersion = installed;
    return state;
}
} // namespace

TEST (ProductFilter, SearchAndViewsLetThroughTheRightProducts)
{
    const mirapp::ProductState products[] = {
        product ("aurora", "Aurora Reverb", "Lush halls and plates.", "1.4.2", "1.3.0"), // update
        product ("tapeline", "Tapeline Delay", "Warm tape echo.", "2.1", "2.1"),         // up to date
        product ("grain", "Grain Compressor", "A fast bus compressor.", "1.10", ""),     // not installed
        product ("crepe", "Crêpe Chorus", "Ensemble à l'ancienne.", "1.0", "0.9"),       // update
        product ("strasse", "STRASSE Drive", "Großer Klang, Ørsted edition.", "3.0", ""),
    };

    struct Case
    {
        const char* query;
        mirapp::ProductView view;
        std::vector<std::string> shown;
    };
    using V = mirapp::ProductView;
    // View and query both have to agree: "tape" finds Tapeline alone, which is up to date, so
    // under updates nothing is left. "warm" and "reverb" each find a product, but not the same
    // one.
    const Case cases[] = {
        { "", V::all, { "aurora", "tapeline", "grain", "crepe", "strasse" } },
        { "", V::installed, { "aurora", "tapeline", "crepe" } },
        { "", V::updates, { "aurora", "crepe" } },
        { "reverb", V::all, { "aurora" } },
        { "  REVERB  ", V::all, { "aurora" } },      // letter case and blanks
        { "compressor", V::all, { "grain" } },       // the description counts too
        { "crepe", V::all, { "crepe" } },            // without accents, it finds the accented
        { "CRÊPE", V::all, { "crepe" } },            // and with them
        { "a l'ancienne", V::all, { "crepe" } },     // à in the description
        { "grosser orsted", V::all, { "strasse" } }, // ß and Ø
        { "warm echo", V::all, { "tapeline" } },     // every word, anywhere
        { "warm reverb", V::all, {} },               // not all words in one product
        { "e", V::updates, { "aurora", "crepe" } },  // the view still applies
        { "tape", V::updates, {} },
        { "zzz", V::all, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.query) + " / " + std::to_string ((int) c.view));
        std::vector<std::string> shown;
        for (const auto& p : products)
            if (mirapp::productShown (p, c.view, juce::CharPointer_UTF8 (c.query)))
                shown.push_back (p.product.id.toStdString());
        // Compares the order as well as the ids, which come in the order of the products above.
        EXPECT_EQ (shown, c.shown);
    }
}

TEST (ProductFilter, FoldingKeepsWhatHasNoPlainForm)
{
    // A ligature unfolds into two letters, so the folded text can be longer than what went in.
    EXPECT_EQ (mirapp::foldForSearch (juce::CharPointer_UTF8 ("\xc3\x86ther \xc5\x92uvre")), "aether oeuvre");
    EXPECT_EQ (mirapp::foldForSearch (juce::CharPointer_UTF8 ("e\xcc\x81t\xc3\xa9")),
        "ete"); // a combining accent
    // Characters with no plain form stay as they are and remain searchable, while the Latin
    // letters beside them still turn to lower case.
    EXPECT_EQ (mirapp::foldForSearch (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac EQ")),
        juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac eq")));
    // Tabs and line breaks are blanks too: a run of them becomes one space, and those at the ends
    // go.
    EXPECT_EQ (mirapp::foldForSearch ("  a \t\n b  "), "a b");
}

TEST (ProductList, ShowsTheSortedProductsThatTheViewAndTheSearchLetThrough)
{
    // Out of order on purpose: by name, Alpha at position 2 comes first, then Beta at 0 and Gamma
    // at 1.
    juce::Array<mirapp::ProductState> products { product ("b", "Beta Delay", "Tape echo.", "2.0", "1.0"),
        product ("c", "Gamma Verb", "Plates.", "1.0", ""),
        product ("a", "Alpha Delay", "Digital echo.", "1.0", "1.0") };

    mirapp::ProductList list;
    list.order (products, mirapp::ProductSort::name);
    EXPECT_EQ (list.shown(), juce::Array<int> ({ 2, 0, 1 }));

    // The search and the view keep the sorted order; each change filters again.
    list.setQuery ("  ECHO ");
    // Beta and Alpha have "echo" in their descriptions, Gamma does not, and Alpha still leads.
    list.filter (products);
    EXPECT_EQ (list.shown(), juce::Array<int> ({ 2, 0 }));
    list.setView (mirapp::ProductView::updates);
    // The query is still in force. Of the two left, just Beta has an update, 1.0 to 2.0.
    list.filter (products);
    EXPECT_EQ (list.shown(), juce::Array<int> ({ 0 }));
    list.setQuery ({});
    list.setView (mirapp::ProductView::installed);
    // order() filters as well: no filter() follows, yet the cleared query and the new view already
    // count. Beta leads because of its update, then comes Alpha.
    list.order (products, mirapp::ProductSort::updatesFirst);
    EXPECT_EQ (list.shown(), juce::Array<int> ({ 0, 2 }));

    // A shorter list than the order was made for shows only what it has.
    products.removeLast();
    // The kept order still names position 2, but the array now ends at 1. filter() has to pass
    // over such a position instead of reading beyond the end.
    list.filter (products);
    EXPECT_EQ (list.shown(), juce::Array<int> ({ 0 }));
}
