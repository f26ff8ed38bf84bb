// The grid: a card per product of the model, the search and the views that filter them, and what
// the grid says while it shows none.

#include "model/DownloadMeter.h"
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
        card->onMore = [this, id] { showMore (model.indexOf (id)); };
        card->set (products.getReference (i));
    }

    updateButton.setVisible (model.appUpdateAvailable());
    updateButton.setButtonText ("Update app to " + model.appUpdateVersion());

    applyFilter();
}

void AppView::productChanged (const juce::String& id)
{
    // Operations act on the first product with the id, so its card is the one that shows them.
    const auto& products = model.products();
    if (const auto index = model.indexOf (id); index >= 0)
        if (auto* card = cards[index])
            card->set (products.getReference (index));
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
    tryAgainButton.setVisible (state == CatalogueState::offline);
    loadingBar.setVisible (state == CatalogueState::loading);
    resized();
    repaint();
}
} // namespace mirapp
