// Installing, updating, removing and cancelling through the install pipeline; writes the products'
// phase and activity, the shared progress and the status line.

#include "installer/InstallPipeline.h"
#include "model/DownloadMeter.h"
#include "model/MainAction.h"
#include "model/NoticeText.h"
#include "model/ProductFilter.h"
#include "model/StoreModel.h"
#include "platform/Platform.h"
#include "store/CatalogueSignature.h"
#include "store/DataFolder.h"

namespace mirapp
{
void StoreModel::install (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
        startOperation (id, Operation::install,
            installScopeOf (productStates.getReference (index), userRights));
}

void StoreModel::installForAllUsers (juce::String id)
{
    startOperation (std::move (id), Operation::install, InstallScope::allUsers);
}

void StoreModel::remove (juce::String id)
{
    // Taken away from where it was put.
    if (const auto index = indexOf (id); index >= 0)
        startOperation (id, Operation::remove, productStates.getReference (index).installedScope);
}

void StoreModel::retry (juce::String id)
{
    if (const auto index = indexOf (id); index >= 0)
    {
        const auto& record = productStates.getReference (index);
        startOperation (id, record.failedRemoval ? Operation::remove : Operation::install,
            record.operationScope);
    }
}

void StoreModel::cancel (juce::String id)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;

    auto& record = productStates.getReference (index);
    if (! record.cancellable() || record.cancelled == nullptr)
        return;

    // The job sees this at its next block, or before it starts when it still waits.
    record.cancelled->store (true);
    record.activity = "Cancelling...";
    tell ([&id] (Listener& l) { l.productChanged (id); });
}

void StoreModel::updateAll()
{
    juce::StringArray outdated;
    for (const auto& record : productStates)
        if (hasUpdate (record) && record.phase == ProductPhase::idle)
            outdated.add (record.product.id);

    for (const auto& id : outdated)
        install (id);
}

bool StoreModel::operationsUnderway() const
{
    for (const auto& record : productStates)
        if (record.phase != ProductPhase::idle)
            return true;
    return false;
}

void StoreModel::showProgressOf (const juce::String& id, double value)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;
    queueProgress.shownId = id;
    queueProgress.shownValue = value;
    const auto& record = productStates.getReference (index);
    setProgress (queueProgress.bar (record.operationVerb, record.product.name, value));
}

void StoreModel::startOperation (juce::String id, Operation operation, InstallScope scope)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;

    auto& record = productStates.getReference (index);
    if (record.phase != ProductPhase::idle)
        return;

    const auto url = record.product.download.url;
    const auto name = record.product.name;

    // Refused at the click: said on the status line and kept on the card, where it happened.
    const auto refuse = [&] (const juce::String& why)
    {
        record.failure = why;
        record.failedRemoval = operation == Operation::remove;
        record.refused = true;
        tell ([&id] (Listener& l) { l.productChanged (id); });
        report (name + ": " + why, true);
    };

    // A removal through the registered uninstaller fetches nothing, so it needs no download.
    const bool fetches = operation != Operation::remove || removalFetchesInstaller();
    if (fetches && url.isEmpty())
    {
        refuse ("There is no " + platform::systemWord() + " download yet.");
        return;
    }

    // A product without a version is still recorded, so that it shows as installed.
    const auto version = record.product.version;
    const auto recorded = version.isNotEmpty() ? version : juce::String ("0");
    const auto checksum = record.product.download.checksum;

    // A signed catalogue vouches for a download only through its checksum.
    if (fetches && checksum.isEmpty() && trustedStoreKeys().signatureRequired())
    {
        refuse ("The catalogue gives no checksum for its download, so it cannot be fetched.");
        return;
    }

    const auto kind = operation == Operation::remove ? OperationKind::removal : installKindOf (record);
    const auto cancelled = std::make_shared<std::atomic<bool>> (false);

    // The shared progress covers every operation queued since it last stood still.
    queueProgress.queued (! operationsUnderway());
    record.operationVerb = kind == OperationKind::removal     ? "Removing"
                           : kind == OperationKind::reinstall ? "Reinstalling"
                           : kind == OperationKind::update    ? "Updating"
                                                              : "Installing";

    // Behind another job it only waits, and says so until its own turn comes.
    const bool waits = installJobs.size() > 0;
    const auto firstStep = fetches ? "Downloading..." : "Removing...";
    record.phase = waits     ? ProductPhase::waiting
                   : fetches ? ProductPhase::downloading
                             : ProductPhase::running;
    record.activity = waits ? "Waiting..." : firstStep;
    record.cancelled = cancelled;
    record.operationScope = scope;
    record.failure = {};
    record.failedRemoval = false;
    record.refused = false;
    tell ([&id] (Listener& l) { l.productChanged (id); });

    // The running step's label counts the newcomer at once.
    if (waits)
        showProgressOf (queueProgress.shownId, queueProgress.shownValue);
    else
        showProgressOf (id, 0.0);

    ProductOperation job { operation == Operation::remove,
        { url, checksum, downloadsFolder(), downloadNameFor (id) }, installRecordFile (id),
        { recorded, scope }, id };
    runInstallJob (
        [model = juce::WeakReference<StoreModel> (this), clock = clock, job, id, name, version, kind,
            cancelled, fetches]
        {
            const auto post = [model, id] (ProductPhase phase, const juce::String& text, double value,
                                  juce::int64 length = -1)
            {
                juce::MessageManager::callAsync (
                    [model, id, phase, text, value, length]
                    {
                        if (auto* m = model.get())
                            m->operationReported (id, phase, text, value, length);
                    });
            };

            if (! cancelled->load() && fetches)
                post (ProductPhase::downloading, "Downloading...", 0.0);
            DownloadMeter meter;
            const auto end = runProductOperation (
                job, *cancelled,
                [&] (const DownloadProgress& reading)
                {
                    if (meter.update (reading, clock()))
                        post (ProductPhase::downloading, meter.text(), reading.fraction(), reading.total);
                    return true;
                },
                [&] { post (ProductPhase::running, job.removal ? "Removing..." : "Installing...", -1.0); });

            juce::MessageManager::callAsync (
                [model, id, name, version, kind, end]
                {
                    // Said with the names of the product as it was queued: a catalogue reloaded
                    // meanwhile may have dropped it, and its record is still written.
                    if (auto* m = model.get())
                        m->operationFinished ({ id, name, version, kind, end.result, end.failure });
                });
        });
}

void StoreModel::operationReported (const juce::String& id, ProductPhase phase, const juce::String& text,
    double value, juce::int64 length)
{
    if (const auto index = indexOf (id); index >= 0)
    {
        auto& record = productStates.getReference (index);
        record.activity = text;
        record.phase = phase;
        if (length > 0)
            record.announcedSize = length;
        tell ([&id] (Listener& l) { l.productChanged (id); });
    }
    showProgressOf (id, value);

    if (onActivity)
        onActivity (id, text, value);
}

void StoreModel::operationFinished (const OperationOutcome& outcome)
{
    const bool failed = outcome.result == OperationOutcome::Result::failed;
    if (const auto index = indexOf (outcome.id); index >= 0)
    {
        auto& finished = productStates.getReference (index);
        finished.failure = outcome.failure;
        finished.failedRemoval = failed && outcome.kind == OperationKind::removal;
        finished.refused = false;
        finished.activity = {};
        finished.phase = ProductPhase::idle;
        finished.cancelled.reset();
    }

    // The bar is shared: it stays while another product still has work under way.
    queueProgress.ended();
    if (! operationsUnderway())
        setProgress ({});

    report (statusLineOf (outcome), failed);
    ++operationsEnded;
    refreshLocal();
    tell ([&outcome] (Listener& l) { l.operationEnded (outcome); });
}
} // namespace mirapp
