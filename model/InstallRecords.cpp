#include "model/InstallRecords.h"

#include "data/DataFolder.h"
#include "installer/BundlePlacing.h"
#include "installer/InstallerKind.h"
#include "platform/Platform.h"
#include "store/Version.h"
#include "transfer/CurrentJob.h"

namespace mirapp
{
InstallRecords::~InstallRecords()
{
    // A rescan's records still on their way to the message thread find nobody to tell.
    masterReference.clear();
}

InstallRecord InstallRecords::recordOf (const juce::String& id, const juce::File& recordsFolder)
{
    return installRecordFrom (
        readTextFile (DataFolder::recordFileIn (recordsFolder, id), readLimit::smallText));
}

InstallScope InstallRecords::scopeTaken (const Product& product, InstallScope recorded)
{
    return product.userInstall ? recorded : InstallScope::allUsers;
}

namespace
{
/** Puts the record on the product; true when its installed version or scope changed. */
bool takeRecord (ProductState& product, const InstallRecord& record)
{
    const auto scope = InstallRecords::scopeTaken (product.product, record.scope);
    if (record.version == product.installedVersion && scope == product.installedScope
        && record.package == product.installedPackage)
        return false;
    product.installedVersion = record.version;
    product.installedScope = scope;
    product.installedPackage = record.package;
    return true;
}
} // namespace

bool InstallRecords::read (juce::Array<ProductState>& products, juce::int64 now)
{
    // The folder first: a record written while they are read changes it again.
    stamp = platform::folderStamp (folder);
    lastRead = now;
    ++reads;

    // The records are read afresh on every pass; only the folder is worked out once per pass.
    bool changed = false;
    for (auto& product : products)
        changed = takeRecord (product, recordOf (product.product.id, folder)) || changed;
    return changed;
}

void InstallRecords::readUnlessFolderMoved (juce::Array<ProductState>& products,
    const juce::String& builtStamp, juce::int64 now)
{
    // With no folder the stamp is empty, and one may have been made since.
    if (builtStamp.isNotEmpty() && platform::folderStamp (folder) == builtStamp)
    {
        stamp = builtStamp;
        lastRead = now;
        ++reads;
        return;
    }
    read (products, now);
}

juce::String InstallRecords::missingFilesLine (const ProductState& product)
{
    if (product.missingFiles <= 0)
        return {};
    return (product.missingFiles == 1 ? juce::String ("1 file of ")
                                      : juce::String (product.missingFiles) + " files of ")
           + product.product.name + (product.missingFiles == 1 ? " is missing." : " are missing.");
}

juce::String InstallRecords::stampOfFolders (const juce::StringArray& folders)
{
    juce::String stamp;
    for (const auto& path : folders)
        stamp << platform::folderStamp (juce::File (path)) << ";";
    return stamp;
}

InstallRecord InstallRecords::recordAsTheComputerSays (const InstallRecord& record, const ComputerWord& word)
{
    if (! word.told)
        return record;
    if (! word.installed)
        return {};
    // An entry that keeps no version still says the product is there; one that names the same
    // release as the record ("2.1-1", "2.1.0" for "2.1") leaves the record's words.
    const bool recordsRelease = record.version.isNotEmpty() && sameRelease (word.version, record.version);
    auto version = word.version.isNotEmpty() && ! recordsRelease ? word.version : record.version;
    if (version.isEmpty())
        version = "0";
    return { version, word.scope, record.package };
}

bool InstallRecords::rescanIfDue (const juce::Array<ProductState>& products, juce::int64 now)
{
    if (rescanning || now - lastLook < rescanEveryMs)
        return false;
    lastLook = now;
    const auto computerNow = computerWordStamp();
    if (platform::folderStamp (folder) == stamp && computerAsked && computerNow == computerStamp
        && stampOfFolders (placedFolders) == placedStamp && now - lastRead < fullRescanEveryMs)
        return false;

    Rescan rescan;
    rescan.ids.ensureStorageAllocated (products.size());
    for (const auto& product : products)
    {
        rescan.ids.add (product.product.id);
        rescan.methods.push_back (product.product.method);
        rescan.busy.push_back (product.operation.underway());
    }
    rescan.computerStamp = computerNow;
    rescan.startedAt = now;
    rescan.after = reads;
    rescan.writesBefore = writes;
    rescan.first = ! computerAsked;
    rescanning = true;

    jobs.add (
        [records = juce::WeakReference<InstallRecords> (this), recordsFolder = folder,
            shared = std::make_shared<Rescan> (std::move (rescan))]
        {
            // The computer's word goes into the records first, so the folder's stamp taken after
            // it already holds what that wrote.
            const auto count = (size_t) shared->ids.size();
            shared->found.reserve (count);
            shared->removedOutside.assign (count, false);
            shared->missingFiles.assign (count, 0);
            shared->placedBundles.assign (count, {});
            for (size_t i = 0; i < count; ++i)
            {
                if (currentJobShouldExit())
                    return;
                const auto& id = shared->ids[(int) i];
                const auto record = recordOf (id, recordsFolder);
                // While an operation runs, what the computer shows is half done.
                const bool placesItself =
                    installerKindOf (shared->methods[i]).removalRoute() == RemovalRoute::placedFiles;
                // What the app placed itself it keeps its own word on (and counts what is missing below).
                const auto word = shared->busy[i] || (placesItself && record.version.isNotEmpty())
                                      ? ComputerWord {}
                                      : computerWordOn (id, shared->methods[i], record.package);
                auto agreed = recordAsTheComputerSays (record, word);
                const auto file = DataFolder::recordFileIn (recordsFolder, id);
                if (agreed != record && agreed.version.isEmpty())
                {
                    shared->removedOutside[i] = file.deleteFile();
                    placedListFor (file).deleteFile();
                    agreed = shared->removedOutside[i] ? agreed : record;
                }
                else if (agreed != record && placesItself)
                {
                    // Found in the standard folders: from now on, what lies there is as placed. The
                    // list goes first, so that no record stands without it.
                    auto scope = agreed.scope;
                    const auto found = bundlesFoundIn (shared->methods[i], pluginRootsHere(), scope);
                    if (! writeTextFile (placedListFor (file), placedText (placedListOf (found)))
                        || ! writeTextFile (file, installRecordText (agreed)))
                    {
                        placedListFor (file).deleteFile();
                        agreed = record;
                    }
                }
                else if (agreed != record && ! writeTextFile (file, installRecordText (agreed)))
                {
                    agreed = record;
                }
                // What the app placed itself it counts itself, so that a card can offer to repair it.
                if (placesItself && agreed.version.isNotEmpty() && ! shared->busy[i])
                {
                    // What an earlier run left half placed; no operation of this one has begun yet.
                    if (shared->first)
                        finishInterruptedPlacing (shared->methods[i], pluginRootsHere());
                    const auto placed = placedFrom (readTextFile (
                        placedListFor (DataFolder::recordFileIn (recordsFolder, id)), readLimit::placedList));
                    shared->missingFiles[i] = placedFilesMissing (placed);
                    for (const auto& item : placed)
                        if (shared->methods[i].bundles.contains (item.path.getFileName()))
                            shared->placedBundles[i].add (item.path.getFullPathName());
                    for (const auto& item : placed)
                        if (item.folder)
                            shared->placedFolders.add (item.path.getFullPathName());
                }
                shared->found.push_back (agreed);
            }
            shared->stamp = platform::folderStamp (recordsFolder);
            shared->placedStamp = stampOfFolders (shared->placedFolders);
            juce::MessageManager::callAsync (
                [records, shared]
                {
                    if (auto* r = records.get(); r != nullptr && r->onRescanned)
                        r->onRescanned (std::move (*shared));
                });
        });
    return true;
}

bool InstallRecords::take (juce::Array<ProductState>& products, const Rescan& rescan)
{
    rescanning = false;
    computerStamp = rescan.computerStamp;
    computerAsked = true;
    // An operation that wrote a record since it started may have placed what it did not see.
    placedFolders = rescan.placedFolders;
    placedStamp = rescan.writesBefore == writes ? rescan.placedStamp : juce::String ("?");
    if (rescan.after != reads)
        return false;
    stamp = rescan.stamp;
    lastRead = rescan.startedAt;

    // Other products (a new catalogue, which reads its own records) leave it nothing to say.
    const auto count = rescan.found.size();
    if ((size_t) products.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (products.getReference ((int) i).product.id != rescan.ids[(int) i])
            return false;

    bool changed = false;
    for (size_t i = 0; i < count; ++i)
    {
        auto& product = products.getReference ((int) i);
        changed = takeRecord (product, rescan.found[i]) || changed;
        // Said once, on the card, until its next operation.
        if (rescan.removedOutside[i] && ! product.operation.underway())
        {
            product.toFinish = removedOutsideLine;
            changed = true;
        }
        // While an operation ran, or since one wrote its record, what it placed is the next rescan's.
        if (rescan.busy[i] || rescan.writesBefore != writes)
            continue;
        if (product.placedBundles != rescan.placedBundles[i])
        {
            product.placedBundles = rescan.placedBundles[i];
            changed = true;
        }
        // Said for as long as it holds.
        if (! product.operation.underway() && product.missingFiles != rescan.missingFiles[i])
        {
            if (product.toFinish == missingFilesLine (product))
                product.toFinish = {};
            product.missingFiles = rescan.missingFiles[i];
            if (product.missingFiles > 0 && product.toFinish.isEmpty())
                product.toFinish = missingFilesLine (product);
            changed = true;
        }
    }
    return changed;
}
} // namespace mirapp
