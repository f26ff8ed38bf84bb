#pragma once

#include "model/ProductState.h"
#include "store/DataFolder.h"

#include <juce_core/juce_core.h>

namespace mirapp
{
/** The products' install records as the model last read them: when the records' folder was last
    looked at and read, and how it stood then. The model is made of it; the clock is the caller's. */
class InstallRecords
{
public:
    /** The records in data's records folder. */
    explicit InstallRecords (DataFolder data)
        : folder (data.installRecordsFolder())
    {
    }

    /** The folder is looked at no more often than this, however the caller's ticks fall. */
    static constexpr juce::int64 rescanEveryMs = 3000;
    /** Records rewritten in place leave their folder as it was; they are read at least this often. */
    static constexpr juce::int64 fullRescanEveryMs = 300000;

    /** The record kept for the product with this id in the records folder. Safe on any thread. */
    static InstallRecord recordOf (const juce::String& id, const juce::File& recordsFolder);

    /** Reads every product's record into it; true when an installed version or scope changed. */
    bool read (juce::Array<ProductState>& products, juce::int64 now);

    /** Products built elsewhere read their records with the folder as builtStamp says: taken as
        read when the folder still stands so, else read again here. */
    void readUnlessFolderMoved (juce::Array<ProductState>& products, const juce::String& builtStamp,
        juce::int64 now);

    /** What a tick does: when rescanEveryMs have passed since the last look, reads the records again
        if their folder changed or they were last read fullRescanEveryMs ago. True when a record
        changed. */
    bool rescanIfDue (juce::Array<ProductState>& products, juce::int64 now);

    /** An operation wrote or deleted a record. */
    void written() { ++writes; }
    /** How many times a record was written or deleted: products built while it moved read theirs
        before that write may have landed. */
    int writesSoFar() const { return writes; }

private:
    juce::File folder;
    juce::String stamp; // the folder as it stood when the records were last read
    juce::int64 lastRead = 0, lastLook = 0;
    int writes = 0;
};
} // namespace mirapp
