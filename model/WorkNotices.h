#pragma once

#include "model/NoticeText.h"
#include "model/StoreModel.h"

namespace mirapp
{
/** Decides when the desktop hears of the app's work: when the operations under way have all ended,
    one notice for them together, and when a reload nobody asked for finds new updates; each only
    while the window is not active, as the user then cannot see the status line. */
class WorkNotices : private StoreModel::Listener
{
public:
    WorkNotices (StoreModel& model, std::function<bool()> windowIsActive,
        std::function<void (const Notice&)> send);
    ~WorkNotices() override;

private:
    void operationEnded (const OperationOutcome& outcome) override;
    void updatesFound (const juce::StringArray& found) override;
    void sendUnlessSeen (const Notice& notice);

    StoreModel& model;
    std::function<bool()> windowIsActive;
    std::function<void (const Notice&)> send;
    juce::Array<OperationOutcome> ended; // since the queue last stood still

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkNotices)
};
} // namespace mirapp
