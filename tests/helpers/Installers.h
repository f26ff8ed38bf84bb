#pragma once

#include "TestFolders.h"
#include "TestPlatform.h"
#include "store/InstallMethod.h"

#include <juce_core/juce_core.h>

namespace mirtest
{
/** This system's installer file name for the stem ("install" becomes "install.sh" or "install.exe"). */
juce::String installerName (const juce::String& stem);

/** An installer method of that kind, named by the catalogue. */
mirapp::InstallMethod namedMethod (mirapp::InstallerType type);

/** Writes a real installer for this system (see installerProgram) that exits with the given code. */
void writeInstaller (const juce::File& file, juce::uint32 exitCode);

/** Writes a shell script with Unix line ends and makes it executable. */
void writeScript (const juce::File& file, const juce::String& text);

/** A zip holding a logging installer for this system in folder, exiting with exitCode, and (when
    fillerBytes is more than 0) a file of random letters beside it that makes the download long. */
std::string zipWithInstaller (int exitCode, int fillerBytes = 0, const juce::String& folder = "P");

/** Writes a zip archive holding the given entries (path in the archive, bytes). */
void writeZip (const juce::File& zip, const std::vector<std::pair<juce::String, std::string>>& entries);

/** What the install pipeline does with a download that is already on disk: finds the installer in
    it (a zip unpacks into its unpack folder in folder), then runs it elevated, with this system's
    silent parameter when silent is set. Deletes nothing. */
juce::String runDownloadedInstaller (const juce::File& download, const juce::File& folder, bool silent);

/** A fresh log file that the installers made while it lives write to (installers start with a
    clean environment, so the file is written into each of them). */
class InstallerLog
{
public:
    explicit InstallerLog (const juce::File& folder);
    ~InstallerLog();

    /** What the installers wrote, a run from a checked copy told as a run of the program checked. */
    juce::StringArray lines() const;
    /** What the installers wrote, as they wrote it. */
    juce::StringArray rawLines() const;

    /** The log of the newest InstallerLog alive, or none. */
    static juce::File current();

    juce::File file;

private:
    juce::File before;
};
} // namespace mirtest
