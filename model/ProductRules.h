#pragma once

#include "model/OperationOutcome.h"
#include "model/ProductState.h"
#include "platform/Platform.h"

#include <juce_core/juce_core.h>
#include <vector>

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

/** Whom installing the product is for. Once installed, whom its record names: an update, a reinstall
    and a removal keep to it. Else, when its installer can install for the current user alone, for
    that user, unless the app runs as root (nobody's own folders are wanted there); else for all
    users. */
InstallScope installScopeOf (const ProductState& product, platform::UserRights rights);

/** Whether the "..." menu offers "Install for all users...": for a product not installed that would be
    installed for the current user, to a user who can get administrator rights. */
bool offersInstallForAllUsers (const ProductState& product, platform::UserRights rights);

/** Whether the "..." menu offers removal of the product. */
enum class Removal
{
    none,           // not installed
    offered,        // "Remove..."
    needsInstaller, // offered, but the catalogue gives no installer to remove it with: greyed
    notRegistered   // installed, but its installer registered no uninstaller: greyed, saying so
};

/** How the product can be removed: with its own installer, where installers remove what they
    installed, else through the uninstaller its installer registered for the scope it was installed
    for. Where that is asked, it reads the system's uninstall entries. */
Removal removalOf (const ProductState& product);

/** The product's "..." menu's items. */
enum class ProductMenuItem : int
{
    install = 2,
    installForAllUsers = 3,
    releaseNotes = 4,
    remove = 6
};

/** One entry of that menu, below the product's name. */
struct ProductMenuEntry
{
    ProductMenuItem item;
    juce::String text;
    bool enabled = true;

    bool operator== (const ProductMenuEntry&) const = default;
};

/** The "..." menu for the product as it stands: the install, update or reinstall (greyed without a
    download), "Install for all users..." where offersInstallForAllUsers says, the release notes when
    it has any, and the removal as removal (removalOf) says. */
std::vector<ProductMenuEntry> productMenuOf (const ProductState& product, platform::UserRights rights,
    Removal removal);
/** The same, with what cannot succeed judged by reach (outOfReach). */
std::vector<ProductMenuEntry> productMenuOf (const ProductState& product, platform::UserRights rights,
    Removal removal, platform::UserRights reach);

/** Whether installing the product, as installScopeOf has it, needs administrator rights that a user
    with these rights cannot get: then nothing is offered that would download it first. */
bool outOfReach (const ProductState& product, platform::UserRights rights);

/** The main button for the product as it stands now, for a user with these rights. */
MainAction mainActionOf (const ProductState& product, platform::UserRights rights);

/** What the main button does, said with the product's name for a screen reader: "Install Aurora
    Reverb", "Update Aurora Reverb to 1.4.2", "Cancel the download of Aurora Reverb", "Try installing
    Aurora Reverb again"; a state in words after the name ("Aurora Reverb: Up to date"). */
juce::String mainActionTitleOf (const ProductState& product, platform::UserRights rights);

/** What the "..." button is called for a screen reader, wherever it is shown: "More for Aurora Reverb". */
juce::String moreTitleOf (const ProductState& product);

/** The product's state as a screen reader says it after its name: "version 1.4.2, installed 1.3.0,
    update available"; while an operation runs, its activity ("downloading 41 %, 14 s left"); after a
    failure, "failed: " and why. */
juce::String spokenStateOf (const ProductState& product);
} // namespace mirapp
