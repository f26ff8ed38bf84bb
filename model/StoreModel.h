#pragma once

#include "model/AccountSession.h"
#include "model/AppUpdate.h"
#include "model/CatalogueFeed.h"
#include "model/InstallRecords.h"
#include "model/JobQueue.h"
#include "model/OperationOutcome.h"
#include "model/OperationQueue.h"
#include "model/ProductPictures.h"
#include "model/ProductSort.h"
#include "model/ProductState.h"
#include "platform/Platform.h"
#include "store/Account.h"
#include "store/Store.h"

#include <juce_events/juce_events.h>

namespace mirapp
{
/** The app without its window: the catalogue's products and their local state, the account, the
    app's own update, the status line and every operation on them, with the job queues that run
    them. The application owns it and hands it to the view, which draws from it, calls its
    operations and hears what changed through its Listener. It is the façade of parts that each
    hold one concern and can be used alone: where the catalogue comes from and when it is asked for
    (CatalogueFeed, with CatalogueSchedule), the install records (InstallRecords), the operations
    and the shared bar over them (OperationQueue, with QueueProgress), the account
    (AccountSession), the app's own update (AppUpdate) and the pictures (ProductPictures). The store
    it asks (Store) and the folder its parts keep their files in (DataFolder) are passed in. What is
    left here is the products the parts share, carried over from one catalogue to the next, the
    status line and the timer.

    Threads:
    - The message thread owns every member and is the only one to read or write it; listeners are
      told on it.
    - Four one-thread queues run jobs, each one after another: the install queue (the operation
      queue's) downloads, unpacks and runs installers, the store queue sends store requests, so a
      sign-in or a catalogue request never waits for a download or an installer, and the pictures'
      own queue fetches them, and the install records' own reads them again at a rescan. A job
      touches no member: it works on copies made when it was queued and reports
   back with MessageManager::callAsync and a weak reference, checked on the message thread. What it shares is
   atomic: its product's cancel flag, which the message thread sets, and the kept catalogue's "issued", which
   the reading of the kept catalogue at start leaves for the requests queued behind it. Catalogues are read
   and made into products on the store queue; the message thread only swaps them in. */
class StoreModel : private juce::Timer
{
public:
    /** Told on the message thread of what changed. */
    struct Listener
    {
        virtual ~Listener() = default;
        /** The products were replaced (a catalogue arrived) or their install records read again. */
        virtual void productsChanged() {}
        /** One product's operation moved on: its phase or activity text. */
        virtual void productChanged (const juce::String& id) { juce::ignoreUnused (id); }
        /** The catalogue's state, or when it is next tried, changed. */
        virtual void catalogueStateChanged() {}
        virtual void accountChanged() {}
        virtual void statusChanged() {}
        /** The shared progress (the queue of operations or the app's own update) moved on. */
        virtual void progressChanged() {}
        /** A product's operation ended (done, failed or cancelled); told after its product is idle
            again and its record read. */
        virtual void operationEnded (const OperationOutcome& outcome) { juce::ignoreUnused (outcome); }
        /** A catalogue reload the user did not ask for found updates that were not offered before,
            each named "Name version". */
        virtual void updatesFound (const juce::StringArray& found) { juce::ignoreUnused (found); }
        /** A sign-in or registration was answered: error is empty when the account is now signed in. */
        virtual void signInFinished (const juce::String& error, bool created)
        {
            juce::ignoreUnused (error, created);
        }
    };

    /** store is where the catalogue and the account service are asked; data is the folder every part
        keeps its files in. */
    StoreModel (std::shared_ptr<Store> store, DataFolder data = DataFolder::ofThisUser());
    /** The real store (storeOverHttp) of the data folder. */
    explicit StoreModel (DataFolder data = DataFolder::ofThisUser());
    /** Stops every job at once but a log-out the user asked for, which gets up to three seconds of
        its own to reach the store. */
    ~StoreModel() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Reads the account, has the cached catalogue read on the store's queue (shown once it is),
        clears what an earlier run left in the downloads folder, asks the store for its catalogue
        and starts the timer that calls tick() every second (without it, for tests that call tick()
        on their own clock). */
    void start (bool withTimer = true);

    // The products.
    const juce::Array<ProductState>& products() const { return productStates; }
    /** Position of the product with this id, or -1. */
    int indexOf (const juce::String& id) const;
    /** How many installed products the catalogue offers a newer version of. */
    int updatesAvailable() const;
    /** Of those, the ones this user can install (outOfReach says which cannot): what Update all does. */
    int updatesWithinReach() const;
    /** True while any product has an operation queued or under way. */
    bool operationsUnderway() const { return operations.underway(); }

    /** The order the grid shows the products in, kept in the data folder ("sort.txt"). */
    ProductSort productSort() const { return sort; }
    /** Keeps the order for the next start and has the products shown in it. */
    void setProductSort (ProductSort newSort);

    // The catalogue.
    CatalogueState catalogueState() const;
    /** True while a catalogue request is under way. */
    bool catalogueLoading() const { return feed.requestUnderway(); }
    /** When the catalogue is next asked for after a failure (on clock()); 0 when it is not. */
    juce::int64 nextRetryMs() const { return feed.timing().nextRetryMs(); }
    /** What the store being out of reach means for now: "Could not reach the Mirelund store; trying
        again in 30 s." (without the retry when none is due). */
    juce::String unreachableLine() const { return feed.unreachableLine (clock()); }
    /** When the catalogue was last asked for (on clock()). */
    juce::int64 lastCatalogueMs() const { return feed.timing().lastRequestMs(); }
    /** When the catalogue is next asked for on the half-hourly round (on clock()). */
    juce::int64 nextReloadMs() const { return feed.timing().nextReloadMs(); }
    /** The "issued" of the catalogue shown; an older one is refused. */
    juce::int64 shownIssued() const { return feed.shownIssued(); }
    static constexpr juce::int64 firstRetryDelayMs = CatalogueSchedule::firstRetryDelayMs,
                                 longestRetryDelayMs = CatalogueSchedule::longestRetryDelayMs;
    /** The catalogue is reloaded every half hour, give or take reloadSpreadMs picked afresh each
        time (CatalogueSchedule). */
    static constexpr juce::int64 reloadEveryMs = CatalogueSchedule::reloadEveryMs,
                                 reloadSpreadMs = CatalogueSchedule::reloadSpreadMs;

    /** Fetches the catalogue in the background, caches it and applies it; returns at once. Asked for
        by the user, it says so and ends by telling how many updates there are. */
    void reloadCatalogue (bool askedByUser = false);
    /** Rebuilds the products and the app-update state from a catalogue document, here and now. */
    void applyCatalogue (const juce::var& catalogue);
    /** Swaps in products built elsewhere (buildCatalogue), carrying over the operations under way. */
    void applyBuilt (BuiltCatalogue built);
    /** Reads the install records again. */
    void rereadInstallRecords();
    /** What the timer does every second: every rescanEveryMs (unless paused) looks whether
        the install records' folder changed and has the records read again on a worker when it
        did, or when they were last read fullRescanEveryMs ago (the views hear when one changed);
        reloads the catalogue every half hour, and tries an unreachable store again when its time
        comes. */
    void tick();
    static constexpr juce::int64 rescanEveryMs = InstallRecords::rescanEveryMs,
                                 fullRescanEveryMs = InstallRecords::fullRescanEveryMs;
    /** The folder every part keeps its files in. */
    const DataFolder& dataFolder() const { return data; }

    /** True while the records read by a tick are on their way. */
    bool rescanUnderway() const { return records.rescanUnderway(); }

    /** True once start() has started the timer. */
    bool isTicking() const { return isTimerRunning(); }
    /** While paused (a form is open) the install records are not rescanned. */
    void setRescanPaused (bool paused) { rescanPaused = paused; }

    /** What the user may do to the computer, which decides whom an install is for; tests replace it. */
    platform::UserRights userRights = platform::currentUserRights();
    /** Whether standard rights are known to be refused (platform::standardRightsAreCertain), or have
        been: an install for all users was refused for this account. */
    bool standardRightsCertain = platform::standardRightsAreCertain();
    /** The rights to judge what can succeed by (outOfReach): standard ones only once they are known to
        be refused; before, the system is asked. */
    platform::UserRights reachRights() const
    {
        return userRights == platform::UserRights::standard && ! standardRightsCertain
                   ? platform::UserRights::administrator
                   : userRights;
    }
    /** Replaces them, and the views show what they now offer. */
    void setUserRights (platform::UserRights rights, bool certain = true)
    {
        userRights = rights;
        standardRightsCertain = certain;
        tell ([] (Listener& l) { l.productsChanged(); });
    }

    /** The time in milliseconds; tests replace it. */
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };

    // Operations on products; each finds the product by its id and ignores an unknown one. The id
    // is taken by value: the caller's text may belong to a view that the listeners told of the
    // operation rebuild while it starts.
    /** Downloads, unpacks and runs the product's installer for whom installScopeOf says, then records
        it. */
    void install (juce::String id);
    /** The same, for all users of the computer, whatever the product allows. */
    void installForAllUsers (juce::String id);
    /** Runs the product's installer to remove it (fetched as for an install), then deletes its
        record. */
    void remove (juce::String id);
    /** Stops the product's download, or its job before it starts; an installer that runs is not
        stopped. */
    void cancel (juce::String id);
    /** Queues an update of every product that has one, in catalogue order, one after another. */
    void updateAll();
    /** Runs the product's failed operation (install, update or removal) once more. */
    void retry (juce::String id);
    /** What the product's main button offers now (mainActionOf, for reachRights()): install,
        cancel, retry, or nothing. */
    void runMainAction (juce::String id);

    /** Told of every activity an operation reports (product id, text, progress value), after the
        product holds it. Optional; the tests listen here. */
    std::function<void (const juce::String&, const juce::String&, double)> onActivity;

    // The account.
    const Account& account() const { return session.account(); }
    /** Sends the sign-in (or, with create, the registration) in the background; signInFinished
        tells the outcome. */
    void signIn (const juce::String& email, const juce::String& password, bool create);
    /** Signs out here at once and tells the store in the background. */
    void signOut();

    // The app's own update.
    bool appUpdateAvailable() const { return appUpdate.available(); }
    juce::String appUpdateVersion() const { return appUpdate.version(); }
    bool appUpdateRunning() const { return appUpdate.running(); }
    /** Downloads the new app's installer in the background and starts it. */
    void updateApp() { appUpdate.start(); }
    /** Told once the new app's installer runs: the application, which ends so that the installer
        can replace it. */
    std::function<void()> onAppInstallerStarted;

    /** The shared progress: the queue of operations, or the app's own update. */
    const SharedProgress& sharedProgress() const { return barProgress; }

    // The status line.
    /** Writes the status line (empty text restores the default line); error marks a failure. */
    void report (const juce::String& text, bool error);
    /** The line of an operation's end or refusal: it stays until a newer one (a cancel does not
        replace another product's failure) or what the user asks for next. */
    void reportOperation (const juce::String& id, const juce::String& text, bool error);
    /** A line of work nobody asked for (a scheduled check): it replaces no operation's line and
        nothing while operations are under way. */
    void reportRoutine (const juce::String& text, bool error);
    juce::String statusText() const { return status; }
    bool statusIsError() const { return statusError; }

    /** The running application's version, or empty outside an application. */
    static juce::String runningVersion();

    // The queues.
    /** Queues a download, unpacking or installer job on the install queue (one thread, one job
        after another) and returns at once. */
    void runInstallJob (std::function<void()> job, const juce::String& name = {});
    /** Queues a store request on the store's own one-thread queue. A job named logoutJobName is
        still run, for a moment, when the model goes; every other is dropped or asked to stop. */
    void runStoreJob (std::function<void()> job, const juce::String& name = {});
    static constexpr const char* logoutJobName = AccountSession::logoutJobName;
    int installJobsQueued() const { return operations.jobsQueued(); }
    int storeJobsQueued() const { return storeJobs.size(); }

private:
    void timerCallback() override { tick(); }
    /** How the parts queue their jobs on the model's queues (the store's, the install queue). */
    JobRunner toStoreQueue();
    JobRunner toInstallQueue();
    /** Takes the kept catalogue, read on the store's queue: shown unless a catalogue already is. */
    void keptRead (bool kept, BuiltCatalogue built, const juce::String& problem);
    void answered (CatalogueFeed::Answer answer);
    /** Swaps the products in; validator is the store's for a catalogue it sent. */
    void showBuilt (BuiltCatalogue built, const CatalogueValidator& validator);
    /** Tells how the request that just ended went: the count of updates when the user asked. */
    void startFor (const juce::String& id, OperationQueue::Request request, InstallScope scope);
    void reportReload (bool askedByUser, const juce::StringArray& offeredBefore, bool mayBeNews);
    void pictureArrived (const juce::String& url, const juce::File& file);
    void operationEnded (const OperationOutcome& outcome);
    /** "Name version" of each product the catalogue offers an update of. */
    juce::StringArray offeredUpdates() const;
    void setProgress (SharedProgress progress);
    void productChanged (const juce::String& id);

    /** Calls every listener; one removed by an earlier call's doing is skipped. */
    template <typename Call>
    void tell (Call&& call)
    {
        const auto current = listeners;
        for (auto* listener : current)
            if (listeners.contains (listener))
                call (*listener);
    }

    juce::Array<Listener*> listeners;

    juce::Array<ProductState> productStates;

    juce::String startNotice; // for the status line once the first check has ended
    bool rescanPaused = false;
    ProductSort sort = ProductSort::recentlyUpdated;

    SharedProgress barProgress;

    juce::String status;
    bool statusError = false;
    juce::String statusOperationId; // the product whose operation the line tells of, if any

    JobQueue storeJobs; // store requests
    std::shared_ptr<Store> store;
    DataFolder data;
    CatalogueFeed feed;
    InstallRecords records { data };
    OperationQueue operations { productStates, clock, data };
    ProductPictures pictures { data };
    AccountSession session;
    AppUpdate appUpdate;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StoreModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreModel)
};
} // namespace mirapp
