// The product menu and what its items do: the release notes and the removal's confirmation open in
// the sheet; installing and removing themselves are the model's.

#include "installer/InstallPipeline.h"
#include "model/MainAction.h"
#include "ui/AppView.h"

namespace mirapp
{
// Builds the menu anew from the product's current record, so its wording and greyed items match
// the state at opening. Each item's number is a ProductMenuItem value, which showMore hands on to
// productMenuChosen.
juce::PopupMenu AppView::productMenu (int index)
{
    juce::PopupMenu menu;
    // A menu is a window of its own; it takes the view's colours only when told.
    menu.setLookAndFeel (&appLnF);

    // An index outside the list gives a menu without items.
    if (! juce::isPositiveAndBelow (index, model.products().size()))
        return menu;

    const auto& record = model.products().getReference (index);
    const auto version = record.product.version;

    menu.addSectionHeader (record.product.name);
    // Without a download address the item stays visible but greyed.
    menu.addItem ((int) ProductMenuItem::install, installWordsOf (record),
        record.product.download.url.isNotEmpty());
    if (offersInstallForAllUsers (record, model.userRights))
        menu.addItem ((int) ProductMenuItem::installForAllUsers, "Install for all users...",
            record.product.download.url.isNotEmpty());

    if (record.product.notes.isNotEmpty())
        menu.addItem ((int) ProductMenuItem::releaseNotes, "What's new in " + version);

    // Removal::none adds no line at all, notRegistered adds a greyed explanation, and any other
    // value adds "Remove...", which can be chosen only when it is offered.
    if (const auto removal = removalOf (record); removal == Removal::notRegistered)
        menu.addItem ((int) ProductMenuItem::remove,
            "Not removable here: its installer registered no uninstaller", false);
    else if (removal != Removal::none)
        menu.addItem ((int) ProductMenuItem::remove, "Remove...", removal == Removal::offered);

    return menu;
}

void AppView::showMore (int index)
{
    if (! juce::isPositiveAndBelow (index, model.products().size()))
        return;

    // The menu answers after this method has returned, so the handler keeps a copy of the id, not
    // the index or a reference into the list.
    const auto id = model.products().getReference (index).product.id;

    auto* card = cardFor (index);
    // Without a card there is no button to attach to, and JUCE opens the menu at the mouse.
    productMenu (index).showMenuAsync (
        card != nullptr ? juce::PopupMenu::Options().withTargetComponent (&card->moreButton)
                        : juce::PopupMenu::Options(),
        [view = juce::Component::SafePointer<AppView> (this), id] (int result)
        {
            if (view != nullptr)
                view->productMenuChosen (id, result);
        });
}

void AppView::productMenuChosen (const juce::String& id, int result)
{
    // The catalogue may have been reloaded while the menu was open: find the product again.
    const auto index = model.indexOf (id);
    if (index < 0)
        return;

    // JUCE reports 0 when the menu is dismissed, so no item may have that value.
    if (result == (int) ProductMenuItem::install)
    {
        model.install (id);
    }
    else if (result == (int) ProductMenuItem::installForAllUsers)
    {
        model.installForAllUsers (id);
    }
    else if (result == (int) ProductMenuItem::releaseNotes)
    {
        const auto& product = model.products().getReference (index).product;
        sheet.openText ("What's new in " + product.name + " " + product.version, product.notes, { "Close" });
        // The sheet also serves the removal question and the sign-in form, so each use must set
        // its own handler or the previous one would answer.
        sheet.onResult = [this] (int) { sheet.setVisible (false); };
    }
    else if (result == (int) ProductMenuItem::remove)
    {
        confirmRemove (id);
    }
}

// Only asks; the removal starts in the sheet's handler.
void AppView::confirmRemove (const juce::String& id)
{
    const auto index = model.indexOf (id);
    if (index < 0)
        return;

    const auto& record = model.products().getReference (index);
    const auto name = record.product.name;
    const bool forUser = record.installedScope == InstallScope::currentUser;

    // Where installers register an uninstaller, that one runs; elsewhere the installer itself.
    const juce::String how = ! removalFetchesInstaller() ? "Its uninstaller takes "
                                                         : "Its installer is fetched and run again to take ";
    // For a product X installed for the current user, with a registered uninstaller: "Its
    // uninstaller takes X out of your own plug-in folders."
    sheet.open ("Remove " + name + "?",
        how + name
            + (forUser ? " out of your own plug-in folders."
                       : " off this computer. You may be asked for the administrator's password."),
        {}, { "Remove", "Cancel" });
    // 0 is the position of "Remove" in the button list above, and the handler tests the same
    // number; reordering the buttons means changing both.
    sheet.markDestructive (0);
    sheet.onResult = [this, id] (int choice)
    {
        sheet.setVisible (false);
        if (choice == 0)
            model.remove (id);
    };
}
} // namespace mirapp
