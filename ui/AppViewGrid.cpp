// The grid: a card per product of the model, the search and the views that filter them, and what
// the grid says while it shows none.

#include "model/DownloadMeter.h"
#include "model/MainAction.h"
#include "store/Catalogue.h"
#include "ui/AppView.h"

namespace mirapp
{
void AppView::productsChanged()
{
    const auto& products = model.products();

    while (cards.size() > products.size())
        cards.removeLast();

    while (cards.size() < products.size())
        grid.addAndMakeVisible (cards.add (new ProductCard()));

    for (int i = 0; i < products.size(); ++i)
    {
        const auto id = products.getReference (i).info[key::id].toString();
        auto* card = cards[i];
        // The catalogue may be reordered before a click, so each click names the product.
        card->onInstall = [this, id] { model.install (id); };
        card->onCancel = [this, id] { model.cancel (id); };
        card->onRetry = [this, id] { model.retry (id); };
        card->onOpen = [this, id] { openDetails (id); };
        card->onMore = [this, id] { showMore (model.indexOf (id)); };
        card->picture = pictures.get (products.getReference (i).picture);
        card->set (products.getReference (i));
    }

    displayOrder = sortedOrder (products, model.productSort());

    // The details follow their product; a product the catalogue no longer has closes them.
    if (details.isVisible())
    {
        if (const auto index = model.indexOf (detailsId); index >= 0)
        {
            details.picture = pictures.get (products.getReference (index).picture);
            details.show (products.getReference (index));
        }
        else
        {
            closeDetails();
        }
    }
    const auto sort = model.productSort();
    sortButton.setButtonText (sort == ProductSort::name           ? "Sort: Name"
                              : sort == ProductSort::updatesFirst ? "Sort: Updates first"
                                                                  : "Sort: Recent");
    sortButton.setTooltip ("The order of the plug-ins");

    updateButton.setVisible (model.appUpdateAvailable());
    updateButton.setButtonText ("Update app to " + model.appUpdateVersion());

    applyFilter();
}

juce::PopupMenu AppView::sortMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&appLnF);
    const auto current = model.productSort();
    const std::pair<ProductSort, const char*> items[] = { { ProductSort::name, "Name" },
        { ProductSort::recentlyUpdated, "Recently updated" },
        { ProductSort::updatesFirst, "Updates first" } };
    for (const auto& [sort, label] : items)
        menu.addItem (label, true, sort == current,
            [view = juce::Component::SafePointer<AppView> (this), sort = sort]
            {
                if (view != nullptr)
                    view->model.setProductSort (sort);
            });
    return menu;
}

void AppView::showSortMenu()
{
    sortMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sortButton));
}

void AppView::productChanged (const juce::String& id)
{
    // Operations act on the first product with the id, so its card is the one that shows them.
    const auto& products = model.products();
    if (const auto index = model.indexOf (id); index >= 0)
    {
        const auto picture = pictures.get (products.getReference (index).picture);
        if (auto* card = cards[index])
        {
            card->picture = picture;
            card->set (products.getReference (index));
        }
        if (details.isVisible() && id == detailsId)
        {
            details.picture = picture;
            details.show (products.getReference (index));
        }
    }
}

void AppView::mainActionFor (const juce::String& id)
{
    const auto index = model.indexOf (id);
    if (index < 0)
        return;

    switch (mainActionOf (model.products().getReference (index)).kind)
    {
        case MainAction::Kind::cancel:
            model.cancel (id);
            break;
        case MainAction::Kind::retry:
            model.retry (id);
            break;
        case MainAction::Kind::install:
            model.install (id);
            break;
        case MainAction::Kind::none:
            break;
    }
}

void AppView::openDetails (const juce::String& id)
{
    const auto index = model.indexOf (id);
    if (index < 0)
        return;

    if (! details.isVisible())
        focusBeforeDetails = juce::Component::getCurrentlyFocusedComponent();
    detailsId = id;
    details.picture = pictures.get (model.products().getReference (index).picture);
    details.show (model.products().getReference (index));
    viewport.setVisible (false); // nothing in the hidden grid takes the keyboard meanwhile
    details.setVisible (true);
    updateGridState();
    if (details.mainButton.isEnabled())
        details.mainButton.grabKeyboardFocus();
    else
        details.backButton.grabKeyboardFocus();
}

void AppView::closeDetails()
{
    details.setVisible (false);
    viewport.setVisible (true);
    updateGridState();

    // Back where the keyboard was: the control it left, else the card of this product, else the view.
    if (auto* before = focusBeforeDetails.getComponent(); before != nullptr && before->isShowing())
        before->grabKeyboardFocus();
    else if (const auto index = model.indexOf (detailsId);
             index >= 0 && cards[index] != nullptr && cards[index]->isShowing())
        cards[index]->grabKeyboardFocus();
    else
        grabKeyboardFocus();
    focusBeforeDetails = nullptr;
}

void AppView::catalogueStateChanged()
{
    updateGridState();
}

void AppView::applyFilter()
{
    const auto& products = model.products();
    const auto query = searchField.getText();
    for (int i = 0; i < cards.size() && i < products.size(); ++i)
        cards[i]->setVisible (productShown (products.getReference (i), productView, query));

    const auto updates = model.updatesAvailable();
    updatesButton.setButtonText ("Updates (" + juce::String (updates) + ")");
    updateAllButton.setButtonText ("Update all (" + juce::String (updates) + ")");
    updateAllButton.setVisible (updates > 0);

    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent()); window != nullptr)
        window->setName (windowTitle());

    updateGridState();
}

juce::String AppView::windowTitle() const
{
    const auto updates = model.updatesAvailable();
    if (updates == 0)
        return "Mirelund Audio";

    return "Mirelund Audio (" + juce::String (updates) + (updates == 1 ? " update)" : " updates)");
}

juce::String AppView::gridMessage() const
{
    switch (model.catalogueState())
    {
        case CatalogueState::shown:
        case CatalogueState::shownFromCache:
        {
            for (auto* card : cards)
                if (card->isVisible())
                    return {};

            if (const auto query = searchField.getText().trim(); query.isNotEmpty())
                return "No plug-ins match \"" + query + "\".";
            if (productView == ProductView::installed)
                return "No plug-ins are installed yet.";
            if (productView == ProductView::updates)
                return "Everything is up to date.";
            return {};
        }
        case CatalogueState::loading:
            return "Loading the catalogue...";
        case CatalogueState::offline:
        {
            juce::String message = "Could not reach the Mirelund store.";
            if (const auto next = model.nextRetryMs(); next > 0)
                message << " Trying again in "
                        << DownloadMeter::duration (
                               (double) juce::jmax ((juce::int64) 0, next - model.clock()) / 1000.0)
                        << ".";
            return message;
        }
        case CatalogueState::empty:
            break;
    }
    return "No plug-ins are available yet.";
}

void AppView::updateGridState()
{
    const auto state = model.catalogueState();
    tryAgainButton.setVisible (state == CatalogueState::offline && ! details.isVisible());
    loadingBar.setVisible (state == CatalogueState::loading && ! details.isVisible());
    resized();
    repaint();
}
} // namespace mirapp
