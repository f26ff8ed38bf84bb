#pragma once

#include "model/ProductRules.h"
#include "model/StoreModel.h"
#include "ui/Announcer.h"
#include "ui/AppLnF.h"
#include "ui/ClickShield.h"
#include "ui/DoubleClickGuard.h"
#include "ui/FilterBar.h"
#include "ui/HeaderBar.h"
#include "ui/HoverTooltips.h"
#include "ui/PictureLoader.h"
#include "ui/ProductDetails.h"
#include "ui/ProductGrid.h"
#include "ui/Sheet.h"
#include "ui/StatusStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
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

/** The main window's content: the header, the filter bar, the optional app-update banner, the grid
    of product cards (or, in its place, one product's details), the status strip and the sheet. Each
    part hears the model itself; the view places them, opens the menus, the details and the forms,
    and decides where the keyboard goes. It holds no state of the store's own. Everything runs on
    the message thread. */
class AppView
    : public juce::Component
    , private StoreModel::Listener
    , private juce::FocusChangeListener
    , private juce::ComponentListener
    , private juce::AsyncUpdater
{
public:
    explicit AppView (StoreModel& model);
    ~AppView() override;

    /** The model it shows and acts on. */
    StoreModel& model() const { return storeModel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Tab from the view itself (nothing in it has the keyboard yet) enters its controls; Ctrl+F
        goes to the search field. */
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    /** Lays out now what waits for the end of this turn of the message loop, the grid's too (for a
        caller that looks at once). */
    void layOutIfDue();
    /** How many times the view has been laid out (the grid counts its own). */
    int layoutPasses() const { return layouts; }

    /** Opens the product menu of the product at index. */
    void showMore (int index);
    /** The product menu for the product at index, as productMenuOf gives it: its name, then its
        install (for whom it may be), release notes and removal, each greyed with why where it cannot
        be done. */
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
    /** The banner's place; empty while there is none. */
    juce::Rectangle<int> bannerArea() const { return banner; }

    // The parts, for the tests that drive them.
    HeaderBar& header() { return headerBar; }
    FilterBar& filterBar() { return filterRow; }
    ProductGrid& grid() { return productGrid; }
    const ProductGrid& grid() const { return productGrid; }
    ProductDetails& details() { return detailsView; }
    StatusStrip& statusStrip() { return strip; }
    Sheet& sheet() { return sheetPanel; }
    ClickShield& shield() { return clickShield; }
    Announcer& announcer() { return announcements; }
    HoverTooltips& tooltips() { return hoverTips; }
    juce::TextButton& updateButton() { return updateAppButton; }
    DoubleClickGuard& updateButtonGuard() { return updateAppButtonGuard; }

private:
    /** Asks in the sheet whether to remove the product with this id, and removes it when told to. */
    void confirmRemove (const juce::String& id);
    /** Shows everything about the product in the grid's place; the keyboard goes with it. */
    void openDetails (const juce::String& id);
    /** Back to the grid, the keyboard where it was before. */
    void closeDetails();
    /** Says in the sheet that no browser could open the address, and copies it when asked. */
    void offerToCopy (const juce::String& address);
    void showAccountMenu();
    /** The banner's sentence. */
    juce::String bannerText() const;
    /** The window's title: "Mirelund Audio", with the number of waiting updates when there are any. */
    void showTitle();

    // What the model tells.
    void productsChanged() override;
    void productChanged (const juce::String& id) override;
    void progressChanged() override;
    void signInFinished (const juce::String& error, bool created) override;

    /** Lays the view out once, at the end of this turn of the message loop, however many changes
        of the model ask for it. */
    void layOutSoon() { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    int layouts = 0;

    /** Gives the keyboard back to the control that had it, when it can still take it; else to the
        fallback, when given and showing; else to the view's first control. */
    void returnKeyboardTo (juce::Component* before, juce::Component* fallback = nullptr);
    /** Scrolls a card that takes the keyboard into sight. */
    void globalFocusChanged (juce::Component* focused) override;
    /** The install records are not rescanned while a form is open. */
    void componentVisibilityChanged (juce::Component&) override;

    StoreModel& storeModel;
    AppLnF appLnF;
    PictureLoader pictures;             // the products' pictures, decoded
    HeaderBar headerBar { storeModel }; // the brand, the account and Refresh
    ProductGrid productGrid { storeModel, pictures };
    FilterBar filterRow { storeModel, productGrid.list, appLnF }; // the row under the header
    juce::TextButton updateAppButton { "Update app" };
    DoubleClickGuard updateAppButtonGuard { updateAppButton }; // the banner may come under a click
    ProductDetails detailsView;                                // in the grid's place while open
    juce::String detailsId;                                    // the product it shows
    juce::Component::SafePointer<juce::Component> focusBeforeDetails;
    StatusStrip strip { storeModel };       // the status line and the shared bar
    Announcer announcements { storeModel }; // what ended, told to a screen reader once
    Sheet sheetPanel;
    juce::Component::SafePointer<juce::Component> focusBeforeSheet;
    juce::String sheetProductId; // the product the open sheet is about, if any
    ClickShield clickShield;     // the rest of a double-click on a sheet's button
    HoverTooltips hoverTips { *this, 700 };
    juce::Rectangle<int> headerArea, filterArea, banner, statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppView)
};
} // namespace mirapp
