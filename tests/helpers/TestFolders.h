#pragma once

#include "data/DataFolder.h"

#include <juce_core/juce_core.h>

namespace mirtest
{
/** The data folder the code under test works in: the test's own, once a ScopedDataFolder placed it. */
inline mirapp::DataFolder data()
{
    return mirapp::DataFolder::ofThisUser();
}

/** Everything below the folder, links included but not followed, as "/"-separated relative paths
    in order. */
juce::StringArray treeBelow (const juce::File& folder);

/** A fresh temporary folder, deleted with the object. */
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File folder;
};

/** Where an operation on the product "verb" keeps its download and its install record, in a folder
    of the test's own; the records' folder is made. */
struct InstallPlaces
{
    InstallPlaces();
    TempFolder temp;
    juce::File downloads, record;
};

/** A well-formed store key (32 zero bytes) that no test store signs with. */
inline constexpr const char* someStoreKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

/** Writes the text into the data folder's "server.txt", the folder created first. */
void pointStoreAt (const juce::String& text);

/** Makes the data folder's "server.txt" name a loopback port where nothing listens. */
void pointStoreNowhere();

/** The file's bytes, unchanged. */
std::string readBytes (const juce::File& file);

/** Gives the tests a fresh data folder of their own for as long as it lives, on every system; the
    user's own is never moved, written or deleted. Its "server.txt" names a loopback port where
    nothing listens until a test points it elsewhere. The programs a test starts find the same
    folder through XDG_CONFIG_HOME (Linux). */
class ScopedDataFolder
{
public:
    ScopedDataFolder();
    ~ScopedDataFolder();

    /** The data folder itself ("Mirelund Audio" inside the configuration folder). */
    juce::File folder() const;

    juce::File configHome;

private:
    juce::String previous;
};
} // namespace mirtest
