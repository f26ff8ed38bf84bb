#include "model/WorkNotices.h"

namespace mirapp
{
WorkNotices::WorkNotices (StoreModel& storeModel, std::function<bool()> isActive,
    std::function<void (const Notice&)> sender)
    : model (storeModel)
    , windowIsActive (std::move (isActive))
    , send (std::move (sender))
{
    model.addListener (this);
}

WorkNotices::~WorkNotices()
{
    model.removeListener (this);
}

void WorkNotices::operationEnded (const OperationOutcome& outcome)
{
    // An Update all is one piece of work to its user: one notice when the last of it ends.
    ended.add (outcome);
    if (model.operationsUnderway())
        return;
    const auto notice = noticeOfOperations (ended);
    ended.clear();
    sendUnlessSeen (notice);
}

void WorkNotices::updatesFound (const juce::StringArray& found)
{
    sendUnlessSeen (noticeOfUpdates (found));
}

void WorkNotices::sendUnlessSeen (const Notice& notice)
{
    if (! notice.isEmpty() && ! windowIsActive())
        send (notice);
}
} // namespace mirapp
