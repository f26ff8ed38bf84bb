#pragma once

#include "model/CatalogueBuild.h"
#include "model/CatalogueSchedule.h"
#include "model/JobQueue.h"
#include "store/Store.h"

#include <atomic>
#include <juce_events/juce_events.h>

namespace mirapp
{
/** Where the catalogue the grid shows stands. */
enum class CatalogueState
{
    loading,        // nothing shown yet and a request is under way (or about to be)
    offline,        // nothing shown, the last request failed; nextRetryMs says when it is tried again
    empty,          // the store's catalogue has no products
    shown,          // the products of a catalogue the store sent in this run
    shownFromCache, // the products of the catalogue kept from an earlier run
};

/** Where the catalogue comes from: the one kept from an earlier run, read at start, and the store's,
    asked for on its schedule or when the user asks. Each is read, kept and made into products on
    the store's queue; the message thread only hears the result. It knows which catalogue is shown
    (its "issued" and validator) so that an older or unchanged one is not taken again. The model is
    made of it; it can be used alone over any Store.

    Used on the message thread; an answer after it is gone tells nobody. */
class CatalogueFeed
{
public:
    /** A request's answer, its catalogue made into products when there is a new one. */
    struct Answer
    {
        CatalogueReply reply; // its catalogue and answer text dropped once built
        BuiltCatalogue built;
        bool askedByUser = false;
        bool mayBeNews = false; // false for the run's first answer, which brings what the window opens with
        int recordWritesBefore = 0; // as given to request
    };

    /** runStoreJob queues a job on the store's queue; data holds the kept catalogue, the install
        records and the kept pictures. */
    CatalogueFeed (std::shared_ptr<Store> store, JobRunner runStoreJob, DataFolder data);
    ~CatalogueFeed();

    /** Reads the kept catalogue and builds its products on the store's queue; onKeptRead tells
        whether one was kept and checks out, and why not when it does not (and what of the data
        folder another account owns, foreignPartLine). The requests queued
        behind it refuse a catalogue older than the kept one. */
    void readKept();
    std::function<void (bool kept, BuiltCatalogue built, const juce::String& problem)> onKeptRead;

    /** Asks the store at now; onAnswer tells its answer. recordWrites is how many record writes the
        caller has seen, handed back with the answer. */
    void request (juce::int64 now, bool askedByUser, int recordWrites);
    std::function<void (Answer)> onAnswer;

    /** The answer failed: with nothing shown, the next try is planned, each one further off. */
    void failed (juce::int64 now, bool nothingShown) { schedule.failed (now, nothingShown); }
    /** The answer came: the retries start again at 30 s, and a new catalogue in it is the store's of
        this run. */
    void answered (const CatalogueReply& reply);
    /** A catalogue's products are shown (the kept one, the store's, or one a test gives); the
        store's comes with its validator, asked with next time. */
    void shown (juce::int64 issuedOfShown, const CatalogueValidator& validatorOfShown = {});

    /** Whether a request is due now (CatalogueSchedule::due), never while one is under way. */
    bool due (juce::int64 now, bool nothingShown) const { return schedule.due (now, nothingShown, loading); }
    CatalogueState state (bool nothingShown) const;
    /** "Could not reach the Mirelund store; trying again in 30 s." (without the retry when none is
        planned). */
    juce::String unreachableLine (juce::int64 now) const;

    bool requestUnderway() const { return loading; }
    /** True once a catalogue (the kept one, the store's, or one a test gives) is shown. */
    bool anyShown() const { return catalogueShown; }
    juce::int64 shownIssued() const { return issued; }
    const CatalogueSchedule& timing() const { return schedule; }

private:
    void replied (Answer answer);

    std::shared_ptr<Store> store;
    JobRunner runStoreJob;
    DataFolder data;
    CatalogueSchedule schedule;
    bool loading = false;        // a request is under way
    bool catalogueShown = false; // a catalogue (fetched, kept or given) is shown
    bool fetchedThisRun = false; // the catalogue shown came from the store in this run
    bool lastFetchFailed = false;
    bool firstAnswered = false; // the run's first request has had its answer
    juce::int64 issued = 0;
    CatalogueValidator validator; // of the catalogue shown, when it came from the store this run
    // The "issued" of the kept catalogue, left by the store's queue as it reads it at start.
    std::shared_ptr<std::atomic<juce::int64>> keptIssued = std::make_shared<std::atomic<juce::int64>> (0);

    JUCE_DECLARE_WEAK_REFERENCEABLE (CatalogueFeed)
    JUCE_DECLARE_NON_COPYABLE (CatalogueFeed)
};
} // namespace mirapp
