#pragma once

#include "data/InstallRecord.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/PluginBundles.h"
#include "installer/ProgramRunner.h"
#include "installer/ProgramStart.h"
#include "transfer/Downloader.h"

#include <functional>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** The name a download is saved as: what it is for (a product's id) and its method's extension
    (InstallerKind::downloadExtension), never anything the address says. */
juce::String downloadNameFor (const juce::String& what, const InstallMethod& method = {});

/** A download that holds an installer: where it comes from, what it must hash to (empty: no check)
    and where it goes. */
struct InstallerSource
{
    juce::String url;
    juce::String checksum;
    juce::File downloads;                  // the data folder's downloads folder
    juce::String fileName;                 // the name it is saved as there (downloadNameFor)
    InstallMethod method = {};             // the kind of installer it holds, with its exit codes
    PluginRoots roots = pluginRootsHere(); // where bundles the app places itself go
    /** Asked about once a second while the download waits for bytes, before each block, and
        between the archive's entries while it unpacks: true stops it ("Cancelled."), so a stalled
        download or a long unpacking can be cancelled. Optional. */
    std::function<bool()> shouldStop = {};
    /** Told once the download is whole and checked, before an archive of it is unpacked. Optional. */
    std::function<void()> onUnpacking = {};

    /** The file the download is saved as. */
    juce::File target() const;
};

/** The installer in a download: a zip or a tar (told by its bytes) is unpacked into unpackFolder and its
    installer found by the naming (unpackInstaller; at namedPath when the catalogue names one),
    anything else is the installer itself. Where the naming says what an installer's bytes must be,
    one that is not that is no installer either. None is an error (noInstallerFound,
    severalPrograms, or none at the named path); error is set on failure. */
juce::File installerIn (const juce::File& download, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop = {}, const juce::String& namedPath = {},
    const InstallerNaming& naming = thisSystemsInstallerNaming());

/** What fetchInstaller says when what an earlier run left cannot be removed. */
inline constexpr const char* earlierInstallerRunning =
    "Its earlier installer may still be running (its files are in use); try again once it has finished.";

/** Clears what an earlier run left (earlierInstallerRunning when it cannot), downloads the source
    and checks its checksum. Sets downloadSha256 (when given) to the download's SHA-256 as its bytes
    came. Returns a sentence, or empty. */
juce::String fetchDownload (const InstallerSource& source, const juce::File& unpackFolder,
    DownloadProgressFunction onProgress, juce::String* downloadSha256 = nullptr);

/** Deletes what fetching the source brought: the download and what it unpacked to. */
void clearFetched (const InstallerSource& source, const juce::File& unpackFolder);

/** Clears what an earlier run left (earlierInstallerRunning when it cannot), downloads the source,
    checks its checksum and finds the installer in it (installerIn). A download that failed (its
    checksum, for one) is of no use to anyone: on failure what was fetched is gone (clearFetched).
    Runs on the worker; the source's shouldStop, or its job being asked to stop, stops it. Returns an empty
   string and sets installer (and downloadSha256, the download's SHA-256 as its bytes came) on
   success, otherwise a sentence for the user. */
juce::String fetchInstaller (const InstallerSource& source, const juce::File& unpackFolder,
    DownloadProgressFunction onProgress, juce::File& installer, juce::String* downloadSha256 = nullptr);

/** What an elevated start checks again before installer runs: the download with its SHA-256, and
    the installer's place in unpackFolder when it came out of it. */
CheckedDownload checkedDownloadOf (const juce::File& download, const juce::String& sha256,
    const juce::File& installer, const juce::File& unpackFolder);

/** A whole plug-in installation: fetchInstaller, onInstalling, the installer run silently for the
    record's scope with its kind's switches (a Debian package handed to the package tool), the download and
   unpack folder removed (kept while an installer the app stopped waiting for still runs), and on success,
   once the computer shows it installed where it keeps word of it (computerWordOn, for productId), the record
   written, with the package's name for a package. */
juce::String installProduct (const InstallerSource& source, const juce::File& record,
    const InstallRecord& recorded, DownloadProgressFunction onProgress, std::function<void()> onInstalling,
    ProgramEnd* end = nullptr, const juce::String& productId = {});

/** What a removal is told where the product's installer registered no uninstaller. */
inline constexpr const char* noUninstallerRegistered =
    "Its installer registered no uninstaller on this computer, so it cannot be removed from here.";

/** Removes a plug-in through the uninstaller its installer registered (platform::registeredUninstaller,
    for the scope it was installed for): the program must be a Windows program; onRunning, then it
    runs as it was registered, and once it ended with 0, its entry must be gone within entryWaitMs
    (shouldStop ends the wait). Returns an empty string on success, otherwise a sentence. */
juce::String runRegisteredUninstaller (const juce::String& productId, InstallScope scope,
    const std::function<void()>& onRunning, const std::function<bool()>& shouldStop, int entryWaitMs = 60000,
    const InstallMethod& method = {}, ProgramEnd* end = nullptr, const juce::String& package = {});

/** What removes the installed product through its registered entry (its kind's
    registeredRemoval, for the scope it was installed for); empty when nothing registered can. */
juce::StringArray registeredRemovalCommand (const juce::String& productId, const InstallMethod& method,
    const juce::String& package, InstallScope scope);

/** Removes a plug-in by its kind's route: a Debian package through the package tool, by its name
    (the catalogue's or the record's), which must then be gone from the package database; a
    registered uninstaller through runRegisteredUninstaller; else with its own installer (fetchInstaller,
   onRunning, the installer run for the scope it was installed for with the silent and the uninstall
   parameters, the download and unpack folder removed). On success the record is deleted. */
juce::String removeProduct (const juce::String& productId, const InstallerSource& source,
    const juce::File& record, InstallScope scope, DownloadProgressFunction onProgress,
    std::function<void()> onRunning, ProgramEnd* end = nullptr);
} // namespace mirapp
