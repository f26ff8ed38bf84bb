/*
 * Works out from a product's state which action its main button offers, in what words, and for
 * whom an install runs. installKindOf makes the basic choice from the installed and offered
 * versions, and the button, its words and the "Up to date" state all follow from it. The functions
 * keep no state and change nothing, so they can be asked again whenever the product changes.
 */
#include "model/MainAction.h"

#include "model/ProductFilter.h"
#include "platform/Platform.h"

namespace mirapp
{
OperationKind installKindOf (const ProductState& product)
{
    if (product.installedVersion.isEmpty())
        return OperationKind::install;
    return hasUpdate (product) ? OperationKind::update : OperationKind::reinstall;
}

juce::String installWordsOf (const ProductState& product)
{
    const auto version = product.product.version;
    switch (installKindOf (product))
    {
        case OperationKind::update:
            return "Update to " + version;
        case OperationKind::reinstall:
            // An offered version that is empty leaves "Reinstall " with its trailing space, which
            // trimEnd takes off.
            return ("Reinstall " + version).trimEnd();
        case OperationKind::install:
        case OperationKind::removal:
            break;
    }
    return "Install";
}

MainAction mainActionOf (const ProductState& product)
{
    using Kind = MainAction::Kind;
    const bool busy = product.activity.isNotEmpty();
    const auto kind = installKindOf (product);
    const bool hasDownload = product.product.download.url.isNotEmpty();

    // The order of these tests is the rule: a download that can be stopped wins over whatever the
    // versions say.
    if (product.cancellable())
        return { Kind::cancel, "Cancel", "Stop this download", false, true };

    // A refused failure gets no retry, since the same click would meet the same reason.
    if (product.failure.isNotEmpty() && ! product.refused && ! busy && hasDownload)
        return { Kind::retry, "Try again", product.failedRemoval ? "Remove it again" : "Install it again",
            true, true };

    // A state in words, not a grey button that looks like one to press.
    if (kind == OperationKind::reinstall)
        return { Kind::none, "Up to date", "Up to date. Reinstall from the ... menu.", false, false };

    if (! hasDownload)
        return { Kind::none, "Not available for " + platform::systemWord(),
            "No download for this system yet.", false, false };

    // Work past the point of cancelling still reaches this line, so the button keeps its words but
    // is disabled.
    return { Kind::install, installWordsOf (product), {}, true, ! busy };
}

InstallScope installScopeOf (const ProductState& product, platform::UserRights rights)
{
    if (product.installedVersion.isNotEmpty())
        return product.installedScope;
    // Root gets allUsers even where the product allows an install for one user.
    return product.product.userInstall && rights != platform::UserRights::root ? InstallScope::currentUser
                                                                               : InstallScope::allUsers;
}

bool offersInstallForAllUsers (const ProductState& product, platform::UserRights rights)
{
    // Once installed, the record's scope stays: a copy for all users beside the user's own would
    // leave one of them without a record.
    return rights == platform::UserRights::administrator && product.installedVersion.isEmpty()
           && installScopeOf (product, rights) == InstallScope::currentUser;
}
} // namespace mirapp
