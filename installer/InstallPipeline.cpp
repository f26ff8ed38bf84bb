/*
 * Takes a product from its download to an installed state, and removes it again. installProduct
 * asks the method's kind whether an installer is to be run: if so, fetchAndRun downloads, checks,
 * unpacks, runs and clears up; if not, placeProductBundles puts the unpacked bundles in place,
 * directly or through an elevated run of the app. Failures travel as sentences and an empty string
 * means success, so later steps are guarded by error.isEmpty(). The record is written last on
 * installing and deleted last on removal, and for placed bundles a list of their files is kept
 * beside it.
 */
#include "installer/InstallPipeline.h"

#include "data/DataFolder.h"
#include "data/ShownPath.h"
#include "installer/BundlePlacing.h"
#include "installer/ComputerWord.h"
#include "installer/DebianPackage.h"
#include "installer/ElevatedPlacing.h"
#include "installer/FileKind.h"
#include "installer/InstallerFinder.h"
#include "installer/InstallerKind.h"
#include "installer/ProgramRunner.h"
#include "platform/Platform.h"
#include "store/Version.h"
#include "transfer/Downloader.h"

namespace mirapp
{
juce::String downloadNameFor (const juce::String& what, const InstallMethod& method)
{
    return what + installerKindOf (method).downloadExtension();
}

juce::File InstallerSource::target() const
{
    return downloads.getChildFile (fileName);
}

// A download that is no archive is taken as the installer itself. On failure error holds the
// sentence and the returned File is empty.
juce::File installerIn (const juce::File& download, const juce::File& unpackFolder, juce::String& error,
    const std::function<bool()>& shouldStop, const juce::String& namedPath, const InstallerNaming& naming)
{
    auto installer = download;
    if (isArchive (fileKindOf (download)))
    {
        installer = unpackInstaller (download, unpackFolder, error, shouldStop, naming, namedPath);
        if (error.isNotEmpty())
            return {};
    }

    // The bytes are compared only when the naming asks for a certain kind, so a file with a
    // fitting name but other contents counts as no installer.
    if (installer == juce::File() || (naming.bytes.has_value() && fileKindOf (installer) != *naming.bytes))
    {
        error = noInstallerFound;
        return {};
    }
    // The whole path counts, so a deep unpack folder can use up the length even when the
    // installer's own name is short.
    if (installer.getFullPathName().length() > platform::longestProgramPath())
    {
        error = installerTooDeep;
        return {};
    }
    return installer;
}

// The third part is empty when the download is the installer itself; otherwise it is the
// installer's place below unpackFolder, so "unpacked/setup/a.exe" becomes "setup/a.exe" with the
// platform's separator.
CheckedDownload checkedDownloadOf (const juce::File& download, const juce::String& sha256,
    const juce::File& installer, const juce::File& unpackFolder)
{
    return { download, sha256,
        installer == download ? juce::String() : installer.getRelativePathFrom (unpackFolder) };
}

juce::String fetchDownload (const InstallerSource& source, const juce::File& unpackFolder,
    DownloadProgressFunction onProgress, juce::String* downloadSha256)
{
    const auto target = source.target();

    // What an earlier run left goes first. A file that cannot go is in use, on Windows most likely
    // by that run's installer, which the app stopped waiting for when it closed.
    if (! platform::deleteTree (target) || ! platform::deleteTree (unpackFolder))
        return earlierInstallerRunning;

    juce::String sha256;
    // The checksum is compared only if the source has one, and only after a download that
    // succeeded.
    auto error = downloadCounting (source.url, target, std::move (onProgress), source.shouldStop, &sha256);

    // Nothing downloaded is unpacked or run unless it is what the catalogue vouched for. The
    // checksum came with the bytes: the file is not read again for it.
    if (error.isEmpty() && source.checksum.isNotEmpty())
        error = checkChecksum (sha256, source.checksum);
    // This is stored even when the checksum did not match, so the value means something only
    // together with an empty return.
    if (downloadSha256 != nullptr)
        *downloadSha256 = sha256;
    return error;
}

// Must not be called while a started installer still runs from these files. The results of
// deleting are not looked at here, because the next fetchDownload deletes the same paths first and
// stops if it can't.
void clearFetched (const InstallerSource& source, const juce::File& unpackFolder)
{
    source.target().deleteFile();
    platform::deleteTree (unpackFolder);
}

juce::String fetchInstaller (const InstallerSource& source, const juce::File& unpackFolder,
    DownloadProgressFunction onProgress, juce::File& installer, juce::String* downloadSha256)
{
    auto error = fetchDownload (source, unpackFolder, std::move (onProgress), downloadSha256);
    // Told before unpacking starts, and only for an archive, so a plain installer shows no
    // unpacking step.
    if (error.isEmpty() && source.onUnpacking && isArchive (fileKindOf (source.target())))
        source.onUnpacking();
    if (error.isEmpty())
        installer = installerIn (source.target(), unpackFolder, error, source.shouldStop, source.method.path,
            installerKindOf (source.method).naming());
    // After earlierInstallerRunning nothing is cleared here, since deleting these very files is
    // what just failed.
    if (error.isNotEmpty() && error != earlierInstallerRunning)
        clearFetched (source, unpackFolder);
    return error;
}

namespace
{
/** Fetches the installer, runs it with the arguments and removes what was downloaded (unless the
    app stopped waiting for a program that still runs). */
juce::String fetchAndRun (const InstallerSource& source, juce::StringArray arguments, InstallScope scope,
    DownloadProgressFunction onProgress, std::function<void()> onRunning, ProgramEnd* end,
    const std::function<juce::String (const juce::File& installer)>& beforeRunning = {})
{
    const auto target = source.target();
    const auto unpackFolder = unpackFolderFor (target, source.downloads);

    juce::File installer;
    juce::String sha256;
    auto error = fetchInstaller (source, unpackFolder, std::move (onProgress), installer, &sha256);

    // beforeRunning sees the unpacked installer and can still stop it with a sentence; in that
    // case onRunning is not called and nothing is started.
    if (error.isEmpty() && beforeRunning)
        error = beforeRunning (installer);

    if (error.isEmpty())
    {
        if (onRunning)
            onRunning();
        // The hash goes along with the installer's place in the download, so the runner is told
        // which checked bytes the program came from.
        error = runProgramFor (installer, arguments, scope, "installer",
            checkedDownloadOf (target, sha256, installer, unpackFolder), source.method, end);
    }

    // A program that was left running still needs its files. They stay until the next
    // fetchDownload for the same target deletes them.
    if (error != installerLeftRunning)
        clearFetched (source, unpackFolder);
    return error;
}
} // namespace

namespace
{
/** Where the method's bundles lie among what was placed. */
juce::StringArray bundlesAmong (const Placed& placed, const InstallMethod& method)
{
    // Placed lists also hold what lies inside a bundle, so an entry is picked by its last name:
    // "My.vst3" matches, "My.vst3/Contents/a" does not.
    juce::StringArray bundles;
    for (const auto& item : placed)
        if (method.bundles.contains (item.path.getFileName()))
            bundles.addIfNotAlreadyThere (item.path.getFullPathName());
    return bundles;
}

/** The noun a failure of the app's own elevated step goes by. */
constexpr const char* helperNoun = "helper";

/** What an app without the rights has its own program, elevated, place for all users: the list
    of what it found goes beside the unpacked bundles, and the elevated side places only what
    matches it. placed is what the list says lies in everyone's folders now. */
juce::String placeThroughHelper (const juce::Array<juce::File>& bundles, const InstallerSource& source,
    const Placed& previously, Placed& placed, ProgramEnd* end)
{
    // Only names go into the list. The elevated side works out the folder for each from its own
    // roots.
    juce::StringArray replacing;
    for (const auto& item : previously)
        if (item.folder && source.method.bundles.contains (item.path.getFileName()))
            replacing.add (item.path.getFileName());
    // The list must lie directly in source.downloads, because its paths are written relative to
    // that folder and placeHandedOver resolves them against the folder the list is in.
    const auto list = source.downloads.getChildFile (source.fileName + ".handover");
    // Each file is read once: the list handed over and the comparison after both come from this.
    const auto checked = placedListOf (bundles);
    if (! writeTextFile (list, handOverListOf (bundles, checked, source.downloads, replacing)))
        return "The bundles could not be checked before placing them, so nothing was placed.";
    // The hash is passed as an argument and not through the file, so a list altered after this
    // point no longer matches and is refused.
    const auto sha256 = sha256OfList (list);
    // No program file is given; the first argument tells the app's own program what to do.
    auto error = runProgramFor ({}, { bundlePlacingMode, sha256, list.getFullPathName() },
        InstallScope::allUsers, helperNoun, {}, source.method, end);
    list.deleteFile();
    if (error.isNotEmpty())
        return error;

    // What now lies in everyone's folders must be what was checked, file for file.
    juce::Array<juce::File> targets;
    // Each target is the folder for the bundle's format plus the bundle's own name. Reading the
    // format without a test relies on every bundle found having a known one.
    for (const auto& bundle : bundles)
        targets.add (bundleFolderFor (*bundleFormatOf (bundle.getFileName()), InstallScope::allUsers,
            platform::downloadKey(), source.roots)
                         .getChildFile (bundle.getFileName()));
    // Turns each item into a line that leaves out where its bundle lies, such as
    // "My.vst3/Contents/a 12 ab12". Sorting then makes the unpacked and the placed set comparable
    // whatever order they were read in.
    const auto relativeTo = [] (const Placed& items, const juce::Array<juce::File>& roots)
    {
        juce::StringArray lines;
        for (const auto& item : items)
            for (const auto& root : roots)
                if (item.path == root || item.path.isAChildOf (root))
                    lines.add (root.getFileName() + "/" + item.path.getRelativePathFrom (root) + " "
                               + juce::String (item.size) + " " + item.sha256);
        lines.sort (false);
        return lines;
    };
    // Read again from the disk and not taken from checked, so a missing, additional or altered
    // file in a target shows up as a difference.
    placed = placedListOf (targets);
    if (relativeTo (placed, targets) != relativeTo (checked, bundles))
        return "The helper ended, but the bundles are not in place as they were checked.";
    return {};
}

/** Fetches and unpacks the source, finds the bundles its catalogue names and places them for the
    record's scope; the list of what was placed goes beside the record, then the record. */
juce::String placeProductBundles (const InstallerSource& source, const juce::File& record,
    const InstallRecord& recorded, DownloadProgressFunction onProgress,
    const std::function<void()>& onPlacing, ProgramEnd* end)
{
    // Up to the call of onPlacing everything happens in the download and unpack folders, so a
    // failure there needs nothing more than cleanUp.
    const auto target = source.target();
    const auto unpackFolder = unpackFolderFor (target, source.downloads);
    const auto cleanUp = [&] { clearFetched (source, unpackFolder); };

    auto error = fetchDownload (source, unpackFolder, std::move (onProgress));
    // A single file that is no archive can't be placed, even if it is an installer that would run.
    if (error.isEmpty() && ! isArchive (fileKindOf (target)))
        error = "The download is no zip or tar archive of plug-in bundles, so nothing was placed.";
    if (error.isEmpty() && source.onUnpacking)
        source.onUnpacking();
    if (error.isEmpty())
        error = unpackWhole (target, unpackFolder, source.shouldStop);
    juce::Array<juce::File> bundles;
    if (error.isEmpty())
        error = findBundles (unpackFolder, source.method.bundles, bundles);
    if (error.isNotEmpty())
    {
        cleanUp();
        return error;
    }

    if (onPlacing)
        onPlacing();
    // The old list has to be read before the new one is written to the same file. It tells the
    // placing step which bundles the app put there itself and may replace.
    const auto list = placedListFor (record);
    const auto previously = placedFrom (readTextFile (list, readLimit::placedList));
    Placed placed;
    // Everyone's folders take what only the administrator may write.
    const bool throughHelper = recorded.scope == InstallScope::allUsers
                               && platform::currentUserRights() != platform::UserRights::root;
    // With administrator rights already held, or for the current user alone, no second process is
    // needed and the files are placed here.
    error = throughHelper
                ? placeThroughHelper (bundles, source, previously, placed, end)
                : placeBundles (bundles, recorded.scope, source.roots, previously, placed, source.shouldStop);
    // The unpacked files are no longer needed whether placing succeeded or not, so this comes
    // before the error is looked at.
    cleanUp();
    if (error.isNotEmpty())
        return error;

    if (end != nullptr)
        end->placedBundles = bundlesAmong (placed, source.method);

    // Without its list, what was placed could not be taken away again: it goes.
    if (! writeTextFile (list, placedText (placed)))
    {
        removePlaced (placed);
        return "The plug-in could not be placed: the list of its files could not be written.";
    }
    // If this fails, the bundles and their list stay. Another attempt finds them in the list and
    // can replace them.
    if (! writeTextFile (record, installRecordText (recorded)))
        return "The plug-in was placed, but its record could not be written.";
    return {};
}
} // namespace

// An empty return means that the product is installed and its record written. Every failure leaves
// the new record unwritten, even if the installer itself has ended well.
juce::String installProduct (const InstallerSource& source, const juce::File& record,
    const InstallRecord& recorded, DownloadProgressFunction onProgress, std::function<void()> onInstalling,
    ProgramEnd* end, const juce::String& productId)
{
    const auto& kind = installerKindOf (source.method);
    if (! kind.runsInstaller())
        return placeProductBundles (source, record, recorded, std::move (onProgress), onInstalling, end);
    // A copy, because scope and package may turn out different from what was asked for, and the
    // record should hold what was found.
    auto written = recorded;
    // This has to come before the switches are chosen, since they and the run both depend on the
    // scope.
    if (kind.wholeComputer())
        written.scope = InstallScope::allUsers;

    // The check runs between unpacking and starting. It works on written.package, which is used
    // again below to ask the computer about the same package.
    auto error = fetchAndRun (source, kind.installSwitches (source.method, written.scope), written.scope,
        std::move (onProgress), std::move (onInstalling), end,
        [&] (const juce::File& installer)
        { return kind.checkInstaller (source.method, installer, written.package); });

    // A success the computer does not show is none: the installer may have exited with 0 and
    // installed nothing.
    if (error.isEmpty())
    {
        // When told is false the computer has nothing to say for this kind, and the installer's
        // exit alone decides.
        const auto word = kind.computerWord (productId, source.method, written.package);
        if (word.told && ! word.installed)
            return "The installer ended, but the plug-in is not registered as installed on this computer.";
        // A word without a version, or a recorded version of "0", gives nothing to compare and is
        // let through.
        if (word.told && word.version.isNotEmpty() && written.version != "0"
            && ! sameRelease (word.version, written.version))
            return "The installer ended, but this computer has version " + word.version
                   + " registered as installed, not " + written.version + ".";
        // The scope the computer reports wins over the one requested, so that the record says
        // where the product really is.
        if (word.told)
            written.scope = word.scope;
    }

    // Without its record the card would still offer Install: that is no success.
    if (error.isEmpty() && ! writeTextFile (record, installRecordText (written)))
        return "The plug-in was installed, but its record could not be written.";

    return error;
}

// Returns the program first and its arguments after it, or an empty array when no version is
// registered for this product in the given scope.
juce::StringArray registeredRemovalCommand (const juce::String& productId, const InstallMethod& method,
    const juce::String& package, InstallScope scope)
{
    const bool forUser = scope == InstallScope::currentUser;
    const auto entry = uninstallEntryNameOf (productId, method, package);
    if (! platform::registeredVersion (entry, forUser).has_value())
        return {};
    // Both registered command forms are handed over with the package and the path of msiexec; the
    // kind picks among them and builds the command.
    return installerKindOf (method).registeredRemoval (method,
        { platform::registeredUninstaller (entry, forUser, true),
            platform::registeredUninstaller (entry, forUser, false), packageOf (method, package),
            platform::msiexecProgram() });
}

// Success needs two things: the uninstaller ended without an error, and the registered entry has
// gone. entryWaitMs limits the wait for the second.
juce::String runRegisteredUninstaller (const juce::String& productId, InstallScope scope,
    const std::function<void()>& onRunning, const std::function<bool()>& shouldStop, int entryWaitMs,
    const InstallMethod& method, ProgramEnd* end, const juce::String& package)
{
    const bool forUser = scope == InstallScope::currentUser;
    const auto entry = uninstallEntryNameOf (productId, method, package);
    auto command = registeredRemovalCommand (productId, method, package, scope);
    if (command.isEmpty())
        return noUninstallerRegistered;

    const juce::File program (command[0]);
    // fileKindOf answers other for a file it can't open, so this one test covers both a missing
    // uninstaller and one that is no program.
    if (fileKindOf (program) != FileKind::windowsProgram)
        return "Its registered uninstaller is missing or is no program: " + shownPath (program) + ".";
    // What is left after the program's own path are its arguments.
    command.remove (0);

    if (onRunning)
        onRunning();
    if (const auto error = runProgramFor (program, command, scope, "uninstaller", {}, method, end);
        error.isNotEmpty())
        return error;

    // An uninstaller that deletes its own folder runs on from a copy and ends before the copy has:
    // the entry going is what says the plug-in is gone.
    for (int waited = 0; platform::registeredVersion (entry, forUser).has_value(); waited += 100)
    {
        // The entry is looked at once before any waiting, so with entryWaitMs 0 it must already be
        // gone. With 60000 there are up to 600 pauses of 100 ms before giving up.
        if (waited >= entryWaitMs || (shouldStop && shouldStop()))
            return "The uninstaller ended, but the plug-in is still registered as installed.";
        juce::Thread::sleep (100);
    }
    return {};
}

juce::String removePackage (const InstallMethod& method, const juce::String& recordedPackage,
    const std::function<void()>& onRunning, ProgramEnd* end)
{
    // The name ends up as an argument of an elevated run, so it is tested for the form of a
    // package name before anything starts.
    const auto name = packageOf (method, recordedPackage);
    if (! isDebianPackageName (name))
        return "Its record names no Debian package, so it cannot be removed from here.";
    if (onRunning)
        onRunning();
    if (const auto error = runProgramFor ({}, { packageRemovalMode, name }, InstallScope::allUsers,
            "package tool", {}, method, end);
        error.isNotEmpty())
        return error;

    // The package name alone identifies the product here, so the product id is left empty. As
    // after installing, a computer that tells nothing leaves the decision to the tool's exit.
    const auto word = installerKindOf (method).computerWord ({}, method, name);
    if (word.told && word.installed)
        return "The package tool ended, but the plug-in is still installed.";
    return {};
}

// The kind chooses one of four routes, and each leaves its outcome in error. The record is deleted
// only after success, so a failed removal can be tried again.
juce::String removeProduct (const juce::String& productId, const InstallerSource& source,
    const juce::File& record, InstallScope scope, DownloadProgressFunction onProgress,
    std::function<void()> onRunning, ProgramEnd* end)
{
    const auto& kind = installerKindOf (source.method);
    // The record is the source of the package name, so it is read before any route runs and long
    // before it is deleted.
    const auto package = installRecordFrom (readTextFile (record, readLimit::smallText)).package;
    juce::String error;
    switch (kind.removalRoute())
    {
        case RemovalRoute::packageTool:
            error = removePackage (source.method, package, onRunning, end);
            break;
        case RemovalRoute::installerAgain:
            // The installer was cleared away after installing, so it is downloaded and checked
            // anew and then run with the switches for removal.
            error = fetchAndRun (source, kind.removalSwitches (scope), scope, std::move (onProgress),
                std::move (onRunning), end);
            break;
        case RemovalRoute::placedFiles:
        {
            const auto list = placedListFor (record);
            const auto placed = placedFrom (readTextFile (list, readLimit::placedList));
            // A list that is missing, unreadable or empty ends here too: without it there is no
            // telling which files the app placed. The record stays.
            if (placed.empty())
                return "Its record lists no files the app placed, so it cannot be removed from here.";
            if (onRunning)
                onRunning();
            // The same condition as for placing. The helper gets the list's hash, reads the list
            // itself and refuses entries outside the folders for all users.
            if (scope == InstallScope::allUsers
                && platform::currentUserRights() != platform::UserRights::root)
                error = runProgramFor ({}, { bundleRemovalMode, sha256OfList (list), list.getFullPathName() },
                    InstallScope::allUsers, helperNoun, {}, source.method, end);
            else
                error = removePlaced (placed);
            // The paths come from the list read earlier, since the bundles themselves are gone by
            // now.
            if (error.isEmpty() && end != nullptr)
                end->placedBundles = bundlesAmong (placed, source.method);
            // The list goes only after its files have: if it were deleted first, a failed removal
            // could not be repeated.
            if (error.isEmpty() && ! list.deleteFile())
                error = "The plug-in was removed, but the list of its files could not be deleted.";
            break;
        }
        case RemovalRoute::registeredUninstaller:
            // Allows the registered entry up to a minute to disappear after the uninstaller has
            // ended.
            error = runRegisteredUninstaller (productId, scope, onRunning, source.shouldStop, 60000,
                source.method, end, package);
            break;
    }

    // The record goes last. If it can't be deleted the product is already gone, and the sentence
    // says so.
    if (error.isEmpty() && ! record.deleteFile())
        return "The plug-in was removed, but its record could not be deleted.";

    return error;
}
} // namespace mirapp
