// What the catalogue's answers and the install records do to the products: each new catalogue
// carries over the operations under way, and each answer says how it went on the status line.

#include "installer/InstallerFinder.h"
#include "installer/ProgramRunner.h"
#include "model/NoticeText.h"
#include "model/ProductFilter.h"
#include "model/ProductRules.h"
#include "model/StoreModel.h"

#include <unordered_map>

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
    feed.request (clock(), askedByUser, records.writesSoFar());
    tell ([] (Listener& l) { l.catalogueStateChanged(); });
    if (askedByUser)
        report ("Checking the store...", false);
    else
        reportRoutine ("Looking for plug-ins and updates...", false);
}

void StoreModel::answered (CatalogueFeed::Answer answer)
{
    const auto& reply = answer.reply;
    const auto& error = reply.error;

    if (error.isNotEmpty())
    {
        // With nothing to show, the request is tried again after 30 s, then after twice as long
        // each time, up to half an hour.
        feed.failed (clock(), productStates.isEmpty());
        tell ([] (Listener& l) { l.catalogueStateChanged(); });
        // The grid says the store is out of reach; a start's own news goes first in the line.
        if (startNotice.isNotEmpty())
            report (std::exchange (startNotice, {}), true);
        else if (answer.askedByUser || productStates.isEmpty())
            report (productStates.isEmpty() ? error : lastListStillShown (error), true);
        else
            reportRoutine (lastListStillShown (error), true);
        return;
    }

    feed.answered (reply);
    const auto offeredBefore = offeredUpdates();

    // Unchanged since it came, the catalogue shown stays as it is, cache and all.
    if (! reply.unchanged)
    {
        // An operation that ended meanwhile wrote its record, perhaps after it was read and within
        // the folder's clock tick: then the records are read again.
        if (records.writesSoFar() != answer.recordWritesBefore)
            answer.built.recordsStamp = {};
        showBuilt (std::move (answer.built), reply.validator);
        pictures.prune (productStates);
    }
    else
    {
        tell ([] (Listener& l) { l.catalogueStateChanged(); });
    }

    reportReload (answer.askedByUser, offeredBefore, answer.mayBeNews);
}

void StoreModel::reportReload (bool askedByUser, const juce::StringArray& offeredBefore, bool mayBeNews)
{
    if (! askedByUser)
    {
        // A sign-in dropped at start is said once the first check has ended, where it stays.
        if (startNotice.isNotEmpty())
            report (std::exchange (startNotice, {}), true);
        else if (status == "Looking for plug-ins and updates...")
            reportRoutine ({}, false);
        juce::StringArray found;
        for (const auto& update : offeredUpdates())
            if (! offeredBefore.contains (update))
                found.add (update);
        if (! found.isEmpty() && mayBeNews)
            tell ([&found] (Listener& l) { l.updatesFound (found); });
    }
    else
        report (updatesLine (updatesAvailable(), appUpdateAvailable()), false);
}

void StoreModel::applyCatalogue (const juce::var& catalogue)
{
    applyBuilt (buildCatalogue (catalogue, data));
}

void StoreModel::applyBuilt (BuiltCatalogue built)
{
    showBuilt (std::move (built), {});
}

void StoreModel::showBuilt (BuiltCatalogue built, const CatalogueValidator& validator)
{
    auto& incoming = built.products;

    // Each id's product found at once: a catalogue of any size is
    // applied in time linear in its length.
    std::unordered_map<juce::String, int> carried;
    carried.reserve ((size_t) productStates.size());
    for (int i = 0; i < productStates.size(); ++i)
        carried.emplace (productStates.getReference (i).product.id, i);

    for (auto& record : incoming)
    {
        // The product's operation carries over whole, under way or ended, with the means to cancel it.
        const auto previous = carried.find (record.product.id);
        if (previous == carried.end())
            continue;

        const auto& before = productStates.getReference (previous->second);
        record.operation = before.operation;
        // A refusal was about the entry as it was; the new one is judged at the next click.
        if (before.operation.refused)
            record.operation = {};
        // A length heard from the download stays true while the download stays the same.
        if (before.product.download != record.product.download)
            record.operation.size = 0;
        record.toFinish = before.toFinish;
        record.missingFiles = before.missingFiles;
        record.placedBundles = before.placedBundles;
        // A picture that arrived meanwhile is kept.
        if (record.picture == juce::File() && before.product.pictureUrl == record.product.pictureUrl)
            record.picture = before.picture;
    }

    productStates.swapWith (built.products);
    feed.shown (built.issued, validator);

    appUpdate.offer (built.offeredAppVersion, runningVersion());

    // The records were read with the products; read again only if the folder changed since.
    records.readUnlessFolderMoved (productStates, built.recordsStamp, clock());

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

void StoreModel::rereadInstallRecords()
{
    records.read (productStates, clock());
    tell ([] (Listener& l) { l.productsChanged(); });
}

void StoreModel::operationEnded (const OperationOutcome& outcome)
{
    const bool failed = outcome.result == OperationOutcome::Result::failed;
    // Cancelling one product leaves another's failure readable.
    const bool replacesNothingFailed =
        ! (outcome.result == OperationOutcome::Result::cancelled && statusError
            && statusOperationId.isNotEmpty() && statusOperationId != outcome.id);
    if (replacesNothingFailed)
        reportOperation (outcome.id, statusLineOf (outcome), failed);
    // Refused for this account: what else waits for the same rights is taken out before it downloads,
    // and nothing more is offered that needs them.
    if (failed && outcome.failure == allUsersNotAllowed && ! standardRightsCertain)
    {
        standardRightsCertain = true;
        juce::StringArray waiting;
        for (const auto& record : productStates)
            if (record.operation.step == OperationStep::queued
                && record.operation.scope == InstallScope::allUsers)
                waiting.add (record.product.id);
        for (const auto& id : waiting)
        {
            operations.cancel (id);
            operations.refuse (id, OperationQueue::Request::install, allUsersNotAllowed);
        }
        tell ([] (Listener& l) { l.productsChanged(); });
    }
    records.written();
    rereadInstallRecords();
    tell ([&outcome] (Listener& l) { l.operationEnded (outcome); });
}

int StoreModel::updatesAvailable() const
{
    int count = 0;
    for (const auto& record : productStates)
        if (hasUpdate (record))
            ++count;
    return count;
}

int StoreModel::updatesWithinReach() const
{
    int count = 0;
    for (const auto& record : productStates)
        if (hasUpdate (record) && ! outOfReach (record, reachRights()))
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

CatalogueState StoreModel::catalogueState() const
{
    return feed.state (productStates.isEmpty());
}
} // namespace mirapp
