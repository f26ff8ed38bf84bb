#pragma once

#include "data/DataFolder.h"
#include "installer/ComputerWord.h"
#include "model/JobQueue.h"
#include "model/ProductState.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace mirapp
{
/** The products' install records as the model last read them: when the records' folder was last
    looked at and read, and how it stood then. The model is made of it; the clock is the caller's.

    Used on the message thread. A rescan reads on a queue of its own and tells its records back
    through a weak reference, so one that ends after it is gone tells nobody. */
class InstallRecords
{
public:
    /** The records in data's records folder. */
    explicit InstallRecords (DataFolder data)
        : folder (data.installRecordsFolder())
    {
    }
    ~InstallRecords();

    /** The folder, and what says whether the computer's word may have changed, are looked at no
        more often than this, however the caller's ticks fall. */
    static constexpr juce::int64 rescanEveryMs = 3000;
    /** Records rewritten in place leave their folder as it was; they are read at least this often. */
    static constexpr juce::int64 fullRescanEveryMs = 300000;

    /** The record kept for the product with this id in the records folder. Safe on any thread. */
    static InstallRecord recordOf (const juce::String& id, const juce::File& recordsFolder);

    /** Whom a product counts as installed for: the record's word only where the catalogue lets
        the product install for the user alone; a record edited to say so of another is for all. */
    static InstallScope scopeTaken (const Product& product, InstallScope recorded);

    /** Reads every product's record into it; true when an installed version or scope changed. */
    bool read (juce::Array<ProductState>& products, juce::int64 now);

    /** Products built elsewhere read their records with the folder as builtStamp says: taken as
        read when the folder still stands so, else read again here. */
    void readUnlessFolderMoved (juce::Array<ProductState>& products, const juce::String& builtStamp,
        juce::int64 now);

    /** What a rescan read: each id's record, as the computer's word made it where the computer
        keeps word of the product, and the folder as it stood before. */
    struct Rescan
    {
        juce::StringArray ids;
        std::vector<InstallMethod> methods; // one for each id
        std::vector<bool> busy;             // an operation was under way: its record alone counts
        std::vector<InstallRecord> found;   // one for each id
        std::vector<bool> removedOutside;   // recorded, but the computer has it no more
        std::vector<int> missingFiles;      // of the files the app placed itself (placedFilesMissing)
        std::vector<juce::StringArray> placedBundles; // where its bundles lie
        juce::StringArray placedFolders; // every folder the app placed, whose changes a rescan looks for
        juce::String stamp, computerStamp, placedStamp;
        juce::int64 startedAt = 0;
        int after = 0;        // the reads here before it started
        int writesBefore = 0; // and the records operations wrote
        bool first = false;   // the first since the app started, before any operation of its own
    };

    /** The record as the computer's word makes it: an installed product the computer shows is
        installed at the version it shows (and for whom), recorded or not; one it no longer shows is
        not installed. Where the computer keeps no word, the record stands. */
    static InstallRecord recordAsTheComputerSays (const InstallRecord& record, const ComputerWord& word);

    /** What a card says once of a product that was removed outside the app. */
    static constexpr const char* removedOutsideLine = "Removed outside the app.";

    /** What a card says of a product some of whose placed files are missing. */
    static juce::String missingFilesLine (const ProductState& product);

    /** What changes when a file is added to or taken from any of the folders. Cheap: no file is read. */
    static juce::String stampOfFolders (const juce::StringArray& folders);

    /** What a tick does: when rescanEveryMs have passed since the last look and no rescan is under
        way, looks at the folder; when it changed, or the records were last read fullRescanEveryMs
        ago, has them all read again on its own queue, so that thousands of them hold up no message
        loop. The computer's word (computerWordOn) is asked there too, and the records are
        written or deleted to agree with it: at the first tick, and whenever computerWordStamp
        changed. onRescanned tells what it read, on the message thread. True when a rescan started. */
    bool rescanIfDue (const juce::Array<ProductState>& products, juce::int64 now);
    std::function<void (Rescan)> onRescanned;
    /** Puts a rescan's records on the products it read them for; true when an installed version or
        scope changed. A rescan that a read here has overtaken since it started, or one read for
        other products, changes nothing. */
    bool take (juce::Array<ProductState>& products, const Rescan& rescan);
    bool rescanUnderway() const { return rescanning; }
    /** Drops a rescan that waits and asks one under way to stop, waiting up to timeoutMs. */
    void stop (int timeoutMs) { jobs.removeAll (timeoutMs); }

    /** An operation wrote or deleted a record: the files it placed, if any, are looked at anew. */
    void written()
    {
        ++writes;
        placedStamp = "?"; // no stamp of folders reads so
    }
    /** How many times a record was written or deleted: products built while it moved read theirs
        before that write may have landed. */
    int writesSoFar() const { return writes; }

private:
    juce::File folder;
    juce::String stamp;              // the folder as it stood when the records were last read
    juce::String computerStamp;      // computerWordStamp when the computer's word was last asked
    juce::StringArray placedFolders; // the folders the app placed, as the last rescan found them
    juce::String placedStamp;        // and how they stood then
    bool computerAsked = false;
    juce::int64 lastRead = 0, lastLook = 0;
    int writes = 0;
    int reads = 0; // here, on the message thread
    bool rescanning = false;
    JobQueue jobs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstallRecords)
    JUCE_DECLARE_NON_COPYABLE (InstallRecords)
};
} // namespace mirapp
