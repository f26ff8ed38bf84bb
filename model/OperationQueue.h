#pragma once

#include "data/DataFolder.h"
#include "model/JobQueue.h"
#include "model/OperationOutcome.h"
#include "model/ProductState.h"
#include "model/QueueProgress.h"

#include <juce_events/juce_events.h>
#include <map>

namespace mirapp
{
/** The operations on products: each install, update, reinstall or removal is queued on the install
    queue (one thread, one job after another), its readings are put on the product and on the
    shared bar, and its end leaves the product idle with its failure, if any. The model is made of
    it; it can be used alone over a list of products.

    Used on the message thread, which owns the products; a job works on copies made when it was
    queued and reports back through a weak reference, so a reading after the queue is gone tells
    nobody. */
class OperationQueue
{
public:
    /** What is asked of a product: its install (an update or a reinstall when it is due) or its
        removal. */
    enum class Request
    {
        install,
        remove
    };

    /** products are the ones operations act on; clock is read when a job is
        queued and copied into it, for the download's meter. Both outlive the queue. data holds the
        downloads and the install records. */
    OperationQueue (juce::Array<ProductState>& products, const std::function<juce::int64()>& clock,
        DataFolder data);
    /** Stops every job at once (see stop). */
    ~OperationQueue();

    /** Queues the operation on the product with this id, for scope; an unknown id or a busy product
        is ignored, and one that cannot be fetched is refused here, on the product and the status
        line. */
    void start (juce::String id, Request request, InstallScope scope);
    /** Refuses the operation at the click: the reason is kept on the product and said on the status
        line; nothing is queued. */
    void refuse (const juce::String& id, Request request, const juce::String& why);
    /** Stops the product's download; one still waiting its turn is taken out of the queue and ends
        at once, cancelled. An installer that runs is not stopped. */
    void cancel (juce::String id);
    /** True while any product has an operation queued or under way. */
    bool underway() const;

    /** Queues any other job on the install queue (the app's own installer, the clearing of the
        downloads folder). */
    void runJob (std::function<void()> job, const juce::String& name = {});
    int jobsQueued() const { return jobs.size(); }
    /** Drops the queued jobs and asks the running one to stop, waiting up to timeoutMs for it. */
    void stop (int timeoutMs) { jobs.removeAll (timeoutMs); }

    /** The product's phase, activity or failure changed. */
    std::function<void (const juce::String& id)> onProductChanged;
    /** The shared bar over the queue; {} once nothing is under way. */
    std::function<void (SharedProgress)> onProgress;
    /** A refusal at the click, for the status line. */
    std::function<void (const juce::String& text, bool error)> onReport;
    /** An operation ended, its product idle again; its record was written or deleted. */
    std::function<void (const OperationOutcome&)> onEnded;
    /** Every reading (product id, text, progress value), after the product holds it. */
    std::function<void (const juce::String&, const juce::String&, double)> onActivity;

private:
    /** A reading from the job: the step it is at, its line (the step's first line when empty), its
        share, and the download's length once its answer announced it. */
    struct Reading
    {
        OperationStep step;
        juce::String text = {};
        double fraction = -1.0;
        juce::int64 size = -1;
    };
    void reported (const juce::String& id, const Reading& reading);
    /** Why the product's operation cannot start at all (no download for this system, an installer
        this system cannot run, no checksum where one is needed); empty when it can. */
    juce::String whyNotStartable (const ProductState& record, bool fetches) const;
    /** Queues the job; queued is its outcome should it be cancelled before its turn. */
    void queueJob (const ProductOperation& job, const OperationOutcome& queued,
        std::shared_ptr<std::atomic<bool>> cancelled, bool fetches);
    void finished (const OperationOutcome& outcome);
    /** Puts the product's step on the shared bar, with its operation's share. */
    void showProgressOf (const juce::String& id);
    void changed (const juce::String& id) const;
    static juce::String jobNameOf (const juce::String& id) { return "operation " + id; }
    void report (const juce::String& text, bool error) const;

    juce::Array<ProductState>& products;
    const std::function<juce::int64()>& clock;
    DataFolder data;
    QueueProgress progress;
    JobQueue jobs; // downloads, unpacking and installers

    /** Each queued operation's outcome should it be cancelled before its turn, with the flag its job
        and a cancel race for: whoever sets it first has the operation. */
    struct Waiting
    {
        std::shared_ptr<std::atomic<bool>> taken;
        OperationOutcome cancelled;
    };
    std::map<juce::String, Waiting> waiting;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OperationQueue)
    JUCE_DECLARE_NON_COPYABLE (OperationQueue)
};
} // namespace mirapp
