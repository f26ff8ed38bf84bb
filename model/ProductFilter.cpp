/*
 * Decides which products a view and a search let through. Product text and query both pass through
 * foldForSearch, so matching afterwards is a plain substring test. A query given as a string is
 * split by searchWords and handed to the overload that takes words. Any change to the folding
 * applies to both sides, but text already kept in searchText has to be made again to match.
 */
#include "model/ProductFilter.h"

#include "store/TextBuilder.h"
#include "store/Version.h"

namespace mirapp
{
namespace
{
/** The plain letters, in lower case, of an accented Latin letter of either case, or null when it has
    none. (The C library lowers only ASCII letters in the default locale.) */
const char* plainLetters (juce::juce_wchar c)
{
    struct Fold
    {
        juce::juce_wchar from, to;
        const char* letters;
    };
    // Ranges of Latin-1 Supplement and Latin Extended-A that share one base letter.
    static const Fold folds[] = {
        { 0xe0, 0xe5, "a" },
        { 0xe6, 0xe6, "ae" },
        { 0xe7, 0xe7, "c" },
        { 0xe8, 0xeb, "e" },
        { 0xec, 0xef, "i" },
        { 0xf0, 0xf0, "d" },
        { 0xf1, 0xf1, "n" },
        { 0xf2, 0xf6, "o" },
        { 0xf8, 0xf8, "o" },
        { 0xf9, 0xfc, "u" },
        { 0xfd, 0xfd, "y" },
        { 0xfe, 0xfe, "th" },
        { 0xff, 0xff, "y" },
        { 0xdf, 0xdf, "ss" },
        { 0xc0, 0xc5, "a" },
        { 0xc6, 0xc6, "ae" },
        { 0xc7, 0xc7, "c" },
        { 0xc8, 0xcb, "e" },
        { 0xcc, 0xcf, "i" },
        { 0xd0, 0xd0, "d" },
        { 0xd1, 0xd1, "n" },
        { 0xd2, 0xd6, "o" },
        { 0xd8, 0xd8, "o" },
        { 0xd9, 0xdc, "u" },
        { 0xdd, 0xdd, "y" },
        { 0xde, 0xde, "th" },
        { 0x100, 0x105, "a" },
        { 0x106, 0x10d, "c" },
        { 0x10e, 0x111, "d" },
        { 0x112, 0x11b, "e" },
        { 0x11c, 0x123, "g" },
        { 0x124, 0x127, "h" },
        { 0x128, 0x131, "i" },
        { 0x132, 0x133, "ij" },
        { 0x134, 0x135, "j" },
        { 0x136, 0x138, "k" },
        { 0x139, 0x142, "l" },
        { 0x143, 0x14b, "n" },
        { 0x14c, 0x151, "o" },
        { 0x152, 0x153, "oe" },
        { 0x154, 0x159, "r" },
        { 0x15a, 0x161, "s" },
        { 0x162, 0x167, "t" },
        { 0x168, 0x173, "u" },
        { 0x174, 0x175, "w" },
        { 0x176, 0x178, "y" },
        { 0x179, 0x17e, "z" },
    };

    // Both ends of a range are included. Characters that fall in the gaps, such as the
    // multiplication and division signs, give null and are kept by the caller.
    for (const auto& fold : folds)
        if (c >= fold.from && c <= fold.to)
            return fold.letters;

    return nullptr;
}
} // namespace

juce::String foldForSearch (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    TextBuilder folded ((size_t) lower.length());
    // Starting as if a blank had just been seen drops leading blanks; later runs shrink to one
    // space, and the final trim removes a trailing one. "  Été  Verb " becomes "ete verb".
    bool blank = true;

    for (auto c : lower)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            if (! blank)
                folded.add (' ');
            blank = true;
            continue;
        }

        blank = false;
        // An e followed by a separate combining accent thus folds to the same "e" as the single
        // character é.
        if (c >= 0x300 && c <= 0x36f)
            continue; // a combining accent
        // ASCII skips the table. A character with no entry, such as a Greek letter, stays as
        // toLowerCase left it.
        if (const auto* letters = c < 0x80 ? nullptr : plainLetters (c))
            folded.add (letters);
        else
            folded.add (c);
    }

    return folded.toString().trimEnd();
}

juce::String searchTextOf (const Product& product)
{
    return foldForSearch (product.name + " " + product.description);
}

bool hasUpdate (const ProductState& product)
{
    // The emptiness test comes first because an empty installed version means not installed, not a
    // very old version.
    return product.installedVersion.isNotEmpty()
           && isNewerVersion (product.product.version, product.installedVersion);
}

juce::StringArray searchWords (const juce::String& query)
{
    // Folding has already made every blank a plain space, so one separator is enough. No quote
    // characters are given, so quotation marks do not hold words together. A blank query yields no
    // words.
    auto words = juce::StringArray::fromTokens (foldForSearch (query), " ", {});
    words.removeEmptyStrings();
    return words;
}

bool productShown (const ProductState& product, ProductView view, const juce::String& query)
{
    return productShown (product, view, searchWords (query));
}

bool productShown (const ProductState& product, ProductView view, const juce::StringArray& words)
{
    if (view == ProductView::installed && product.installedVersion.isEmpty())
        return false;
    if (view == ProductView::updates && ! hasUpdate (product))
        return false;

    // States whose searchText was not filled in are folded on the spot, which gives the same
    // answer at the cost of folding on each call.
    const auto text = product.searchText.isNotEmpty() ? product.searchText : searchTextOf (product.product);
    // Every word must occur, in any order and also inside longer words: "verb" finds "reverb".
    // With no words the loop does nothing and the view alone decides.
    for (const auto& word : words)
        if (! text.contains (word))
            return false;

    return true;
}
} // namespace mirapp
