#pragma once

#include "model/ProductState.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What a product's main button does and says, wherever it is shown (its card, its details). */
struct MainAction
{
    enum class Kind
    {
        cancel,  // stops the download under way
        retry,   // runs the failed operation again
        install, // installs, or updates to the version offered
        none     // a state in words: nothing to press
    };

    Kind kind = Kind::none;
    juce::String label, tooltip;
    bool primary = false, enabled = false;
};

/** The main button for the product as it stands now. */
MainAction mainActionOf (const ProductState& product);
} // namespace mirapp
