#include "model/MainAction.h"

#include "model/ProductFilter.h"
#include "platform/Platform.h"
#include "store/Catalogue.h"

namespace mirapp
{
MainAction mainActionOf (const ProductState& product)
{
    using Kind = MainAction::Kind;
    const bool busy = product.activity.isNotEmpty();
    const bool installed = product.installedVersion.isNotEmpty();
    const bool update = hasUpdate (product);
    const bool hasDownload = downloadAddress (product.info).isNotEmpty();

    if (product.cancellable())
        return { Kind::cancel, "Cancel", "Stop this download", false, true };

    if (product.failure.isNotEmpty() && ! busy && hasDownload)
        return { Kind::retry, "Try again", product.failedRemoval ? "Remove it again" : "Install it again",
            true, true };

    // A state in words, not a grey button that looks like one to press.
    if (installed && ! update)
        return { Kind::none, "Up to date", "Up to date. Reinstall from the ... menu.", false, false };

    if (! hasDownload)
        return { Kind::none, "Not available for " + platform::systemWord(),
            "No download for this system yet.", false, false };

    return { Kind::install,
        update ? "Update to " + product.info[key::version].toString() : juce::String ("Install"), {}, true,
        ! busy };
}
} // namespace mirapp
