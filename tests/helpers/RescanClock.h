#pragma once

#include "MessagePump.h"
#include "model/StoreModel.h"

namespace mirtest
{
/** The model's clock, moved by the test, and a tick at a time of the test's choosing that waits for
    the install records' rescan it started. */
struct RescanClock
{
    explicit RescanClock (mirapp::StoreModel& m, juce::int64 start = 3000)
        : model (m)
        , now (start)
    {
        model.clock = [this] { return now; };
    }

    /** Ticks at when; false when a rescan it started did not end. */
    bool tickAt (juce::int64 when)
    {
        now = when;
        model.tick();
        return runUntil ([this] { return ! model.rescanUnderway(); });
    }

    mirapp::StoreModel& model;
    juce::int64 now;
};
} // namespace mirtest
