#include "model/CatalogueFeed.h"

#include "data/DataFolder.h"
#include "model/DownloadMeter.h"
#include "model/NoticeText.h"
#include "store/CatalogueCache.h"

namespace mirapp
{
CatalogueFeed::CatalogueFeed (std::shared_ptr<Store> storeToAsk, JobRunner runner, DataFolder folder)
    : store (std::move (storeToAsk))
    , runStoreJob (std::move (runner))
    , data (std::move (folder))
{
}

CatalogueFeed::~CatalogueFeed()
{
    masterReference.clear();
}

void CatalogueFeed::readKept()
{
    // Read and made into products on the store's queue, ahead of the first request, so a large one
    // holds up neither the window's first showing nor the message loop.
    runStoreJob (
        [feed = juce::WeakReference<CatalogueFeed> (this), keptIssued = keptIssued, data = data]
        {
            const auto cached = readCatalogueCache (data);
            const bool kept = cached.problem.isEmpty() && data.catalogueCacheFile().existsAsFile();
            auto built = std::make_shared<BuiltCatalogue>();
            if (kept)
                *built = buildCatalogue (cached.catalogue, data);
            // The floor holds when the kept copy is gone or fails its check.
            keptIssued->store (juce::jmax (built->issued, issuedFloor (data)));
            // What another account made in the data folder is looked for here too, off the message
            // thread: the records folder may hold tens of thousands of files.
            auto problem = cached.problem;
            if (const auto foreign = firstForeignPart (data); foreign != juce::File())
                problem =
                    juce::StringArray { foreignPartLine (foreign), problem }.joinIntoString (" ").trim();
            juce::MessageManager::callAsync (
                [feed, built, kept, problem]
                {
                    if (auto* f = feed.get(); f != nullptr && f->onKeptRead)
                        f->onKeptRead (kept, std::move (*built), problem);
                });
        },
        {});
}

void CatalogueFeed::request (juce::int64 now, bool askedByUser, int recordWrites)
{
    schedule.asked (now);
    loading = true;

    runStoreJob (
        [feed = juce::WeakReference<CatalogueFeed> (this), askedByUser, shown = issued,
            shownValidator = validator, recordWrites, keptIssued = keptIssued, store = store, data = data]
        {
            // What the user already has stays when the answer is no catalogue. The kept one may
            // still be on its way to the message thread: its number was left here.
            auto reply =
                store->catalogue (juce::jmax (shown, keptIssued->load(), issuedFloor (data)), shownValidator);

            // A new catalogue is made into products here, so that the message thread only swaps
            // them in, however large it is. It is kept before it is shown, so what the window shows
            // (the app's update, for one) is always in the kept copy too.
            auto answer = std::make_shared<Answer>();
            if (reply.error.isEmpty() && ! reply.unchanged)
            {
                writeCatalogueCache (reply.answer, data);
                answer->built = buildCatalogue (reply.catalogue, data);
                if (trustedStoreKeys (data).signatureRequired())
                    raiseIssuedFloor (data, answer->built.issued);
                reply.catalogue = juce::var();
                reply.answer = {};
            }
            answer->reply = std::move (reply);
            answer->askedByUser = askedByUser;
            answer->recordWritesBefore = recordWrites;

            juce::MessageManager::callAsync (
                [feed, answer]
                {
                    if (auto* f = feed.get())
                        f->replied (std::move (*answer));
                });
        },
        {});
}

void CatalogueFeed::replied (Answer answer)
{
    loading = false;
    lastFetchFailed = answer.reply.error.isNotEmpty();
    answer.mayBeNews = std::exchange (firstAnswered, true);
    if (onAnswer)
        onAnswer (std::move (answer));
}

void CatalogueFeed::answered (const CatalogueReply& reply)
{
    schedule.answered();
    if (! reply.unchanged)
        fetchedThisRun = true;
}

void CatalogueFeed::shown (juce::int64 issuedOfShown, const CatalogueValidator& validatorOfShown)
{
    catalogueShown = true;
    issued = issuedOfShown;
    validator = validatorOfShown;
}

CatalogueState CatalogueFeed::state (bool nothingShown) const
{
    if (! nothingShown)
        return fetchedThisRun ? CatalogueState::shown : CatalogueState::shownFromCache;
    if (loading)
        return CatalogueState::loading;
    if (lastFetchFailed)
        return CatalogueState::offline;
    return catalogueShown ? CatalogueState::empty : CatalogueState::loading;
}

juce::String CatalogueFeed::unreachableLine (juce::int64 now) const
{
    if (schedule.nextRetryMs() <= 0)
        return juce::String (storeUnreachable) + ".";
    const auto wait = (double) juce::jmax ((juce::int64) 0, schedule.nextRetryMs() - now) / 1000.0;
    return juce::String (storeUnreachable) + "; trying again in " + DownloadMeter::duration (wait) + ".";
}
} // namespace mirapp
