#include "model/InstallRecords.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"

namespace mirapp
{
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
        return;
    }
    read (products, now);
}

bool InstallRecords::rescanIfDue (juce::Array<ProductState>& products, juce::int64 now)
{
    if (now - lastLook < rescanEveryMs)
        return false;
    lastLook = now;
    if (platform::folderStamp (folder) == stamp && now - lastRead < fullRescanEveryMs)
        return false;
    return read (products, now);
}
} // namespace mirapp
