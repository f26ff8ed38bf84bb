// What the view does when the products change: the details follow their product, the banner and the
// window's title follow the catalogue; and the details themselves, in the grid's place.

#include "model/Counted.h"
#include "model/ProductRules.h"
#include "ui/AppView.h"

namespace mirapp
{
void AppView::offerToCopy (const juce::String& address)
{
    sheetPanel.open ("The page could not be opened",
        "No web browser on this computer could open " + address
            + ". Copy the address to open it in a browser yourself.",
        {}, { "Copy address", "Close" });
    sheetPanel.onResult = [this, address] (int choice)
    {
        sheetPanel.setVisible (false);
        if (choice == 0)
        {
            juce::SystemClipboard::copyTextToClipboard (address);
            storeModel.report ("The address is copied: " + address, false);
        }
    };
}

void AppView::productsChanged()
{
    const auto& products = storeModel.products();

    // The details follow their product; a product the catalogue no longer has closes them.
    if (detailsView.isVisible())
    {
        if (const auto index = storeModel.indexOf (detailsId); index >= 0)
        {
            detailsView.picture = pictures.get (products.getReference (index).picture);
            detailsView.rights = storeModel.reachRights();
            detailsView.show (products.getReference (index));
        }
        else
        {
            closeDetails();
        }
    }

    const bool bannerShown = storeModel.appUpdateAvailable();
    if (bannerShown != updateAppButton.isVisible())
        layOutSoon();
    updateAppButton.setVisible (bannerShown);
    // The banner coming in moves everything under the pointer: its button is new there.
    updateAppButtonGuard.shows (bannerShown ? 1 : 0);
    updateAppButton.setButtonText ("Update app to " + storeModel.appUpdateVersion());
    updateAppButton.setTitle ("Update the Mirelund Audio app to " + storeModel.appUpdateVersion());

    showTitle();
}

void AppView::productChanged (const juce::String& id)
{
    if (! detailsView.isVisible() || id != detailsId)
        return;
    if (const auto index = storeModel.indexOf (id); index >= 0)
    {
        const auto& products = storeModel.products();
        detailsView.picture = pictures.get (products.getReference (index).picture);
        detailsView.rights = storeModel.reachRights();
        detailsView.show (products.getReference (index));
    }
}

void AppView::openDetails (const juce::String& id)
{
    const auto index = storeModel.indexOf (id);
    if (index < 0)
        return;

    if (! detailsView.isVisible())
        focusBeforeDetails = juce::Component::getCurrentlyFocusedComponent();
    detailsId = id;
    detailsView.picture = pictures.get (storeModel.products().getReference (index).picture);
    detailsView.rights = storeModel.reachRights();
    detailsView.show (storeModel.products().getReference (index));
    productGrid.setVisible (false); // nothing in the hidden grid takes the keyboard meanwhile
    detailsView.setVisible (true);
    if (detailsView.mainButton.isEnabled())
        detailsView.mainButton.grabKeyboardFocus();
    else
        detailsView.backButton.grabKeyboardFocus();
}

void AppView::closeDetails()
{
    detailsView.setVisible (false);
    productGrid.setVisible (true);

    // Back where the keyboard was: the control it left, else the card of this product.
    const auto index = storeModel.indexOf (detailsId);
    returnKeyboardTo (focusBeforeDetails.getComponent(), index >= 0 ? productGrid.cardFor (index) : nullptr);
    focusBeforeDetails = nullptr;
}

void AppView::showTitle()
{
    auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent());
    if (window == nullptr)
        return;

    const auto updates = storeModel.updatesAvailable();
    window->setName (updates == 0 ? juce::String ("Mirelund Audio")
                                  : "Mirelund Audio (" + counted (updates, "update", "updates") + ")");
}
} // namespace mirapp
