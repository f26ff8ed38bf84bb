#pragma once

#include <juce_core/juce_core.h>

// The data folder and every name in it, in one place. Nothing here creates anything on disk: each
// writer creates the folder of the file it writes, and a missing folder reads as empty.
namespace mirapp
{
/** The data folder "Mirelund Audio" and every name in it. A value: the app works in this user's
    (ofThisUser), and each part of the model is handed the folder it works in. */
class DataFolder
{
public:
    explicit DataFolder (juce::File folder)
        : root (std::move (folder))
    {
    }

    /** This user's, in the system's place or where placeDataFolderIn put it; worked out afresh on
        every call. */
    static DataFolder ofThisUser();

    /** The folder itself. */
    const juce::File& folder() const { return root; }

    /** "account.json": the signed-in account. */
    juce::File accountFile() const { return root.getChildFile ("account.json"); }
    /** "server.txt": an optional store address that replaces the built-in one. */
    juce::File serverFile() const { return root.getChildFile ("server.txt"); }
    /** "trusted-keys.txt": store keys the user trusts besides the vendor's, one a line. */
    juce::File trustedKeysFile() const { return root.getChildFile ("trusted-keys.txt"); }
    /** "catalogue-floor.txt": the highest "issued" of a signed catalogue taken here, kept apart from
        the catalogue so that losing or damaging the kept copy never lowers it. */
    juce::File issuedFloorFile() const { return root.getChildFile ("catalogue-floor.txt"); }
    /** "Cache": the kept catalogue and the products' pictures. */
    juce::File cacheFolder() const { return root.getChildFile ("Cache"); }
    /** "Cache"/"catalog.json": the last catalogue the store delivered. */
    juce::File catalogueCacheFile() const { return cacheFolder().getChildFile ("catalog.json"); }
    /** "Installed", which holds one record per installed product. */
    juce::File installRecordsFolder() const { return root.getChildFile ("Installed"); }
    /** id".txt" in the records folder: the version recorded when the product was installed. */
    juce::File installRecordFile (const juce::String& id) const
    {
        return recordFileIn (installRecordsFolder(), id);
    }
    /** The record's file in a records folder: a pass over many products works the folder out once. */
    static juce::File recordFileIn (const juce::File& recordsFolder, const juce::String& id)
    {
        return recordsFolder.getChildFile (id + ".txt");
    }
    /** "sort.txt": the order the grid shows the products in, as a word. */
    juce::File sortChoiceFile() const { return root.getChildFile ("sort.txt"); }
    /** "window.txt": the main window's size and place when it last closed. */
    juce::File windowStateFile() const { return root.getChildFile ("window.txt"); }
    /** "Downloads": archives, their part files and unpack folders while a job runs. */
    juce::File downloadsFolder() const { return root.getChildFile ("Downloads"); }
    /** "Downloads"/"app-update": where the app's own installer is unpacked. */
    juce::File appUpdateFolder() const { return downloadsFolder().getChildFile ("app-update"); }

private:
    juce::File root;
};

/** This user's data folder (DataFolder::ofThisUser). */
juce::File dataFolder();

/** Puts this user's data folder in parent instead of the system's place, for a program that must
    never touch a user's own (the tests); an empty File gives it back to the system's place. Called
    while no job runs. */
void placeDataFolderIn (const juce::File& parent);

/** How much each kind of file in the data folder may hold before it counts as damaged. */
namespace readLimit
{
inline constexpr size_t smallText = 4096;               // server.txt, a record, the window's place
inline constexpr size_t placedList = (size_t) 16 << 20; // what the app placed of a product
inline constexpr size_t trustedKeys = 256 * 1024;       // trusted-keys.txt: hundreds of keys
inline constexpr size_t account = 64 * 1024;            // account.json
inline constexpr size_t catalogue = (size_t) 33 << 20;  // the cache: a store answer is at most 32 MiB
} // namespace readLimit

/** Reads a whole file of the data folder as platform::readSmallFile does, and only when the file
    and its folder are this user's own (platform::ownedByThisUser). */
bool readDataFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content);

/** The text of a file in the data folder, read as File::loadFileAsString would; empty when it is
    missing, no regular file, larger than maxBytes or not this user's (readDataFile). */
juce::String readTextFile (const juce::File& file, size_t maxBytes);

/** The data folder itself, or the first thing in it, in its records, cache or downloads folder,
    that belongs to another account; an empty File when there is none. */
juce::File firstForeignPart (const DataFolder& data);

/** Makes the folder owner-only whatever the umask (narrowing it when it is there already), with
    each missing folder above it owner-only too; a folder above it that is there already is left as
    it is. Wherever the data folder lies, what is made in it is private. False when the folder is not
    there after. */
bool makeFolder (const juce::File& folder);

/** Writes a small text file the way every small file of the app is written: UTF-8 without a
    byte-order mark, "\r\n" line ends, the parent folder made first (makeFolder), readable by its
    owner only. Returns false when it could not be written; most callers may let that pass
    silently. */
bool writeTextFile (const juce::File& file, const juce::String& text);
} // namespace mirapp
