#pragma once

#include "model/ProductFilter.h"
#include "model/ProductState.h"
#include "store/Account.h"
#include "store/StoreClient.h"
#include "ui/AppLnF.h"
#include "ui/ProductCard.h"
#include "ui/Sheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** The product menu's items. */
enum class ProductMenuItem : int
{
    install = 2,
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

/** The main window's content and the owner of all application state: header, optional app-update
    banner, the grid of product cards, the status strip, the sheet and the one background worker.

    Its state is public because its operations are spread over several source files and the tests
    read it directly.

    Threads:
    - The message thread owns every member: components, productStates, account, the status line,
      progress and the timer. Only it reads or writes them.
    - Two one-thread pools run jobs, each one after another: `pool` downloads, unpacks and runs
      installers, `storePool` sends store requests, so a sign-in or a catalogue request never
      waits for a download or an installer. A job touches no member: it works on copies made when
      it was queued and reports back with MessageManager::callAsync and a SafePointer, checked on
      the message thread. The one thing it shares is its product's cancel flag, an atomic the
      message thread sets.
    - A detached reaper thread waits for a started app installer (or one the view stopped waiting
      for) so that it never lingers as a zombie; it touches nothing of the view. */
class AppView
    : public juce::Component
    , public juce::Timer
    , private juce::FocusChangeListener
{
public:
    AppView();
    ~AppView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Tab from the view itself (nothing in it has the keyboard yet) enters its controls; Ctrl+F
        goes to the search field. */
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    /** Positions the cards in as many columns as fit cards of 380 to 560 pixels, centred, and sizes
        the grid to hold them, leaving room for the scroll bar when they need it. */
    void layoutCards();

    /** Queues a download, unpacking or installer job on the installation queue (one thread, one
        job after another) and returns at once. Closing the view drops or stops them all. */
    void runJob (std::function<void()> job, const juce::String& name = {});

    /** Queues a store request (catalogue, sign-in, registration, log-out) on the store's own
        one-thread queue, so that it never waits behind a download or an installer. A job named
        logoutJobName is still run, for a moment, when the view closes; every other is dropped or
        asked to stop. */
    void runStoreJob (std::function<void()> job, const juce::String& name = {});

    static constexpr const char* logoutJobName = "logout";

    // Catalogue and local state.
    /** Fetches the catalogue in the background, caches it and applies it; returns at once. Asked for
        by the user, it says so and ends by telling how many updates there are. */
    void reloadCatalogue (bool askedByUser = false);
    /** How many installed products the catalogue offers a newer version of. */
    int updatesAvailable() const;
    /** Rebuilds the product records and the app-update state from a catalogue document. */
    void applyCatalogue (const juce::var& catalogue);
    /** Re-reads the install records and brings the cards, account and update buttons up to date. */
    void refreshLocal();
    /** Position of the first product with this id, or -1. */
    int indexOf (const juce::String& id) const;
    /** What the grid says while it shows no cards (loading, unreachable, empty, nothing matches);
        empty while it shows any. */
    juce::String gridMessage() const;
    /** Shows the cards the search and the view let through, and updates the view buttons' counts,
        "Update all" and the window's title. */
    void applyFilter();
    /** "Mirelund Audio", with the number of waiting updates when there are any. */
    juce::String windowTitle() const;
    /** Shows the grid's "Try again" button and loading bar as the grid's state asks. */
    void updateGridState();

    /** Why the grid has no cards when the catalogue has no products. */
    enum class EmptyGrid
    {
        loading,
        offline, // the last request failed; nextRetryMs says when it is tried again
        noProducts
    };
    EmptyGrid emptyGridReason() const;

    // Installation.
    /** Downloads, unpacks and runs the installer of the product at index, then records it. */
    void install (int index);
    /** Runs the installer of the product at index to remove it (fetched as for an install), then
        deletes its record. */
    void remove (int index);
    /** Asks in the sheet whether to remove the product at index, and removes it when told to. */
    void confirmRemove (int index);
    /** Stops the product's download, or its job before it starts; an installer that runs is not
        stopped. */
    void cancel (int index);
    /** Queues an update of every product that has one, in catalogue order, one after another. */
    void updateAll();

    enum class Operation
    {
        install,
        remove
    };
    /** Marks the product busy and queues the operation on the worker. */
    void startOperation (int index, Operation operation);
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
    /** Sends the sign-in or registration request in the background; the form waits meanwhile. */
    void login (const juce::String& email, const juce::String& password, bool create);
    /** Takes the store's answer to a sign-in or registration. */
    void loginReplied (const SignInReply& reply, bool created);
    /** The account menu: the Mirelund ID and "Log out". */
    juce::PopupMenu accountMenu();
    void showAccountMenu();
    /** Signs out here at once and tells the store in the background. */
    void signOut();

    // The app's own update.
    /** Downloads the new app's installer in the background, starts it and quits. */
    void updateApp();
    /** Takes the downloaded installer (or the reason there is none) and starts it; the app then
        says so and quits after quitDelayAfterAppUpdateMs. */
    void appUpdateArrived (const juce::String& error, const juce::File& installer);
    static constexpr int quitDelayAfterAppUpdateMs = 1200;

    /** True while the running job may go on: the view exists and is not closing. For use on the
        worker thread inside a job. */
    static bool jobMayContinue (const juce::Component::SafePointer<AppView>& view);

    /** Writes the status line (an empty text restores the default line); error draws it in red. */
    void report (const juce::String& text, bool error);

    /** The text the status line shows: statusText, or the default line when it is empty. */
    juce::String statusLine() const;

    /** The running application's version, or empty outside an application. */
    static juce::String runningVersion();

    /** The banner's sentence, and where it is drawn: from the margin to just before its button. */
    juce::String bannerText() const;
    juce::Rectangle<int> bannerTextArea() const;

    /** Where the status text is drawn: beside the progress bar while that is visible. */
    juce::Rectangle<int> statusTextArea() const;

    juce::OwnedArray<ProductCard> cards;
    juce::Array<ProductState> productStates;
    Account account;
    juce::String statusText;
    bool appUpdateAvailable = false;
    juce::String appUpdateVersion;
    Sheet sheet;
    AppLnF appLnF;
    juce::Image logo;
    juce::TextButton accountButton;
    juce::String accountLabel; // shortened in the middle on the button when it does not fit
    juce::TextButton refreshButton { "Refresh" };
    // The row under the header: search, the views and "Update all".
    juce::TextEditor searchField;
    juce::TextButton allButton { "All" }, installedButton { "Installed" }, updatesButton { "Updates" };
    juce::TextButton updateAllButton { "Update all" };
    ProductView productView = ProductView::all;
    juce::Rectangle<int> filterArea;
    juce::TextButton updateButton { "Update app" };
    juce::Viewport viewport;
    juce::Component grid;
    double progress = -1.0;
    juce::ProgressBar progressBar { progress };
    juce::String progressBarText;     // what the shared bar's label says
    int queueSize = 0, queueDone = 0; // operations queued since the bar last stood still, and done
    juce::String barProductId;        // the product whose step the bar shows, and its own part
    double barValue = 0.0;
    /** Puts the product's step on the shared bar: its label ("Updating 1 of 3 · Aurora Reverb ·
        44 %") and the part of the whole queue done (value is the product's own part; -1 while its
        installer runs). */
    void showOnSharedBar (const juce::String& id, double value);
    bool statusError = false;
    juce::ThreadPool pool { 1 };      // downloads, unpacking and installers
    juce::ThreadPool storePool { 1 }; // store requests
    juce::int64 lastCatalogueMs = 0;

    // The catalogue as the grid sees it. With nothing to show after a failed request, the request is
    // tried again after 30 s, then after twice as long each time, up to half an hour.
    bool catalogueLoading = false; // a request is under way
    bool catalogueArrived = false; // a catalogue (fetched or cached) has been applied
    juce::int64 shownIssued = 0;   // the "issued" of the catalogue shown; an older one is refused
    bool lastFetchFailed = false;
    juce::int64 retryDelayMs = 0, nextRetryMs = 0;
    static constexpr juce::int64 firstRetryDelayMs = 30000, longestRetryDelayMs = 1800000;
    /** The time in milliseconds; tests replace it. */
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
    juce::TextButton tryAgainButton { "Try again" };
    double loadingValue = -1.0;
    juce::ProgressBar loadingBar { loadingValue };
    // The view's tooltips, drawn and placed in its own look; it lies above every other child.
    juce::TooltipWindow tooltipWindow { this, 700 };
    juce::Rectangle<int> headerArea, bannerArea, statusArea;
    juce::Rectangle<int> brandArea; // the logo and the name, which the account button stops short of

    /** Told of every activity an installation reports (product id, text, progress value), after
        the card shows it. Optional; the tests listen here. */
    std::function<void (const juce::String&, const juce::String&, double)> onActivity;

    void timerCallback() override;

private:
    /** Scrolls a card that takes the keyboard into sight. */
    void globalFocusChanged (juce::Component* focused) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppView)
};
} // namespace mirapp
