#pragma once

#include "model/ProductState.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** Which products the grid shows. */
enum class ProductView
{
    all,
    installed,
    updates
};

/** Text made comparable for a search: lower case, Latin letters without their accents (é is e,
    ß is ss, Ø is o), runs of blanks as one. */
juce::String foldForSearch (const juce::String& text);

/** What a search looks through in a catalogue entry: its name and description, folded. Made once
    per catalogue (ProductState::searchText), so that a key press does no folding of its own. */
juce::String searchTextOf (const Product& product);

/** True when the product is installed and the catalogue offers a newer version. */
bool hasUpdate (const ProductState& product);

/** True when the product belongs in the view and every word of the query appears in its name or
    description, whatever the letter case and accents. An empty query matches everything. */
bool productShown (const ProductState& product, ProductView view, const juce::String& query);

/** The words of a query as productShown looks for them: folded, split at blanks. */
juce::StringArray searchWords (const juce::String& query);
/** productShown with the query's words made once, for a pass over a whole catalogue. */
bool productShown (const ProductState& product, ProductView view, const juce::StringArray& words);
} // namespace mirapp
