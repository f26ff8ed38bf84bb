#pragma once

#include "store/Downloader.h"
#include "store/InstallRecord.h"

#include <functional>
#include <juce_core/juce_core.h>

namespace mirapp
{
/** A download that holds an installer: where it comes from, what it must hash to (empty: no check)
    and where it goes. */
struct InstallerSource
{
    juce::String url;
    juce::String checksum;
    juce::File downloads;      // the data folder's downloads folder
    juce::String fallbackName; // the file name when the address gives none that is usable
    /** Asked about once a second while the download waits for bytes, before each block, and
        between the archive's entries while it unpacks: true stops it ("Cancelled."), so a stalled
        download or a long unpacking can be cancelled. Optional. */
    std::function<bool()> shouldStop = {};

    /** The file the download is saved as. */
    juce::File target() const;
};

/** The installer in a download: a zip is unpacked into unpackFolder and its installer found
    (unpackInstaller; none is an error, noInstallerFound), anything else is the installer itself.
    error is set on failure. */
juce::File installerIn (const juce::File& download, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop = {});

/** Downloads the source, checks its checksum and finds the installer in it (installerIn). Deletes nothing.
   Runs on the worker; the source's shouldStop, or its job being asked to stop, stops it. Returns an empty
   string and sets installer on success, otherwise a sentence for the user. */
juce::String fetchInstaller (const InstallerSource& source, const juce::File& unpackFolder,
    DownloadProgressFunction onProgress, juce::File& installer);

/** A whole plug-in installation: fetchInstaller, onInstalling, the installer run silently for the
    record's scope (runInstallerProgram), the download and unpack folder removed (kept while an
    installer the app stopped waiting for still runs), and on success the record written. */
juce::String installProduct (const InstallerSource& source, const juce::File& record,
    const InstallRecord& recorded, DownloadProgressFunction onProgress, std::function<void()> onInstalling);

/** Removes a plug-in with its own installer: fetchInstaller, onRunning, the installer run for the
    scope it was installed for with the silent and the uninstall parameters, the download and unpack
    folder removed, and on success the record deleted. */
juce::String removeProduct (const InstallerSource& source, const juce::File& record, InstallScope scope,
    DownloadProgressFunction onProgress, std::function<void()> onRunning);
} // namespace mirapp
