#pragma once

#include "model/GridShape.h"
#include "model/ProductList.h"
#include "model/StoreModel.h"
#include "ui/GridViewport.h"
#include "ui/PictureLoader.h"
#include "ui/ProductCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The grid of product cards in its scrolling frame, or what it says while it shows none (loading,
    unreachable with its "Try again", empty, nothing matches). It hears the model itself: a new
    catalogue, new records or a new sort order the list again, an operation's step redraws its
    product's card, the catalogue's state changes what it says. Only the products in and next to
    the visible part have cards, handed on as the grid scrolls, so a catalogue of any size costs
    only the cards a window can show. It lays itself out once per turn of the message loop,
    however many changes ask for it. */
class ProductGrid
    : public juce::Component
    , private StoreModel::Listener
    , private juce::Timer
    , private juce::AsyncUpdater
{
public:
    /** pictures decodes the products' pictures; it outlives the grid. */
    ProductGrid (StoreModel& model, PictureLoader& pictures);
    ~ProductGrid() override;

    /** A card's click on the product's name or picture, and on its "...", with the product's id. */
    std::function<void (const juce::String&id)> onOpen, onMore;

    /** A new search or view: shows what they let through, from the top. */
    void filterChanged (const juce::String& query);
    /** What the grid says while it shows no cards; empty while it shows any. */
    juce::String message() const;
    /** The card that shows the product at this position of the model; nullptr while it has none
        (filtered out, or scrolled far from sight). */
    ProductCard* cardFor (int productIndex) const;
    /** The cards built: one for each product shown in or next to the visible part (and one that
        holds the keyboard), the others hidden until a scroll needs them. */
    const juce::OwnedArray<ProductCard>& builtCards() const { return cards; }
    /** A picture was decoded: the cards of the products that show it take it. */
    void pictureReady (const juce::File& file);
    /** Scrolls a card that takes the keyboard into sight. */
    void bringIntoSight (juce::Component* focused);
    /** Moves the keyboard from a card to the one an arrow key, Home or End points at in the grid's
        order (Up and Down by a row); false for any other key. */
    bool moveKeyboard (const ProductCard& from, const juce::KeyPress& key);

    /** Lays out now what waits for the end of this turn of the message loop. */
    void layOutIfDue() { handleUpdateNowIfNeeded(); }
    /** How many times the cards have been laid out. */
    int layoutPasses() const { return layouts; }
    bool clockRunning() const { return isTimerRunning(); }

    void resized() override;
    void paint (juce::Graphics&) override;
    /** A screen reader sees the list and what is shown in its place, not a frame around them. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    /** Which of the model's products the grid shows, in the order it shows them. */
    ProductList list;
    GridViewport viewport; // a scroll hands the cards on to the products that come into sight
    CardList cardList;     // what the viewport holds
    juce::TextButton tryAgainButton { "Try again" };
    double loadingValue = -1.0;
    juce::ProgressBar loadingBar { loadingValue };

private:
    void productsChanged() override;
    void productChanged (const juce::String& id) override;
    void catalogueStateChanged() override { updateState(); }

    /** Shows the cards the search and the view let through. */
    void showFiltered();
    /** Shows "Try again" and the loading bar as the catalogue's state asks, and tells a screen
        reader how many products the list holds. */
    void updateState();
    /** Positions the cards in as many columns as fit cards of 380 to 560 pixels, centred, and sizes
        the list to hold them, leaving room for the scroll bar when they need it. */
    void layoutCards();
    /** Gives the products in and next to the visible part their cards, taking them from the
        products that left it. */
    void bindCards();
    void bindCardsOnce();
    void bindCard (ProductCard& card, int productIndex);
    /** The clock runs only while the offline grid counts down, so an idle grid does not wake. */
    void runClockWhileNeeded();
    void timerCallback() override { repaint(); }
    void layOutSoon() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    StoreModel& model;
    PictureLoader& pictures;
    juce::OwnedArray<ProductCard> cards;
    juce::String query; // the search, for what the grid says when nothing matches
    GridShape shape {}; // as laid out last
    bool bindingCards = false, bindAgain = false;
    int layouts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductGrid)
};
} // namespace mirapp
