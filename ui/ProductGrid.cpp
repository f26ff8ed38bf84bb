#include "ui/ProductGrid.h"

#include "model/NoticeText.h"

#include "model/Counted.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

namespace mirapp
{
namespace
{
constexpr int cardHeight = GridShape::cardHeight;
constexpr int cardGap = GridShape::cardGap;
} // namespace

ProductGrid::ProductGrid (StoreModel& storeModel, PictureLoader& pictureLoader)
    : model (storeModel)
    , pictures (pictureLoader)
{
    viewport.setViewedComponent (&cardList, false);
    viewport.onVisibleAreaChanged = [this] { bindCards(); };
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setWantsKeyboardFocus (false); // the cards' buttons take the keyboard instead
    viewport.setMouseClickGrabsKeyboardFocus (false);
    cardList.setMouseClickGrabsKeyboardFocus (false);
    cardList.setTitle ("Plug-ins");
    addAndMakeVisible (viewport);

    tryAgainButton.onClick = [this] { model.reloadCatalogue (true); };
    tryAgainButton.setTitle ("Try reaching the Mirelund store again");
    // A click leaves the keyboard where it was, so the focus ring only follows the keyboard.
    tryAgainButton.setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (tryAgainButton);
    addChildComponent (loadingBar);

    // Whatever the model already holds is drawn at once; from now on it tells what changes.
    model.addListener (this);
    productsChanged();
}

ProductGrid::~ProductGrid()
{
    stopTimer();
    viewport.onVisibleAreaChanged = nullptr;
    model.removeListener (this);
}

void ProductGrid::productsChanged()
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

    list.order (products, model.productSort()); // before anything lays the grid out again
    showFiltered();
}

void ProductGrid::productChanged (const juce::String& id)
{
    if (const auto index = model.indexOf (id); index >= 0)
        if (auto* card = cardFor (index))
            bindCard (*card, index);
}

void ProductGrid::filterChanged (const juce::String& newQuery)
{
    query = newQuery;
    list.setQuery (query);
    showFiltered();
    viewport.setViewPosition (0, 0);
}

void ProductGrid::showFiltered()
{
    list.filter (model.products());
    updateState();
}

void ProductGrid::pictureReady (const juce::File& file)
{
    const auto& products = model.products();
    for (auto* card : cards)
        if (card->productIndex >= 0 && products.getReference (card->productIndex).picture == file)
            bindCard (*card, card->productIndex);
}

ProductCard* ProductGrid::cardFor (int productIndex) const
{
    for (auto* card : cards)
        if (card->productIndex == productIndex && productIndex >= 0)
            return card;
    return nullptr;
}

void ProductGrid::bindCard (ProductCard& card, int productIndex)
{
    const auto& product = model.products().getReference (productIndex);
    const auto id = product.product.id;
    card.productIndex = productIndex;
    // The catalogue may be reordered before a click, so each click names the product.
    card.onMain = [this, id] { model.runMainAction (id); };
    card.onOpen = [this, id]
    {
        if (onOpen)
            onOpen (id);
    };
    card.onMore = [this, id]
    {
        if (onMore)
            onMore (id);
    };
    card.picture = pictures.get (product.picture);
    card.rights = model.reachRights();
    card.set (product);
}

void ProductGrid::bindCards()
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

void ProductGrid::bindCardsOnce()
{
    const int rowPitch = cardHeight + cardGap;
    const auto sight = viewport.getViewArea();
    // A row more on each side, so that Tab and a short scroll find their cards already built.
    const int firstRow = juce::jmax (0, (sight.getY() - cardGap) / rowPitch - 1);
    const int lastRow = juce::jmax (0, sight.getBottom() / rowPitch + 1);
    const int columns = juce::jmax (1, shape.columns);
    const auto& shown = list.shown();
    const int first = juce::jmin (shown.size(), firstRow * columns);
    const int end = juce::jmin (shown.size(), (lastRow + 1) * columns);
    const auto inSight = [&] (int productIndex)
    {
        for (int slot = first; slot < end; ++slot)
            if (shown.getUnchecked (slot) == productIndex)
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
            if (const auto slot = shown.indexOf (card->productIndex); slot >= 0)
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
        const auto productIndex = shown.getUnchecked (slot);
        auto* card = cardFor (productIndex);
        if (card == nullptr)
        {
            if (spare.isEmpty())
            {
                card = cards.add (new ProductCard());
                // At once, before the next key, so that Tab always finds the next card built.
                card->onKeyboardFocus = [this]
                { bringIntoSight (juce::Component::getCurrentlyFocusedComponent()); };
                card->onMoveKey = [this, card] (const juce::KeyPress& key)
                { return moveKeyboard (*card, key); };
            }
            else
            {
                card = spare.removeAndReturn (spare.size() - 1);
            }
            cardList.addChildComponent (card);
            bindCard (*card, productIndex);
        }
        card->setBounds (slotBounds (slot));
        card->setVisible (true);
    }
}

bool ProductGrid::moveKeyboard (const ProductCard& from, const juce::KeyPress& key)
{
    const auto& shown = list.shown();
    const int slot = shown.indexOf (from.productIndex);
    const int columns = juce::jmax (1, shape.columns);
    if (slot < 0 || key.getModifiers().isAnyModifierKeyDown())
        return false;

    int target = slot;
    if (key.isKeyCode (juce::KeyPress::leftKey))
        target = slot - 1;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        target = slot + 1;
    else if (key.isKeyCode (juce::KeyPress::upKey))
        target = slot - columns;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        // From the last full row down to the last card, as file managers do.
        target = slot / columns < (shown.size() - 1) / columns ? juce::jmin (slot + columns, shown.size() - 1)
                                                               : slot;
    else if (key.isKeyCode (juce::KeyPress::homeKey))
        target = 0;
    else if (key.isKeyCode (juce::KeyPress::endKey))
        target = shown.size() - 1;
    else
        return false;

    // At an edge the key does nothing (nor scrolls).
    if (target < 0 || target >= shown.size() || target == slot)
        return true;

    // Its card is made once its row is in sight.
    const int rowPitch = cardHeight + cardGap;
    const juce::Rectangle<int> area (0, (target / columns) * rowPitch, 1, cardHeight + 2 * cardGap);
    const auto visible = viewport.getViewArea();
    if (area.getY() < visible.getY())
        viewport.setViewPosition (0, area.getY());
    else if (area.getBottom() > visible.getBottom())
        viewport.setViewPosition (0, area.getBottom() - visible.getHeight());
    bindCards();

    if (auto* card = cardFor (shown.getUnchecked (target)))
        card->grabKeyboardFocus();
    return true;
}

void ProductGrid::bringIntoSight (juce::Component* focused)
{
    if (focused == nullptr || ! cardList.isParentOf (focused))
        return;

    const auto area = cardList.getLocalArea (focused, focused->getLocalBounds()).expanded (0, 24);
    const auto visible = viewport.getViewArea();
    if (area.getY() < visible.getY())
        viewport.setViewPosition (0, juce::jmax (0, area.getY()));
    else if (area.getBottom() > visible.getBottom())
        viewport.setViewPosition (0, area.getBottom() - visible.getHeight());
}

juce::String ProductGrid::message() const
{
    switch (model.catalogueState())
    {
        case CatalogueState::shown:
        case CatalogueState::shownFromCache:
        {
            if (! list.shown().isEmpty())
                return {};

            if (const auto words = query.trim(); words.isNotEmpty())
                return "No plug-ins match \"" + words + "\".";
            if (list.view() == ProductView::installed)
                return "No plug-ins are installed yet.";
            if (list.view() == ProductView::updates)
                return updatesLine (0, model.appUpdateAvailable());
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

void ProductGrid::updateState()
{
    const auto state = model.catalogueState();
    tryAgainButton.setVisible (state == CatalogueState::offline);
    loadingBar.setVisible (state == CatalogueState::loading);

    // A screen reader hears how many products the list holds, or what the grid says instead.
    const auto shown = list.shown().size();
    const auto said = message();
    cardList.setDescription (said.isNotEmpty() ? said : counted (shown, "plug-in", "plug-ins") + " shown");

    runClockWhileNeeded();
    layOutSoon();
}

void ProductGrid::handleAsyncUpdate()
{
    ++layouts;
    layoutCards();
    repaint();
}

void ProductGrid::resized()
{
    cancelPendingUpdate(); // this pass is the one that was due
    ++layouts;
    viewport.setBounds (getLocalBounds());
    layoutCards();

    // Under the grid's message, when it has one.
    const auto centre = getLocalBounds().getCentre();
    tryAgainButton.setBounds (juce::Rectangle<int> (120, 36).withCentre (centre.translated (0, 40)));
    loadingBar.setBounds (juce::Rectangle<int> (220, 8).withCentre (centre.translated (0, 36)));
}

void ProductGrid::layoutCards()
{
    // Whether the scroll bar will show is worked out here, before the list changes size, so the
    // cards never wait for the viewport to notice.
    int width = viewport.getWidth();
    shape = gridShape (width, list.shown().size());
    if (shape.height > viewport.getHeight())
    {
        width = juce::jmax (0, width - viewport.getScrollBarThickness());
        shape = gridShape (width, list.shown().size());
    }

    cardList.setSize (width, shape.height);
    bindCards();
}

void ProductGrid::paint (juce::Graphics& g)
{
    if (const auto said = message(); said.isNotEmpty())
    {
        g.setColour (col::textDim);
        g.setFont (uiFont (16.0f, false));
        g.drawFittedText (said, getLocalBounds().withTrimmedBottom (40), juce::Justification::centred, 2);
    }
}

void ProductGrid::runClockWhileNeeded()
{
    // The offline grid counts down to its next try.
    if (! tryAgainButton.isVisible())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (1000);
}
} // namespace mirapp
