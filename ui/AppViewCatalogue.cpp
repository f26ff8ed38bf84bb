// Loading the catalogue and reading the local state: writes productStates, cards, the catalogue's
// cache, the retry delay, the app-update state, the grid's state and the status line.

#include "model/DownloadMeter.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"
#include "store/StoreClient.h"
#include "store/Version.h"
#include "ui/AppView.h"

namespace mirapp
{
// Fetches the catalogue in a job, then turns the reply into product records, cards and messages on
// the message thread. A good reply goes to the disk cache, through applyCatalogue, which rebuilds
// the records, and refreshLocal, which adds the installed versions and matches the cards, to
// applyFilter, which decides what is visible. A failed reply leaves the records as they are and
// changes only the grid's state, the retry time and the status line. Cards and records share
// positions, so card i belongs to record i.
void AppView::reloadCatalogue (bool askedByUser)
{
    lastCatalogueMs = clock();
    // Set before updateGridState, because emptyGridReason tests this flag first and an empty grid
    // then shows the loading bar.
    catalogueLoading = true;
    updateGridState();
    report (askedByUser ? "Checking the store..." : "Looking for plug-ins and updates...", false);

    // shownIssued is copied into the job here, so the job reads no member of the view while it
    // fetches.
    runStoreJob (
        [view = juce::Component::SafePointer<AppView> (this), askedByUser, issued = shownIssued]
        {
            // What the user already has stays when the answer is no catalogue.
            const auto reply = fetchCatalogue (issued);

            juce::MessageManager::callAsync (
                [view, reply, askedByUser]
                {
                    if (view == nullptr)
                        return;

                    // Both flags change before the grid is updated: with loading still true, a
                    // failed fetch would go on showing the loading bar instead of "Try again".
                    view->catalogueLoading = false;
                    view->lastFetchFailed = reply.error.isNotEmpty();

                    if (reply.error.isNotEmpty())
                    {
                        if (view->productStates.isEmpty())
                        {
                            // Each failure in a row doubles the wait up to the longest one: a
                            // first delay d gives d, 2d, 4d and so on. This happens only while
                            // there are no products; with a list on show, a failure leaves the
                            // delay and the retry time alone.
                            view->retryDelayMs = view->retryDelayMs == 0 ? firstRetryDelayMs
                                                                         : juce::jmin (view->retryDelayMs * 2,
                                                                             longestRetryDelayMs);
                            view->nextRetryMs = view->clock() + view->retryDelayMs;
                        }
                        view->updateGridState();
                        view->report (view->productStates.isEmpty()
                                          ? reply.error
                                          : reply.error + "  (showing the last list)",
                            true);
                        return;
                    }

                    // updateApp reads the app's entry from this file, so it is written before
                    // applyCatalogue can show the update button for the new version.
                    writeTextFile (catalogueCacheFile(), juce::JSON::toString (reply.catalogue, false, 15));
                    // The next run of failures starts again from the first delay, and a retry time
                    // of zero keeps the countdown out of gridMessage.
                    view->retryDelayMs = 0;
                    view->nextRetryMs = 0;
                    // Comes before the updates are counted below, since the count depends on the
                    // new records and their installed versions.
                    view->applyCatalogue (reply.catalogue);

                    if (! askedByUser)
                        view->report ({}, false);
                    else if (const auto updates = view->updatesAvailable(); updates == 0)
                        view->report ("Everything is up to date.", false);
                    else
                        view->report (updates == 1 ? juce::String ("1 update is available.")
                                                   : juce::String (updates) + " updates are available.",
                            false);
                });
        });
}

// Builds the new records beside the old ones and swaps them in at the end. A catalogue whose
// products entry is not an array gives an empty list.
void AppView::applyCatalogue (const juce::var& catalogue)
{
    juce::Array<ProductState> records;

    if (const auto* products = catalogue[key::products].getArray())
    {
        for (const auto& entry : *products)
        {
            // The id names the install record's file, so only a plain file name will do.
            const auto id = entry[key::id].toString();
            if (! isPlainFileName (id))
                continue;

            ProductState record;
            record.info = readableEntry (entry);
            record.searchText = searchTextOf (record.info);

            // An operation under way carries over, with the means to cancel it.
            if (const auto previous = indexOf (id); previous >= 0)
            {
                // This reference points into the old list, which stays in place until the swap
                // after the loop; indexOf searches that same list.
                const auto& before = productStates.getReference (previous);
                record.activity = before.activity;
                record.phase = before.phase;
                record.cancelled = before.cancelled;
            }

            records.add (record);
        }
    }

    productStates.swapWith (records);
    catalogueArrived = true;
    shownIssued = issuedOf (catalogue);

    appUpdateVersion = shownText (catalogue[key::app][key::version], textLimit::version);
    appUpdateAvailable = appUpdateVersion.isNotEmpty() && isNewerVersion (appUpdateVersion, runningVersion());

    refreshLocal();
}

// Brings installed versions, cards and account label in line with the records. The versions are
// read first because the cards are given copies or views of complete records, and applyFilter
// comes last because it needs one card for each record.
void AppView::refreshLocal()
{
    // The records are read afresh on every pass; only the folder is worked out once per pass.
    const auto records = installRecordsFolder();
    for (auto& record : productStates)
    {
        const auto file = installRecordFile (record.info[key::id].toString(), records);
        record.installedVersion = readTextFile (file, readLimit::smallText).trim();
    }

    // OwnedArray deletes the card it removes, and a deleted component leaves its parent. With 5
    // cards and 3 products, the last two cards go and the first three are reused.
    while (cards.size() > productStates.size())
        cards.removeLast();

    while (cards.size() < productStates.size())
        grid.addAndMakeVisible (cards.add (new ProductCard()));

    for (int i = 0; i < productStates.size(); ++i)
    {
        const auto id = productStates.getReference (i).info[key::id].toString();
        // A reused card may have belonged to another product, so its callbacks are replaced along
        // with its contents.
        auto* card = cards[i];
        // The catalogue may be reordered before a click, so each click finds the product afresh.
        card->onInstall = [this, id] { install (indexOf (id)); };
        card->onCancel = [this, id] { cancel (indexOf (id)); };
        card->onMore = [this, id] { showMore (indexOf (id)); };
        card->set (productStates.getReference (i));
    }

    accountLabel = account.token.isNotEmpty() ? account.email : juce::String ("Log in  /  Mirelund ID");
    updateButton.setVisible (appUpdateAvailable);
    updateButton.setButtonText ("Update app to " + appUpdateVersion);

    applyFilter();
}

// Filtering hides cards without removing them, so positions still match the records. The update
// counts ignore the filter and cover the whole catalogue.
void AppView::applyFilter()
{
    const auto query = searchField.getText();
    for (int i = 0; i < cards.size() && i < productStates.size(); ++i)
        cards[i]->setVisible (productShown (productStates.getReference (i), productView, query));

    const auto updates = updatesAvailable();
    updatesButton.setButtonText ("Updates (" + juce::String (updates) + ")");
    updateAllButton.setButtonText ("Update all (" + juce::String (updates) + ")");
    updateAllButton.setVisible (updates > 0);

    // Until the view sits in a window, the top-level component is no TopLevelWindow, the cast
    // gives null and the title is left for a later pass.
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent()); window != nullptr)
        window->setName (windowTitle());

    updateGridState();
    resized();
    repaint();
}

// No updates give the plain name, 1 gives "Mirelund Audio (1 update)" and 3 give "Mirelund Audio
// (3 updates)".
juce::String AppView::windowTitle() const
{
    const auto updates = updatesAvailable();
    if (updates == 0)
        return "Mirelund Audio";

    return "Mirelund Audio (" + juce::String (updates) + (updates == 1 ? " update)" : " updates)");
}

int AppView::updatesAvailable() const
{
    int count = 0;
    for (const auto& record : productStates)
        if (hasUpdate (record))
            ++count;
    return count;
}

juce::String AppView::gridMessage() const
{
    // With products present, a grid without visible cards is down to the filter. The search text
    // is tested before the view, so a search within "Installed" that finds nothing names the
    // query.
    if (! productStates.isEmpty())
    {
        for (auto* card : cards)
            if (card->isVisible())
                return {};

        if (const auto query = searchField.getText().trim(); query.isNotEmpty())
            return "No plug-ins match \"" + query + "\".";
        if (productView == ProductView::installed)
            return "No plug-ins are installed yet.";
        if (productView == ProductView::updates)
            return "Everything is up to date.";
        return {};
    }

    switch (emptyGridReason())
    {
        case EmptyGrid::loading:
            return "Loading the catalogue...";
        case EmptyGrid::offline:
        {
            juce::String message = "Could not reach the Mirelund store.";
            // The remaining milliseconds become seconds and never drop below zero: a retry at
            // 12000 seen at 4500 gives 7.5, and one already past gives 0.
            if (nextRetryMs > 0)
                message << " Trying again in "
                        << DownloadMeter::duration (
                               (double) juce::jmax ((juce::int64) 0, nextRetryMs - clock()) / 1000.0)
                        << ".";
            return message;
        }
        case EmptyGrid::noProducts:
            break;
    }
    return "No plug-ins are available yet.";
}

// Loading outranks an earlier failure, so a retry shows as loading and not as offline. Before any
// catalogue has arrived, the answer is also loading; noProducts needs one that was applied.
AppView::EmptyGrid AppView::emptyGridReason() const
{
    if (catalogueLoading)
        return EmptyGrid::loading;
    if (lastFetchFailed)
        return EmptyGrid::offline;
    return catalogueArrived ? EmptyGrid::noProducts : EmptyGrid::loading;
}

// The button and the bar never show together, as each needs a different reason, and neither shows
// once there are products.
void AppView::updateGridState()
{
    const bool empty = productStates.isEmpty();
    tryAgainButton.setVisible (empty && emptyGridReason() == EmptyGrid::offline);
    loadingBar.setVisible (empty && emptyGridReason() == EmptyGrid::loading);
    resized();
    repaint();
}

// Finds the first record with the id, or gives -1. Positions change with each new catalogue, so
// the cards' callbacks keep the id and look the position up at the click.
int AppView::indexOf (const juce::String& id) const
{
    for (int i = 0; i < productStates.size(); ++i)
        if (productStates.getReference (i).info[key::id].toString() == id)
            return i;

    return -1;
}
} // namespace mirapp
