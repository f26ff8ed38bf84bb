// The model's life, its queues, its timer and its status line.

#include "model/StoreModel.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"

namespace mirapp
{
namespace
{
struct AllButLogouts : juce::ThreadPool::JobSelector
{
    bool isJobSuitable (juce::ThreadPoolJob* job) override
    {
        return job->getJobName() != StoreModel::logoutJobName;
    }
};
} // namespace

StoreModel::StoreModel (DataFolder folder)
    : StoreModel (storeOverHttp (folder), folder)
{
}

StoreModel::StoreModel (std::shared_ptr<Store> storeToUse, DataFolder folder)
    : store (std::move (storeToUse))
    , data (std::move (folder))
    , feed (store, toStoreQueue(), data)
    , session (store, toStoreQueue(), data)
    , appUpdate (toInstallQueue(), data)
{
    feed.onKeptRead = [this] (bool kept, BuiltCatalogue built, const juce::String& problem)
    { keptRead (kept, std::move (built), problem); };
    feed.onAnswer = [this] (CatalogueFeed::Answer answer) { answered (std::move (answer)); };

    // The views hear of a rescan only when a record changed, so an idle grid is not rebuilt.
    records.onRescanned = [this] (InstallRecords::Rescan rescan)
    {
        if (records.take (productStates, rescan))
            tell ([] (Listener& l) { l.productsChanged(); });
    };

    operations.onProductChanged = [this] (const juce::String& id) { productChanged (id); };
    operations.onProgress = [this] (SharedProgress progress) { setProgress (std::move (progress)); };
    operations.onReport = [this] (const juce::String& text, bool error)
    { reportOperation ({}, text, error); };
    operations.onEnded = [this] (const OperationOutcome& outcome) { operationEnded (outcome); };
    operations.onActivity = [this] (const juce::String& id, const juce::String& text, double value)
    {
        if (onActivity)
            onActivity (id, text, value);
    };

    pictures.onArrived = [this] (const juce::String& url, const juce::File& file)
    { pictureArrived (url, file); };
    appUpdate.onProgress = [this] (SharedProgress progress) { setProgress (std::move (progress)); };
    appUpdate.onReport = [this] (const juce::String& text, bool error) { report (text, error); };
    appUpdate.onStopped = [this] { tell ([] (Listener& l) { l.progressChanged(); }); };
    appUpdate.onInstallerStarted = [this]
    {
        if (onAppInstallerStarted)
            onAppInstallerStarted();
    };
    appUpdate.onKeptCatalogueMissing = [this] { reloadCatalogue(); };

    session.onChanged = [this] { tell ([] (Listener& l) { l.accountChanged(); }); };
    session.onSignInFinished = [this] (const juce::String& error, bool created)
    {
        if (error.isEmpty())
            report (AccountSession::signedInLine (session.account(), created), false);
        tell ([&] (Listener& l) { l.signInFinished (error, created); });
    };
}

StoreModel::~StoreModel()
{
    stopTimer();
    // Replies still on their way to the message thread find nobody to tell.
    masterReference.clear();

    // Everything stops at once but a logout the user asked for, which the store should still hear:
    // it gets a moment of its own before it is stopped too.
    // Every queue is told first, so they stop side by side.
    AllButLogouts others;
    storeJobs.removeAll (0, &others);
    operations.stop (0);
    pictures.stop (0);
    records.stop (0);
    storeJobs.removeAll (20000, &others);
    operations.stop (20000);
    pictures.stop (20000);
    records.stop (20000);
    for (int waited = 0; storeJobs.size() > 0 && waited < 3000; waited += 10)
        juce::Thread::sleep (10);
    storeJobs.removeAll (20000);
}

void StoreModel::start (bool withTimer)
{
    startNotice = session.load();
    sort = sortFromWord (readTextFile (data.sortChoiceFile(), readLimit::smallText).trim());

    feed.readKept();

    // What an earlier run left in the downloads folder (an archive, an unpack folder whose installer
    // was left to finish, a part file) belongs to no job now. Cleared on the install queue, first.
    runInstallJob ([downloads = data.downloadsFolder()] { platform::deleteTree (downloads); });

    reloadCatalogue();
    if (withTimer)
        startTimer (1000);
}

void StoreModel::keptRead (bool kept, BuiltCatalogue built, const juce::String& problem)
{
    // Only a kept catalogue that checks out is shown; one that does not is said once the first
    // check has ended, and the next answer replaces it.
    if (problem.isNotEmpty())
        startNotice = juce::StringArray { startNotice, problem }.joinIntoString (" ").trim();
    if (kept && ! feed.anyShown())
        applyBuilt (std::move (built));
    else
        rereadInstallRecords();
}

void StoreModel::signIn (const juce::String& email, const juce::String& password, bool create)
{
    session.signIn (email, password, create);
}

void StoreModel::signOut()
{
    session.signOut();
    report (AccountSession::signedOutLine, false);
}

void StoreModel::setProductSort (ProductSort newSort)
{
    sort = newSort;
    writeTextFile (data.sortChoiceFile(), sortWord (sort));
    tell ([] (Listener& l) { l.productsChanged(); });
}

JobRunner StoreModel::toStoreQueue()
{
    return [this] (std::function<void()> job, const juce::String& name)
    { runStoreJob (std::move (job), name); };
}

JobRunner StoreModel::toInstallQueue()
{
    return [this] (std::function<void()> job, const juce::String& name)
    { runInstallJob (std::move (job), name); };
}

void StoreModel::runInstallJob (std::function<void()> job, const juce::String& name)
{
    operations.runJob (std::move (job), name);
}

void StoreModel::runStoreJob (std::function<void()> job, const juce::String& name)
{
    storeJobs.add (std::move (job), name);
}

void StoreModel::tick()
{
    const auto now = clock();

    if (! rescanPaused)
        records.rescanIfDue (productStates, now);

    // With nothing shown after a failure, the retries' own timing counts; else the half-hourly round.
    if (feed.due (now, productStates.isEmpty()))
        reloadCatalogue();
}

void StoreModel::report (const juce::String& text, bool error)
{
    status = text;
    statusError = error;
    statusOperationId = {};
    tell ([] (Listener& l) { l.statusChanged(); });
}

void StoreModel::reportOperation (const juce::String& id, const juce::String& text, bool error)
{
    report (text, error);
    statusOperationId = id.isNotEmpty() ? id : juce::String ("-");
}

void StoreModel::reportRoutine (const juce::String& text, bool error)
{
    if (statusOperationId.isNotEmpty() || operations.underway())
        return;
    report (text, error);
}

juce::String StoreModel::runningVersion()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationVersion();

    return {};
}

void StoreModel::setProgress (SharedProgress progress)
{
    barProgress = std::move (progress);
    tell ([] (Listener& l) { l.progressChanged(); });
}

int StoreModel::indexOf (const juce::String& id) const
{
    return indexOfProduct (productStates, id);
}

void StoreModel::productChanged (const juce::String& id)
{
    tell ([&id] (Listener& l) { l.productChanged (id); });
}
} // namespace mirapp
