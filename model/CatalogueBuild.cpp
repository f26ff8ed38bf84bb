#include "model/CatalogueBuild.h"

#include "data/DataFolder.h"
#include "data/InstallRecord.h"
#include "model/InstallRecords.h"
#include "model/ProductFilter.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"
#include "store/CatalogueSignature.h"
#include "store/JsonText.h"
#include "store/Picture.h"

#include <unordered_set>

namespace mirapp
{
BuiltCatalogue buildCatalogue (const juce::var& catalogue, const DataFolder& data)
{
    BuiltCatalogue built;
    built.issued = issuedOf (catalogue);
    built.offeredAppVersion = shownText (catalogue[key::app][key::version], textLimit::version);

    // The folder first: a record written while they are read changes it again.
    const auto records = data.installRecordsFolder();
    built.recordsStamp = platform::folderStamp (records);

    const auto* entries = catalogue[key::products].getArray();
    if (entries == nullptr)
        return built;

    built.products.ensureStorageAllocated (entries->size());
    std::unordered_set<juce::String> ids;
    for (const auto& entry : *entries)
    {
        // The id names the install record's file, so only a plain file name will do; a second entry
        // of one id would share the first one's record and work, so only the first counts.
        auto product = productFrom (entry);
        if (! isPlainFileName (product.id) || ! ids.insert (product.id).second)
            continue;

        ProductState state;
        state.product = std::move (product);
        state.searchText = searchTextOf (state.product);
        const auto record = InstallRecords::recordOf (state.product.id, records);
        state.installedVersion = record.version;
        state.installedScope = InstallRecords::scopeTaken (state.product, record.scope);
        if (const auto& url = state.product.pictureUrl; url.isNotEmpty())
            if (const auto kept = pictureCacheFile (url, data); kept.existsAsFile())
                state.picture = kept;
        built.products.add (std::move (state));
    }
    return built;
}
} // namespace mirapp
