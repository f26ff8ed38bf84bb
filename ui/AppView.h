#pragma once

#include "model/GridShape.h"
#include "model/ProductList.h"
#include "model/ProductState.h"
#include "model/StoreModel.h"
#include "ui/Announcer.h"
#include "ui/AppLnF.h"
#include "ui/DoubleClickGuard.h"
#include "ui/FilterBar.h"
#include "ui/GridViewport.h"
#include "ui/HeaderBar.h"
#include "ui/HoverTooltips.h"
#include "ui/PictureLoader.h"
#include "ui/ProductCard.h"
#include "ui/ProductDetails.h"
#include "ui/Sheet.h"
#include "ui/StatusStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The product menu's items. */
enum class ProductMenuItem : int
{
    install = 2,
    installForAllUsers = 3,
    releaseNotes = 4,
    remove = 6
};

/** The sign-in form's buttons, in order. */
enum class LoginChoice : int
{
    logIn = 0,
    create = 1,
    cancel = 2
};

/** The account menu's items. */
enum class AccountMenuItem : int
{
    logOut = 1
};

/** The main window's content: header, optional app-update banner, the grid of product cards, the
    status strip and the sheet. It draws from the model, calls the model's operations and hears
    what changed as the model's listener; it holds no state of the store's own. Everything runs on
    the message thread. */
class AppView
    : public juce::Component
    , private StoreModel::Listener
    , private juce::Timer
    , private juce::FocusChangeListener
    , private juce::ComponentListener
    , private juce::AsyncUpdater
{
public:
    explicit AppView (StoreModel& model);
    ~AppView() override;

    StoreModel& model;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Tab from the view itself (nothing in it has the keyboard yet) enters its controls; Ctrl+F
        goes to the search field. */
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    /** Lays out now what waits for the end of this turn of the message loop (for a caller that
        looks at once). */
    void layOutIfDue() { handleUpdateNowIfNeeded(); }
    /** How many times the view has been laid out, cards included. */
    int layoutPasses() const { return layouts; }

    /** What the grid says while it shows no cards (loading, unreachable, empty, nothing matches);
        empty while it shows any. */
    juce::String gridMessage() const;
    /** Opens the product menu of the product at index. */
    void showMore (int index);
    /** The product menu for the product at index: its name, "Install" or "Reinstall", and the
        release notes when it has any. */
    juce::PopupMenu productMenu (int index);
    /** Acts on the product menu's result for the product with this id, wherever it now stands. */
    void productMenuChosen (const juce::String& id, int result);

    // Sign-in and the account menu.
    /** Opens the sign-in form; an empty explanation shows the default one. */
    void showLogin (const juce::String& explanation);
    /** Acts on the sign-in form's buttons (0 log in, 1 create, 2 cancel). */
    void loginFormChosen (int choice);
    /** The account menu: the Mirelund ID and "Log out". */
    juce::PopupMenu accountMenu();

    /** Where the banner's sentence is drawn: from the margin to just before its button. */
    juce::Rectangle<int> bannerTextArea() const;

    bool clockRunning() const { return isTimerRunning(); }

    /** The cards built: one for each product shown in or next to the grid's visible part (and
        one that holds the keyboard), the others hidden until a scroll needs them. A catalogue of
        any size costs only the cards a window can show. */
    juce::OwnedArray<ProductCard> cards;
    /** The card that shows the product at this position of the model; nullptr while it has none
        (filtered out, or scrolled far from sight). */
    ProductCard* cardFor (int productIndex) const;
    /** Which of the model's products the grid shows, in the order it shows them. */
    ProductList productList;
    ProductDetails details; // in the grid's place while open
    PictureLoader pictures; // the products' pictures, decoded
    juce::String detailsId; // the product it shows
    juce::Component::SafePointer<juce::Component> focusBeforeDetails;
    Sheet sheet;
    juce::Component::SafePointer<juce::Component> focusBeforeSheet;
    AppLnF appLnF;
    HeaderBar header { model };                         // the brand, the account and Refresh
    FilterBar filterBar { model, productList, appLnF }; // the row under the header
    juce::Rectangle<int> filterArea;
    juce::TextButton updateButton { "Update app" };
    DoubleClickGuard updateButtonGuard { updateButton }; // the banner may come under a click
    GridViewport viewport; // a scroll hands the cards on to the products that come into sight
    CardList grid;
    StatusStrip statusStrip { model }; // the status line and the shared bar
    Announcer announcer { model };     // what ended, told to a screen reader once
    juce::TextButton tryAgainButton { "Try again" };
    double loadingValue = -1.0;
    juce::ProgressBar loadingBar { loadingValue };
    HoverTooltips tooltips { *this, 700 };
    juce::Rectangle<int> headerArea, bannerArea, statusArea;

private:
    // The view's own steps, which nothing outside it takes.
    /** Positions the cards in as many columns as fit cards of 380 to 560 pixels, centred, and sizes
        the grid to hold them, leaving room for the scroll bar when they need it. */
    void layoutCards();
    /** A new search or view: the grid shows what it lets through from the top. */
    void filterChanged();
    /** Shows the cards the search and the view let through, and updates the window's title. */
    void applyFilter();
    /** "Mirelund Audio", with the number of waiting updates when there are any. */
    juce::String windowTitle() const;
    /** Shows the grid's "Try again" button and loading bar as the catalogue's state asks. */
    void updateGridState();
    /** Asks in the sheet whether to remove the product with this id, and removes it when told to. */
    void confirmRemove (const juce::String& id);
    /** Shows everything about the product in the grid's place; the keyboard goes with it. */
    void openDetails (const juce::String& id);
    /** Back to the grid, the keyboard where it was before. */
    void closeDetails();
    /** What the main button of a card or of the details does for the product. */
    void mainActionFor (const juce::String& id);
    static constexpr int minimumNewPasswordLength = 8;
    void showAccountMenu();
    /** The banner's sentence. */
    juce::String bannerText() const;

    // What the model tells.
    void productsChanged() override;
    void productChanged (const juce::String& id) override;
    void catalogueStateChanged() override;
    void progressChanged() override;
    void signInFinished (const juce::String& error, bool created) override;

    /** Lays the view out once, at the end of this turn of the message loop, however many changes
        of the model ask for it. */
    void layOutSoon() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    int layouts = 0;

    /** Repaints what moves with the clock: the running bar and the offline grid's countdown. */
    void timerCallback() override;
    /** The clock runs only while one of them shows, so an idle view does not wake for it. */
    void runClockWhileNeeded();
    /** Gives the keyboard back to the control that had it, when it can still take it; else to the
        fallback, when given and showing; else to the view's first control. */
    void returnKeyboardTo (juce::Component* before, juce::Component* fallback = nullptr);
    /** Scrolls a card that takes the keyboard into sight. */
    void globalFocusChanged (juce::Component* focused) override;
    void bringIntoSight (juce::Component* focused);

    /** Gives the products in and next to the visible part of the grid their cards, taking them
        from the products that left it. */
    void bindCards();
    void bindCardsOnce();
    bool bindingCards = false, bindAgain = false;
    void bindCard (ProductCard& card, int productIndex);
    GridShape shape {}; // as laid out last
    /** The install records are not rescanned while a form is open. */
    void componentVisibilityChanged (juce::Component&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppView)
};
} // namespace mirapp
