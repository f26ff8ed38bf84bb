/*
 * Decides what can be done with a product as it stands and how the buttons, menu and screen reader
 * word it. Almost everything rests on two answers: which kind of install is due, from the
 * installed and offered versions, and whom it is for, from the install record or the user's
 * rights. The main button is chosen by a chain of tests in which the first match wins, and its
 * spoken title follows that choice. Removal is worked out separately and handed to the menu as an
 * argument, since finding it may mean asking the system.
 */
#include "model/ProductRules.h"

#include "installer/InstallPipeline.h"
#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"

#include "model/DownloadMeter.h"
#include "model/ProductFacts.h"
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
    const auto kind = installKindOf (product);
    const juce::String command = wordsOf (kind).command;
    if (kind == OperationKind::update)
        return command + " to " + version;
    // Without a version in the catalogue the text would end in a blank; trimEnd leaves just the
    // command.
    if (kind == OperationKind::reinstall)
        return (command + " " + version).trimEnd();
    return command;
}

namespace
{
/** What "Try again" does now: the failed removal, or the install the product is due. */
juce::String retryTooltipOf (const ProductState& product, OperationKind kind)
{
    // Asked first because kind only tells which install is due: after a failed removal it would
    // word the retry as an update or a reinstall.
    if (product.operation.failedRemoval())
        return "Try removing it again";
    switch (kind)
    {
        case OperationKind::update:
            return "Try the update to " + product.product.version + " again";
        case OperationKind::reinstall:
            return "Try reinstalling it again";
        // installKindOf does not return removal; it is listed so that the switch names each kind
        // without a default.
        case OperationKind::install:
        case OperationKind::removal:
            break;
    }
    return "Try installing it again";
}
} // namespace

// The scope decides, not the rights alone: a standard user can still install a product meant for
// the current user, but cannot update one whose record says all users.
bool outOfReach (const ProductState& product, platform::UserRights rights)
{
    return rights == platform::UserRights::standard
           && installScopeOf (product, rights) == InstallScope::allUsers;
}

// The order of the tests is the rule: a running operation that can be cancelled comes before an
// old failure, a failure before a repair, and a repair before "Up to date". Moving one changes
// which button a product in two of these states gets.
MainAction mainActionOf (const ProductState& product, platform::UserRights rights)
{
    using Kind = MainAction::Kind;
    // An operation can be under way and no longer cancellable. It then falls through to the later
    // cases, where a repair or install button stays visible but is disabled.
    const bool busy = product.operation.underway();
    const auto kind = installKindOf (product);
    const bool hasDownload = product.product.download.url.isNotEmpty();

    if (product.operation.cancellable())
        return { Kind::cancel, "Cancel",
            product.operation.step == OperationStep::unpacking ? "Stop it before it is installed"
                                                               : "Stop this download",
            false, true };

    // A refused operation never started, so the product keeps its ordinary button. Without a
    // download no retry is offered, not even for a failed removal.
    if (product.operation.failure.isNotEmpty() && ! product.operation.refused && ! busy && hasDownload)
        return { Kind::retry, "Try again", retryTooltipOf (product, kind), true, true };

    // What the app placed itself and finds missing is put back by placing it again.
    if (kind == OperationKind::reinstall && product.missingFiles > 0 && hasDownload
        && ! outOfReach (product, rights))
        return { Kind::install, "Repair", "Fetch it again and put back what is missing", true, ! busy };

    // A state in words, not a grey button that looks like one to press.
    if (kind == OperationKind::reinstall)
        return { Kind::none, "Up to date", "Up to date. Reinstall from the ... menu.", false, false };

    // Reinstalls have all returned by now, so this concerns a first install or an update: an
    // installed product with a newer version but no download for this system ends here too.
    if (! hasDownload)
        return { Kind::none, "Not available for " + platform::systemWord(),
            "No download for this system yet.", false, false };

    if (outOfReach (product, rights))
        return { Kind::none, "Needs an administrator", allUsersNotAllowed, false, false };

    return { Kind::install, installWordsOf (product), {}, true, ! busy };
}

// Takes its case from mainActionOf, so the spoken title cannot disagree with the button. Where an
// install needs finer wording, the kind and the missing files are looked at again: "Repair" is an
// install action too.
juce::String mainActionTitleOf (const ProductState& product, platform::UserRights rights)
{
    const auto& name = product.product.name;
    const auto action = mainActionOf (product, rights);
    switch (action.kind)
    {
        case MainAction::Kind::cancel:
            return (product.operation.step == OperationStep::unpacking ? "Cancel the installation of "
                                                                       : "Cancel the download of ")
                   + name;
        case MainAction::Kind::retry:
            // A failed update is also said as "Try installing"; only a failed removal has words of
            // its own.
            return (product.operation.failedRemoval() ? "Try removing " : "Try installing ") + name
                   + " again";
        case MainAction::Kind::install:
        {
            const auto kind = installKindOf (product);
            const juce::String command = wordsOf (kind).command;
            if (kind == OperationKind::update)
                return command + " " + name + " to " + product.product.version;
            if (kind == OperationKind::reinstall && product.missingFiles > 0)
                return "Repair " + name;
            if (kind == OperationKind::reinstall)
                return (command + " " + name + " " + product.product.version).trimEnd();
            return command + " " + name;
        }
        case MainAction::Kind::none:
            break;
    }
    return name + ": " + action.label;
}

juce::String moreTitleOf (const ProductState& product)
{
    return "More for " + product.product.name;
}

// The first that applies is said alone: a running activity hides an earlier failure, and a failure
// hides the versions.
juce::String spokenStateOf (const ProductState& product)
{
    // A line drawn with separators is said as a list.
    const auto spoken = [] (const juce::String& line)
    {
        // "Downloading 41 % · 14 s left" becomes "downloading 41 %, 14 s left"; the small first
        // letter lets it follow the product's name.
        const auto said = line.replace (DownloadMeter::separator(), ", ");
        return said.substring (0, 1).toLowerCase() + said.substring (1);
    };

    if (product.operation.activity.isNotEmpty())
        return spoken (product.operation.activity);
    if (product.operation.failure.isNotEmpty())
        return "failed: " + product.operation.failure;

    juce::StringArray parts;
    if (product.product.version.isNotEmpty())
        parts.add ("version " + product.product.version);
    if (product.installedVersion.isNotEmpty())
        parts.add ("installed " + product.installedVersion);
    // "Not available" is said only of a product that is not installed; an update without a
    // download is still announced as available.
    if (hasUpdate (product))
        parts.add ("update available");
    else if (product.installedVersion.isEmpty() && product.product.download.url.isEmpty())
        parts.add ("not available for " + platform::systemWord());
    return parts.joinIntoString (", ");
}

InstallScope installScopeOf (const ProductState& product, platform::UserRights rights)
{
    // The record wins over the catalogue and the rights, so an update lands where the installed
    // copy is, even if the catalogue now allows an install for the user alone.
    if (product.installedVersion.isNotEmpty())
        return product.installedScope;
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

std::vector<ProductMenuEntry> productMenuOf (const ProductState& product, platform::UserRights rights,
    Removal removal)
{
    // With no separate reach, the same rights decide both what is offered and what is greyed.
    return productMenuOf (product, rights, removal, rights);
}

// rights decides whether the install for all users is listed, reach which entries are greyed. With
// administrator rights and a standard reach, a product not installed that only installs for all
// users has its install entry greyed.
std::vector<ProductMenuEntry> productMenuOf (const ProductState& product, platform::UserRights rights,
    Removal removal, platform::UserRights reach)
{
    const bool downloadable = product.product.download.url.isNotEmpty();
    std::vector<ProductMenuEntry> entries { { ProductMenuItem::install, installWordsOf (product),
        downloadable && ! outOfReach (product, reach) } };
    if (offersInstallForAllUsers (product, rights))
        entries.push_back ({ ProductMenuItem::installForAllUsers, "Install for all users...", downloadable });
    if (product.product.notes.isNotEmpty())
    {
        // Filled only when the installed version is older than the one offered, so the entry's
        // wording matches the text it opens.
        const auto since = whatsNewOf (product).since;
        entries.push_back ({ ProductMenuItem::releaseNotes,
            since.isEmpty() ? "What's new in " + product.product.version : "What's new since " + since });
    }
    // A missing uninstaller is named before a lack of rights, as no account could remove the
    // product here. In the last case needsInstaller shows the same "Remove..." as offered, but
    // greyed.
    if (removal == Removal::notRegistered)
        entries.push_back ({ ProductMenuItem::remove,
            "Not removable here: its installer registered no uninstaller", false });
    else if (removal != Removal::none && outOfReach (product, reach))
        entries.push_back ({ ProductMenuItem::remove,
            "Not removable by this account: it is installed for all users", false });
    else if (removal != Removal::none)
        entries.push_back ({ ProductMenuItem::remove, "Remove...", removal == Removal::offered });
    return entries;
}

// The install method's removal route picks the test. Only the registered uninstaller route leaves
// the switch, to look up its command below; the others are answered from the product's own data.
Removal removalOf (const ProductState& product)
{
    if (product.installedVersion.isEmpty())
        return Removal::none;
    switch (installerKindOf (product.product.method).removalRoute())
    {
        // The installer has to be fetched again to remove what it installed, so without a download
        // address removal is shown but cannot be started.
        case RemovalRoute::installerAgain:
            return product.product.download.url.isNotEmpty() ? Removal::offered : Removal::needsInstaller;
        case RemovalRoute::packageTool:
            // A package goes by its name, which the package tool knows.
            return packageOf (product.product.method, product.installedPackage).isNotEmpty()
                       ? Removal::offered
                       : Removal::notRegistered;
        case RemovalRoute::placedFiles:
            return Removal::offered; // the app takes away what it placed, with nothing fetched
        case RemovalRoute::registeredUninstaller:
            break;
    }
    return registeredRemovalCommand (product.product.id, product.product.method, product.installedPackage,
               product.installedScope)
                   .isEmpty()
               ? Removal::notRegistered
               : Removal::offered;
}
} // namespace mirapp
