#pragma once

#include "model/OperationOutcome.h"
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

/** What installing the version offered is for the product as it stands: an install when none is
    installed, an update when the offered version is newer by the version rule, otherwise a
    reinstall (the same version, however written, or the store's own older one put back). */
OperationKind installKindOf (const ProductState& product);

/** The words for that action wherever it is offered: "Install", "Update to 1.4.2", "Reinstall 1.4.2". */
juce::String installWordsOf (const ProductState& product);

/** The main button for the product as it stands now. */
MainAction mainActionOf (const ProductState& product);
} // namespace mirapp
