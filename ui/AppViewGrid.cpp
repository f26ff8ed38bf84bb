// The grid: cards for the products in sight, the search and the views that filter them, and what
// the grid says while it shows none.

#include "model/MainAction.h"
#include "store/StoreClient.h"
#include "ui/AppView.h"

namespace mirapp
{
namespace
{
constexpr int cardHeight = GridShape::cardHeight;
constexpr int cardGap = GridShape::cardGap;
} // namespace

void AppView::productsChanged()
{
    const auto& products = model.products();

    // A card stays with its product wherever the catalogue moved it; the others wait for a place.
    for (auto* card : cards)
    {
        if (card->productIndex < 0)
            continue;
        const auto id = card->state.product.id;
        if (! juce::isPositiveAndBelow (card->productIndex, products.size())
            || products.getReference (card->productIndex).product.id != id)
            card->productIndex = model.indexOf (id);
        if (card->productIndex >= 0)
            bindCard (*card, card->productIndex);
    }

    productList.order (products, model.productSort()); // before anything lays the grid out again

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
    updateButton.setVisible (model.appUpdateAvailable());
    // The banner coming in moves everything under the pointer: its button is new there.
    updateButtonGuard.shows (model.appUpdateAvailable() ? 1 : 0);
    updateButton.setButtonText ("Update app to " + model.appUpdateVersion());
    updateButton.setTitle ("Update the Mirelund Audio app to " + model.appUpdateVersion());

    applyFilter();
}

void AppView::productChanged (const juce::String& id)
{
    // Operations act on the first product with the id, so its card is the one that shows them.
    const auto& products = model.products();
    if (const auto index = model.indexOf (id); index >= 0)
    {
        if (auto* card = cardFor (index))
            bindCard (*card, index);
        if (details.isVisible() && id == detailsId)
        {
            details.picture = pictures.get (products.getReference (index).picture);
            details.show (products.getReference (index));
        }
    }
}

ProductCard* AppView::cardFor (int productIndex) const
{
    for (auto* card : cards)
        if (card->productIndex == productIndex && productIndex >= 0)
            return card;
    return nullptr;
}

void AppView::bindCard (ProductCard& card, int productIndex)
{
    const auto& product = model.products().getReference (productIndex);
    const auto id = product.product.id;
    card.productIndex = productIndex;
    // The catalogue may be reordered before a click, so each click names the product.
    card.onInstall = [this, id] { model.install (id); };
    card.onCancel = [this, id] { model.cancel (id); };
    card.onRetry = [this, id] { model.retry (id); };
    card.onOpen = [this, id] { openDetails (id); };
    card.onMore = [this, id] { showMore (model.indexOf (id)); };
    card.picture = pictures.get (product.picture);
    card.set (product);
}

void AppView::bindCards()
{
    // Hiding a card that holds the keyboard hands it to another card, which scrolls it into sight,
    // which binds the cards again: that pass waits for this one to end.
    if (bindingCards)
    {
        bindAgain = true;
        return;
    }
    const juce::ScopedValueSetter<bool> busy (bindingCards, true);
    do
    {
        bindAgain = false;
        bindCardsOnce();
    } while (bindAgain);
}

void AppView::bindCardsOnce()
{
    const int rowPitch = cardHeight + cardGap;
    const auto sight = viewport.getViewArea();
    // A row more on each side, so that Tab and a short scroll find their cards already built.
    const int firstRow = juce::jmax (0, (sight.getY() - cardGap) / rowPitch - 1);
    const int lastRow = juce::jmax (0, sight.getBottom() / rowPitch + 1);
    const int columns = juce::jmax (1, shape.columns);
    const int first = juce::jmin (productList.shown().size(), firstRow * columns);
    const int end = juce::jmin (productList.shown().size(), (lastRow + 1) * columns);
    const auto inSight = [&] (int productIndex)
    {
        for (int slot = first; slot < end; ++slot)
            if (productList.shown().getUnchecked (slot) == productIndex)
                return true;
        return false;
    };
    const auto slotBounds = [&] (int slot)
    {
        return juce::Rectangle<int> (shape.left + cardGap + (slot % columns) * (shape.cardWidth + cardGap),
            cardGap + (slot / columns) * rowPitch, shape.cardWidth, cardHeight);
    };

    // The card with the keyboard keeps its product while that is shown, however far it scrolled.
    juce::Array<ProductCard*> spare;
    for (auto* card : cards)
    {
        if (card->productIndex >= 0 && inSight (card->productIndex))
            continue;
        if (card->productIndex >= 0 && card->hasKeyboardFocus (true))
            if (const auto slot = productList.shown().indexOf (card->productIndex); slot >= 0)
            {
                card->setBounds (slotBounds (slot));
                continue;
            }
        card->productIndex = -1;
        card->setVisible (false);
        spare.add (card);
    }

    for (int slot = first; slot < end; ++slot)
    {
        const auto productIndex = productList.shown().getUnchecked (slot);
        auto* card = cardFor (productIndex);
        if (card == nullptr)
        {
            if (spare.isEmpty())
            {
                card = cards.add (new ProductCard());
                // At once, before the next key, so that Tab always finds the next card built.
                card->onKeyboardFocus = [this]
                { bringIntoSight (juce::Component::getCurrentlyFocusedComponent()); };
            }
            else
            {
                card = spare.removeAndReturn (spare.size() - 1);
            }
            grid.addChildComponent (card);
            bindCard (*card, productIndex);
        }
        card->setBounds (slotBounds (slot));
        card->setVisible (true);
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

    // Back where the keyboard was: the control it left, else the card of this product.
    const auto index = model.indexOf (detailsId);
    returnKeyboardTo (focusBeforeDetails.getComponent(), index >= 0 ? cardFor (index) : nullptr);
    focusBeforeDetails = nullptr;
}

void AppView::catalogueStateChanged()
{
    updateGridState();
}

void AppView::filterChanged()
{
    productList.setQuery (filterBar.query());
    applyFilter();
    viewport.setViewPosition (0, 0);
}

void AppView::applyFilter()
{
    productList.filter (model.products());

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
            if (! productList.shown().isEmpty())
                return {};

            if (const auto query = filterBar.query().trim(); query.isNotEmpty())
                return "No plug-ins match \"" + query + "\".";
            if (productList.view() == ProductView::installed)
                return "No plug-ins are installed yet.";
            if (productList.view() == ProductView::updates)
                return "Everything is up to date.";
            return {};
        }
        case CatalogueState::loading:
            return "Loading the catalogue...";
        case CatalogueState::offline:
            return model.unreachableLine();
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

    // A screen reader hears how many products the list holds, or what the grid says instead.
    const auto shown = productList.shown().size();
    const auto message = gridMessage();
    grid.setDescription (message.isNotEmpty()
                             ? message
                             : juce::String (shown) + (shown == 1 ? " plug-in" : " plug-ins") + " shown");

    runClockWhileNeeded();
    layOutSoon();
}
} // namespace mirapp
