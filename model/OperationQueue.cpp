/*
 * Runs installs, updates and removals one at a time on a background queue and keeps each product's
 * operation record in step with them. start checks the request, writes a fresh record and queues a
 * job; the job works on copies and posts its readings and its end to the message thread, where
 * reported and finished write them to the product and call the listeners. The product list, the
 * waiting entries and the shared progress are therefore touched on the message thread only. Two
 * flags cross between the threads: one asks a job to stop, the other settles whether the job or
 * cancel ends an operation that is still waiting.
 */
#include "model/OperationQueue.h"

#include "data/DataFolder.h"
#include "installer/InstallPipeline.h"
#include "installer/InstallerKind.h"
#include "model/DownloadMeter.h"
#include "model/NoticeText.h"
#include "model/ProductRules.h"
#include "platform/Platform.h"
#include "store/CatalogueSignature.h"

namespace mirapp
{
OperationQueue::OperationQueue (juce::Array<ProductState>& productsToWorkOn,
    const std::function<juce::int64()>& clockToRead, DataFolder folder)
    : products (productsToWorkOn)
    , clock (clockToRead)
    , data (std::move (folder))
{
}

OperationQueue::~OperationQueue()
{
    // Readings still on their way to the message thread find nobody to tell.
    masterReference.clear();
}

// The id is taken by value, so it stays valid through the callbacks below even if they replace the
// string it came from.
void OperationQueue::cancel (juce::String id)
{
    const auto index = indexOfProduct (products, id);
    if (index < 0)
        return;

    // An operation already installing or removing is past stopping, and one that has ended has no
    // flag, so both are left alone.
    auto& record = products.getReference (index);
    if (! record.operation.cancellable() || record.operation.cancelFlag == nullptr)
        return;

    // Still waiting its turn, it is taken out now rather than when the job before it ends.
    if (const auto turn = waiting.find (id); turn != waiting.end() && ! turn->second.taken->exchange (true))
    {
        // A copy, because finished erases this waiting entry and goes on reading the outcome
        // afterwards. The exchange above lets exactly one side win: if the job has set taken
        // first, this branch is skipped and the job is asked to stop through its flag.
        const auto outcome = turn->second.cancelled;
        struct ThisJob : juce::ThreadPool::JobSelector
        {
            juce::String name;
            bool isJobSuitable (juce::ThreadPoolJob* job) override { return job->getJobName() == name; }
        } thisJob;
        // The name is how the pool finds the job, so it must be built by jobNameOf here just as in
        // queueJob. The timeout of 0 avoids blocking the message thread; should the worker pick
        // the job up at this very moment, it finds taken set and returns without doing anything.
        thisJob.name = jobNameOf (id);
        jobs.removeAll (0, &thisJob);
        finished (outcome);
        return;
    }

    // The job sees this at its next block.
    record.operation.cancelFlag->store (true);
    // The step is left as it is until the job reports its end through finished, so the product
    // still counts as under way.
    record.operation.activity = "Cancelling...";
    changed (id);
}

void OperationQueue::refuse (const juce::String& id, Request request, const juce::String& why)
{
    // A running operation's record must not be overwritten by a refusal, so this does nothing
    // while one is under way.
    const auto index = indexOfProduct (products, id);
    if (index < 0 || products.getReference (index).operation.underway())
        return;

    // Said on the status line and kept on the card, where it happened.
    auto& record = products.getReference (index);
    record.operation.kind = request == Request::remove ? OperationKind::removal : installKindOf (record);
    record.operation.step = OperationStep::failed;
    record.operation.failure = why;
    record.operation.refused = true;
    changed (id);
    report (record.product.name + ": " + why, true);
}

bool OperationQueue::underway() const
{
    for (const auto& record : products)
        if (record.operation.underway())
            return true;
    return false;
}

// Every job given here shares the one thread with the product operations, so an operation started
// after it waits its turn too.
void OperationQueue::runJob (std::function<void()> job, const juce::String& name)
{
    jobs.add (std::move (job), name);
}

void OperationQueue::showProgressOf (const juce::String& id)
{
    const auto index = indexOfProduct (products, id);
    if (index < 0)
        return;
    // Remembered so that start can redraw the bar for the running product when another one joins
    // the queue.
    progress.shownId = id;
    const auto& record = products.getReference (index);
    if (onProgress)
        onProgress (progress.bar (record.operation.verb(), record.product.name, record.operation.fraction));
}

// An empty answer means the operation may start. Without a fetch none of the checks apply;
// otherwise the first that fails gives the sentence shown, with a missing download tested before
// the installer and the checksum.
juce::String OperationQueue::whyNotStartable (const ProductState& record, bool fetches) const
{
    if (! fetches)
        return {};
    if (record.product.download.url.isEmpty())
        return "There is no " + platform::systemWord() + " download yet.";
    if (const auto why = installerKindOf (record.product.method).unrunnableFor (record.product.method);
        why.isNotEmpty())
        return why;
    if (unvouchedDownload (record.product.download.checksum, data))
        return "The catalogue gives no checksum for its download, so it cannot be fetched.";
    return {};
}

void OperationQueue::start (juce::String id, Request request, InstallScope scope)
{
    const auto index = indexOfProduct (products, id);
    if (index < 0)
        return;

    // From here on the record is changed in place. The test for work under way turns away a second
    // click, so a product has at most one operation at a time.
    auto& record = products.getReference (index);
    if (record.operation.underway())
        return;

    // A removal through the registered uninstaller fetches nothing, so it needs no download.
    const bool fetches =
        request != Request::remove
        || installerKindOf (record.product.method).removalRoute() == RemovalRoute::installerAgain;
    if (const auto why = whyNotStartable (record, fetches); why.isNotEmpty())
    {
        refuse (id, request, why);
        return;
    }

    // Settled while the record still shows the state before the operation, and carried in the
    // outcome, so the words at the end match what was set out to do.
    const auto kind = request == Request::remove ? OperationKind::removal : installKindOf (record);

    // The shared progress covers every operation queued since it last stood still.
    progress.queued (! underway());

    // Behind another job it only waits, and says so until its own turn comes. A new operation
    // starts afresh: nothing of the last one stays but the download's announced size.
    const bool waits = jobs.size() > 0;
    Operation next;
    next.kind = kind;
    next.scope = scope;
    // With nothing ahead, the first step is shown at once instead of waiting for the job's first
    // reading. A removal that fetches nothing goes straight to removing.
    next.step = waits     ? OperationStep::queued
                : fetches ? OperationStep::downloading
                          : OperationStep::removing;
    next.activity = firstLineOf (next.step);
    // -1 means no share can be given yet, while 0 starts the bar.
    next.fraction = waits ? -1.0 : 0.0;
    next.size = record.operation.size;
    next.cancelFlag = std::make_shared<std::atomic<bool>> (false);
    // Replaced only now: the old size had to be read first, and progress.queued had to ask
    // underway() before this operation counted as under way itself.
    record.operation = std::move (next);
    record.toFinish = {};
    changed (id);

    // The running step's label counts the newcomer at once.
    showProgressOf (waits ? progress.shownId : id);

    // A product without a version is still recorded, so that it shows as installed.
    const auto& product = record.product;
    // The "0" goes into the install record only; the outcome below keeps the empty version, so the
    // notices do not mention a version 0.
    const auto recorded = product.version.isNotEmpty() ? product.version : juce::String ("0");
    // The outcome is prepared as cancelled, which is what cancel hands to finished if the job
    // never gets its turn. A job that does run overwrites the result.
    queueJob ({ request == Request::remove,
                  { product.download.url, product.download.checksum, data.downloadsFolder(),
                      downloadNameFor (id, product.method), product.method },
                  data.installRecordFile (id), { recorded, scope, {} }, id },
        { id, product.name, product.version, kind, OperationOutcome::Result::cancelled, {}, false, {} },
        record.operation.cancelFlag, fetches);
}

void OperationQueue::queueJob (const ProductOperation& job, const OperationOutcome& queued,
    std::shared_ptr<std::atomic<bool>> cancelled, bool fetches)
{
    // Shared by the job and the waiting entry, so either can claim the operation. The entry stays
    // until finished erases it, even while the job runs; by then taken is true, which sends cancel
    // to the other flag.
    const auto taken = std::make_shared<std::atomic<bool>> (false);
    waiting[queued.id] = { taken, queued };

    runJob (
        [queue = juce::WeakReference<OperationQueue> (this), clock = clock, job, queued, cancelled, fetches,
            taken]
        {
            // Cancelled while it waited: it has ended already.
            if (taken->exchange (true))
                return;

            // Called on the worker. The weak reference is looked up only inside the posted call,
            // on the message thread where the queue is destroyed, so the queue cannot vanish
            // between the test and the use.
            const auto post = [queue, id = queued.id] (const Reading& reading)
            {
                juce::MessageManager::callAsync (
                    [queue, id, reading]
                    {
                        if (auto* q = queue.get())
                            q->reported (id, reading);
                    });
            };

            // Moves a queued product from "Waiting..." to its download. It is skipped if Cancel
            // was pressed already, and for a removal without a download, which must not claim to
            // be fetching.
            if (! cancelled->load() && fetches)
                post ({ OperationStep::downloading, {}, 0.0 });
            // The captured job is const inside the lambda, so a copy takes the callback. That
            // callback refers to locals of this run, which outlive the call to
            // runProductOperation.
            auto toRun = job;
            toRun.source.onUnpacking = [&] { post ({ OperationStep::unpacking }); };
            DownloadMeter meter;
            const auto end = runProductOperation (
                toRun, *cancelled,
                [&] (const DownloadProgress& reading)
                {
                    // The meter decides which readings are worth a message, so the message thread
                    // is not sent every block. The answer is true regardless, as stopping goes
                    // through the cancelled flag.
                    if (meter.update (reading, clock()))
                        post (
                            { OperationStep::downloading, meter.text(), reading.fraction(), reading.total });
                    return true;
                },
                [&] { post ({ job.removal ? OperationStep::removing : OperationStep::installing }); });

            // Said with the names of the product as it was queued: a catalogue reloaded meanwhile
            // may have dropped it, and its record is still written.
            auto outcome = queued;
            outcome.result = end.result;
            outcome.failure = end.failure;
            outcome.restartNeeded = end.restartNeeded;
            outcome.placedBundles = end.placedBundles;
            // Posted after the readings from the same thread, so finished has the last word and no
            // late reading puts the product back under way.
            juce::MessageManager::callAsync (
                [queue, outcome]
                {
                    if (auto* q = queue.get())
                        q->finished (outcome);
                });
        },
        jobNameOf (queued.id));
}

void OperationQueue::reported (const juce::String& id, const Reading& reading)
{
    // A reading without words of its own, such as unpacking, takes the step's standard line.
    const auto text = reading.text.isNotEmpty() ? reading.text : firstLineOf (reading.step);
    if (const auto index = indexOfProduct (products, id); index >= 0)
    {
        auto& operation = products.getReference (index).operation;
        operation.step = reading.step;
        operation.activity = text;
        operation.fraction = reading.fraction;
        // Later steps carry no size, so the length the download announced is kept instead of being
        // reset.
        if (reading.size > 0)
            operation.size = reading.size;
        changed (id);
    }
    showProgressOf (id);

    // Told even when a reloaded catalogue no longer lists the product, since its job is still
    // running.
    if (onActivity)
        onActivity (id, text, reading.fraction);
}

void OperationQueue::finished (const OperationOutcome& outcome)
{
    const bool failed = outcome.result == OperationOutcome::Result::failed;
    // The product may have left the list meanwhile; the waiting entry, the progress and the
    // listeners are still seen to below.
    if (const auto index = indexOfProduct (products, outcome.id); index >= 0)
    {
        auto& finished = products.getReference (index);
        auto& operation = finished.operation;
        operation.step = failed                                                  ? OperationStep::failed
                         : outcome.result == OperationOutcome::Result::cancelled ? OperationStep::cancelled
                                                                                 : OperationStep::done;
        operation.kind = outcome.kind;
        operation.failure = outcome.failure;
        // This failure came from a run, not from a refusal at the click, so trying again may help.
        operation.refused = false;
        operation.activity = {};
        operation.fraction = -1.0;
        operation.cancelFlag.reset();
        finished.toFinish = toFinishLineOf (outcome);
        // Placed whole again, or taken away: nothing of it is missing now.
        if (outcome.result == OperationOutcome::Result::done)
        {
            finished.missingFiles = 0;
            // After a removal the outcome lists the bundles taken away, which the notice names,
            // but the product itself must hold none.
            finished.placedBundles =
                outcome.kind == OperationKind::removal ? juce::StringArray() : outcome.placedBundles;
        }
    }

    waiting.erase (outcome.id);

    // The bar is shared: it stays while another product still has work under way.
    progress.ended();
    // Asked after the step above has changed, or this operation would count as still under way and
    // the bar would never clear.
    if (! underway() && onProgress)
        onProgress ({});

    // Comes last, so a listener that looks at the queue or starts another operation finds this one
    // fully ended.
    if (onEnded)
        onEnded (outcome);
}

void OperationQueue::changed (const juce::String& id) const
{
    if (onProductChanged)
        onProductChanged (id);
}

void OperationQueue::report (const juce::String& text, bool error) const
{
    if (onReport)
        onReport (text, error);
}
} // namespace mirapp
