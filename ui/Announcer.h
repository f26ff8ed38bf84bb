#pragma once

#include "model/StoreModel.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mirapp
{
/** Tells a screen reader, once each, what ended or changed without the user looking: an operation's
    outcome (the status line's sentence), a sign-in's answer, the store found out of reach (with when
    it is tried again) and found again. Never the progress on its way. */
class Announcer : private StoreModel::Listener
{
public:
    explicit Announcer (StoreModel& model);
    ~Announcer() override;

    /** Where the words go: the system's screen reader, where the system has a bridge to one. */
    std::function<void (const juce::String&)> announce = [] (const juce::String& words)
    {
        juce::AccessibilityHandler::postAnnouncement (words,
            juce::AccessibilityHandler::AnnouncementPriority::medium);
    };

private:
    void operationEnded (const OperationOutcome& outcome) override;
    void signInFinished (const juce::String& error, bool created) override;
    void catalogueStateChanged() override;

    StoreModel& model;
    bool unreachable = false; // the store was last found out of reach

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Announcer)
};
} // namespace mirapp
