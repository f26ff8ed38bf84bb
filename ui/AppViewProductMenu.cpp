// The product menu and what its items do: the release notes and the removal's confirmation open in
// the sheet; installing and removing themselves are the model's.

#include "installer/InstallPipeline.h"
#include "model/ProductFacts.h"
#include "model/ProductRules.h"
#include "ui/AppView.h"

namespace mirapp
{
juce::PopupMenu AppView::productMenu (int index)
{
    juce::PopupMenu menu;
    // A menu is a window of its own; it takes the view's colours only when told.
    menu.setLookAndFeel (&appLnF);

    if (! juce::isPositiveAndBelow (index, storeModel.products().size()))
        return menu;

    const auto& record = storeModel.products().getReference (index);
    menu.addSectionHeader (record.product.name);
    for (const auto& entry :
        productMenuOf (record, storeModel.userRights, removalOf (record), storeModel.reachRights()))
        menu.addItem ((int) entry.item, entry.text, entry.enabled);

    return menu;
}

void AppView::showMore (int index)
{
    if (! juce::isPositiveAndBelow (index, storeModel.products().size()))
        return;

    const auto id = storeModel.products().getReference (index).product.id;

    auto* card = productGrid.cardFor (index);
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
    const auto index = storeModel.indexOf (id);
    if (index < 0)
        return;

    if (result == (int) ProductMenuItem::install)
    {
        storeModel.install (id);
    }
    else if (result == (int) ProductMenuItem::installForAllUsers)
    {
        storeModel.installForAllUsers (id);
    }
    else if (result == (int) ProductMenuItem::releaseNotes)
    {
        const auto& state = storeModel.products().getReference (index);
        const auto whatsNew = whatsNewOf (state);
        sheetPanel.openText (
            "What's new in " + state.product.name
                + (whatsNew.since.isEmpty() ? " " + state.product.version : " since " + whatsNew.since),
            whatsNew.text, { "Close" });
        sheetProductId = id;
        sheetPanel.onResult = [this] (int) { sheetPanel.setVisible (false); };
    }
    else if (result == (int) ProductMenuItem::remove)
    {
        confirmRemove (id);
    }
}

void AppView::confirmRemove (const juce::String& id)
{
    const auto index = storeModel.indexOf (id);
    if (index < 0)
        return;

    const auto& record = storeModel.products().getReference (index);
    const auto name = record.product.name;
    const bool forUser = record.installedScope == InstallScope::currentUser;

    // Where installers register an uninstaller, that one runs; a package goes by the package tool;
    // elsewhere the installer itself runs again.
    const auto route = installerKindOf (record.product.method).removalRoute();
    const juce::String how = route == RemovalRoute::placedFiles   ? "The app takes "
                             : route == RemovalRoute::packageTool ? "The system's package tool takes "
                             : route == RemovalRoute::registeredUninstaller
                                 ? "Its uninstaller takes "
                                 : "Its installer is fetched and run again to take ";
    sheetPanel.open ("Remove " + name + "?",
        how + name
            + (forUser ? " out of your own plug-in folders."
                       : " off this computer. You may be asked for the administrator's password."),
        {}, { "Remove", "Cancel" });
    sheetPanel.markDestructive (0);
    sheetProductId = id;
    sheetPanel.onResult = [this, id] (int choice)
    {
        sheetPanel.setVisible (false);
        if (choice == 0)
            storeModel.remove (id);
    };
}
} // namespace mirapp
