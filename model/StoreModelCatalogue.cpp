// Loading the catalogue and reading the install records: writes the products, the catalogue's
// cache and state, the retry delay, the app-update state and the status line.

#include "model/CatalogueBuild.h"
#include "model/DownloadMeter.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueCache.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/Picture.h"
#include "store/StoreClient.h"
#include "store/Version.h"

#include <unordered_map>
#include <unordered_set>

namespace mirapp
{
namespace
{
/** One sentence: why the answer was not used, and that the list shown stays. */
juce::String lastListStillShown (const juce::String& why)
{
    const auto reason = why.trimEnd();
    return (reason.endsWithChar ('.') ? reason.dropLastCharacters (1) : reason)
           + "; the last list is still shown.";
}
} // namespace

void StoreModel::reloadCatalogue (bool askedByUser)
{
    schedule.asked (clock());
    loading = true;
    tell ([] (Listener& l) { l.catalogueStateChanged(); });
    report (askedByUser ? "Checking the store..." : "Looking for plug-ins and updates...", false);

    runStoreJob (
        [model = juce::WeakReference<StoreModel> (this), askedByUser, shown = issued,
            validator = shownValidator, endedBefore = operationsEnded, keptIssued = keptIssued, store = store]
        {
            // What the user already has stays when the answer is no catalogue. The kept one may
            // still be on its way to the message thread: its number was left here.
            auto reply = store->catalogue (juce::jmax (shown, keptIssued->load()), validator);

            // A new catalogue is made into products here, so that the message thread only swaps
            // them in, however large it is.
            // It is kept before it is shown, so what the window shows (the app's update, for one)
            // is always in the kept copy too.
            auto built = std::make_shared<BuiltCatalogue>();
            if (reply.error.isEmpty() && ! reply.unchanged)
            {
                writeCatalogueCache (reply.answer);
                *built = buildCatalogue (reply.catalogue);
                reply.catalogue = juce::var();
                reply.answer = {};
            }

            juce::MessageManager::callAsync (
                [model, reply = std::move (reply), built, askedByUser, endedBefore]
                {
                    auto* m = model.get();
                    if (m == nullptr)
                        return;
                    // An operation that ended meanwhile wrote its record, perhaps after it was read
                    // and within the folder's clock tick: then the records are read again.
                    if (m->operationsEnded != endedBefore)
                        built->recordsStamp = {};
                    m->catalogueReplied (reply, std::move (*built), askedByUser);
                });
        });
}

void StoreModel::catalogueReplied (const CatalogueReply& reply, BuiltCatalogue built, bool askedByUser)
{
    const auto& error = reply.error;
    loading = false;
    lastFetchFailed = error.isNotEmpty();
    // The start's own check brings what the window opens with, over a kept list or none: nothing
    // in its answer is news. A later answer (after a start without the store, too) may be.
    const bool mayBeNews = std::exchange (startCheckAnswered, true);

    if (error.isNotEmpty())
    {
        // With nothing to show, the request is tried again after 30 s, then after twice as long
        // each time, up to half an hour.
        schedule.failed (clock(), productStates.isEmpty());
        tell ([] (Listener& l) { l.catalogueStateChanged(); });
        // The grid says the store is out of reach; a start's own news goes first in the line.
        if (startNotice.isNotEmpty())
            report (std::exchange (startNotice, {}), true);
        else
            report (productStates.isEmpty() ? error : lastListStillShown (error), true);
        return;
    }

    schedule.answered();
    const auto offeredBefore = offeredUpdates();

    // Unchanged since it came, the catalogue shown stays as it is, cache and all.
    if (! reply.unchanged)
    {
        fetchedThisRun = true;
        applyBuilt (std::move (built));
        shownValidator = reply.validator;
        pictures.prune (productStates);
    }
    else
    {
        tell ([] (Listener& l) { l.catalogueStateChanged(); });
    }

    reportReload (askedByUser, offeredBefore, mayBeNews);
}

void StoreModel::reportReload (bool askedByUser, const juce::StringArray& offeredBefore, bool mayBeNews)
{
    if (! askedByUser)
    {
        // A sign-in dropped at start is said once the first check has ended, where it stays.
        report (startNotice, startNotice.isNotEmpty());
        startNotice = {};
        juce::StringArray found;
        for (const auto& update : offeredUpdates())
            if (! offeredBefore.contains (update))
                found.add (update);
        if (! found.isEmpty() && mayBeNews)
            tell ([&found] (Listener& l) { l.updatesFound (found); });
    }
    else if (const auto updates = updatesAvailable(); updates == 0)
        report ("Everything is up to date.", false);
    else
        report (updates == 1 ? juce::String ("1 update is available.")
                             : juce::String (updates) + " updates are available.",
            false);
}

void StoreModel::applyCatalogue (const juce::var& catalogue)
{
    applyBuilt (buildCatalogue (catalogue));
}

void StoreModel::applyBuilt (BuiltCatalogue built)
{
    auto& records = built.products;

    // The first product of each id, as everywhere, found at once: a catalogue of any size is
    // applied in time linear in its length.
    std::unordered_map<juce::String, int> carried;
    carried.reserve ((size_t) productStates.size());
    for (int i = 0; i < productStates.size(); ++i)
        carried.emplace (productStates.getReference (i).product.id, i);

    for (auto& record : records)
    {
        // An operation under way carries over, with the means to cancel it.
        const auto previous = carried.find (record.product.id);
        if (previous == carried.end())
            continue;

        const auto& before = productStates.getReference (previous->second);
        record.activity = before.activity;
        record.phase = before.phase;
        record.operationVerb = before.operationVerb;
        record.operationScope = before.operationScope;
        // A refusal was about the entry as it was; the new one is judged at the next click.
        if (! before.refused)
        {
            record.failure = before.failure;
            record.failedRemoval = before.failedRemoval;
        }
        record.cancelled = before.cancelled;
        // A length heard from the download stays true while the download stays the same.
        if (before.product.download == record.product.download)
            record.announcedSize = before.announcedSize;
        // A picture that arrived meanwhile is kept.
        if (record.picture == juce::File() && before.product.pictureUrl == record.product.pictureUrl)
            record.picture = before.picture;
    }

    productStates.swapWith (records);
    arrived = true;
    issued = built.issued;
    shownValidator = {};

    appUpdate.offer (built.offeredAppVersion, runningVersion());

    // The records were read with the products; read again only if the folder changed since (or,
    // with no folder, may have been made).
    if (built.recordsStamp.isNotEmpty()
        && platform::folderStamp (installRecordsFolder()) == built.recordsStamp)
    {
        recordsStamp = built.recordsStamp;
        lastRecordsRead = clock();
    }
    else
    {
        readInstallRecords();
    }

    tell ([] (Listener& l) { l.catalogueStateChanged(); });
    pictures.fill (productStates);
    tell ([] (Listener& l) { l.productsChanged(); });
}

void StoreModel::pictureArrived (const juce::String& url, const juce::File& file)
{
    for (auto& record : productStates)
    {
        if (record.product.pictureUrl != url)
            continue;
        record.picture = file;
        const auto id = record.product.id;
        tell ([&id] (Listener& l) { l.productChanged (id); });
    }
}

void StoreModel::refreshLocal()
{
    readInstallRecords();
    tell ([] (Listener& l) { l.productsChanged(); });
}

bool StoreModel::readInstallRecords()
{
    // The folder first: a record written while they are read changes it again.
    const auto records = installRecordsFolder();
    recordsStamp = platform::folderStamp (records);
    lastRecordsRead = clock();

    // The records are read afresh on every pass; only the folder is worked out once per pass.
    bool changed = false;
    for (auto& record : productStates)
    {
        const auto file = installRecordFile (record.product.id, records);
        auto read = installRecordFrom (readTextFile (file, readLimit::smallText));
        if (read.version != record.installedVersion || read.scope != record.installedScope)
        {
            record.installedVersion = std::move (read.version);
            record.installedScope = read.scope;
            changed = true;
        }
    }
    return changed;
}

int StoreModel::updatesAvailable() const
{
    int count = 0;
    for (const auto& record : productStates)
        if (hasUpdate (record))
            ++count;
    return count;
}

juce::StringArray StoreModel::offeredUpdates() const
{
    juce::StringArray offered;
    for (const auto& record : productStates)
        if (hasUpdate (record))
            offered.add (record.product.name + " " + record.product.version);
    return offered;
}

juce::String StoreModel::unreachableLine() const
{
    if (schedule.nextRetryMs() <= 0)
        return juce::String (storeUnreachable) + ".";
    const auto wait = (double) juce::jmax ((juce::int64) 0, schedule.nextRetryMs() - clock()) / 1000.0;
    return juce::String (storeUnreachable) + "; trying again in " + DownloadMeter::duration (wait) + ".";
}

CatalogueState StoreModel::catalogueState() const
{
    if (! productStates.isEmpty())
        return fetchedThisRun ? CatalogueState::shown : CatalogueState::shownFromCache;
    if (loading)
        return CatalogueState::loading;
    if (lastFetchFailed)
        return CatalogueState::offline;
    return arrived ? CatalogueState::empty : CatalogueState::loading;
}
} // namespace mirapp
