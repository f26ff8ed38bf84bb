#include "model/InstallRecords.h"

#include "platform/Platform.h"
#include "store/CurrentJob.h"
#include "store/DataFolder.h"

#include <unordered_map>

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

bool InstallRecords::read (juce::Array<ProductState>& products, juce::int64 now)
{
    // The folder first: a record written while they are read changes it again.
    stamp = platform::folderStamp (folder);
    lastRead = now;
    ++reads;

    // The records are read afresh on every pass; only the folder is worked out once per pass.
    bool changed = false;
    for (auto& product : products)
    {
        auto record = recordOf (product.product.id, folder);
        if (record.version != product.installedVersion || record.scope != product.installedScope)
        {
            product.installedVersion = std::move (record.version);
            product.installedScope = record.scope;
            changed = true;
        }
    }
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

bool InstallRecords::rescanIfDue (const juce::Array<ProductState>& products, juce::int64 now)
{
    if (rescanning || now - lastLook < rescanEveryMs)
        return false;
    lastLook = now;
    if (platform::folderStamp (folder) == stamp && now - lastRead < fullRescanEveryMs)
        return false;

    Rescan rescan;
    rescan.ids.ensureStorageAllocated (products.size());
    for (const auto& product : products)
        rescan.ids.add (product.product.id);
    rescan.startedAt = now;
    rescan.after = reads;
    rescanning = true;

    jobs.add (
        [records = juce::WeakReference<InstallRecords> (this), recordsFolder = folder,
            shared = std::make_shared<Rescan> (std::move (rescan))]
        {
            // The folder first: a record written while they are read changes it again.
            shared->stamp = platform::folderStamp (recordsFolder);
            shared->found.reserve ((size_t) shared->ids.size());
            for (const auto& id : shared->ids)
            {
                if (currentJobShouldExit())
                    return;
                shared->found.push_back (recordOf (id, recordsFolder));
            }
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
    if (rescan.after != reads)
        return false;
    stamp = rescan.stamp;
    lastRead = rescan.startedAt;

    std::unordered_map<juce::String, size_t> positions;
    positions.reserve (rescan.found.size());
    for (size_t i = 0; i < rescan.found.size(); ++i)
        positions.emplace (rescan.ids[(int) i], i);

    bool changed = false;
    for (auto& product : products)
    {
        const auto found = positions.find (product.product.id);
        if (found == positions.end())
            continue;
        const auto& record = rescan.found[found->second];
        if (record.version != product.installedVersion || record.scope != product.installedScope)
        {
            product.installedVersion = record.version;
            product.installedScope = record.scope;
            changed = true;
        }
    }
    return changed;
}
} // namespace mirapp
