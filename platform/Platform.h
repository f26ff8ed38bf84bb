#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** What differs between operating systems, apart from the concerns with seams of their own, each
    with one file per system: in platform/ the writes below an unpack folder (UnpackFolder.h), the
    libarchive calls (ArchiveLibrary.h), the single-instance channel (InstanceChannel.h), the
    desktop's notifications (DesktopNotifier.h), its scale (DesktopScale.h), its fonts
    (SystemFonts.h) and the window's smallest size (WindowLimits.h); in installer/ the start of a
    program (ProgramStart.h), the elevated side of a run (CheckedRun.h) and the package tool
    (DebianPackage.h). Each system has one source file that implements this one. */
namespace mirapp::platform
{
/** The catalogue key of this system's downloads ("downloads" -> key, "sha256" -> key). */
juce::String downloadKey();

/** How this system is named in a message about a missing download. */
juce::String systemWord();

/** The longest full path, in characters, of a program this system can start: 259 on Windows, where
    a program is started by its plain path, which ends at MAX_PATH. */
int longestProgramPath();

/** Where the system keeps uninstall entries, the quiet uninstall command (or with quiet false the plain
    one, "UninstallString", which may ask questions) registered in the system's uninstall entry of
    that name, split into the program and its arguments: for all users the
    machine's entries only, for the current user that user's only (an entry the user may write never
    runs with administrator rights). A program named without a folder (MsiExec.exe) is the system
    folder's. Empty when none is registered, when its program is named by a relative path, and on
    systems without such entries. */
juce::StringArray registeredUninstaller (const juce::String& entryName, bool forCurrentUser,
    bool quiet = true);

/** The version ("DisplayVersion") of the uninstall entry of that name, empty when it names none;
    nullopt when there is no such entry (for all users the machine's, for the current user the
    user's), and always on systems without such entries. */
std::optional<juce::String> registeredVersion (const juce::String& entryName, bool forCurrentUser);

/** Whether a name can only name an entry directly below the uninstall entries: no other key is
    reached through it. */
bool isUninstallEntryName (const juce::String& entryName);

/** The ProductCode a Windows Installer package declares ("{...}"), read from its Property table;
    empty when the file is no such package, and on systems without Windows Installer. */
juce::String msiProductCode (const juce::File& package);

/** The system's msiexec program, where the system has one. */
juce::File msiexecProgram();

/** What changes whenever an uninstall entry is added or removed; empty on systems without them. */
juce::String uninstallEntriesStamp();

/** What the user running the app may do to the computer as a whole. */
enum class UserRights
{
    root,          // runs as the administrator already; nothing is asked for
    administrator, // may get administrator rights by giving a password or consent
    standard       // may not, without someone else's password
};

/** The rights of the user the app runs as. */
UserRights currentUserRights();

/** Whether standard rights are sure to be refused: on Windows the account's token says so; on Linux
    a polkit rule of the machine's own may still let a user outside the administrators' groups run
    programs as root, which only asking tells. */
bool standardRightsAreCertain();

/** Starts a program as a new process, without a shell and without waiting. */
bool startDetached (const juce::File& program);

/** Opens the web page in the user's browser, the address handed over as it is, never through a
    shell. Only for an https address (webAddress). opened is then called once, on any thread, with
    false when no browser could take it (nothing started, or the opener gave up). */
void openWebPage (const juce::String& address, std::function<void (bool opened)> opened);

/** Called before the first font is made: every font of the app is embedded, so the system's own
    fonts need not be looked through. */
void useOnlyEmbeddedFonts();

/** The per-user application-data directory that holds the app's data folder. */
juce::File applicationDataDirectory();

/** Replaces the file's content with the bytes in one step, so that nobody but the current user can
    read it at any moment. Returns false when the file could not be written. */
bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content);

/** Narrows an existing file that others may read to its owner; does nothing to a missing file. */
void keepPrivate (const juce::File& file);

/** The variable that tells a program run from the elevated side's checked copy where that copy's
    download was checked, for an installer that looks for what lies beside it there. */
inline constexpr const char* checkedFromVariable = "MIRELUND_CHECKED_FROM";

/** False when the file or folder (never a link's target) is there and belongs to another account:
    one of the data folder's that another user made, or took over, is not read as this user's. The
    per-user profile folder on Windows is its user's alone: always true there. */
bool ownedByThisUser (const juce::File& file);

/** Whether the file may be run by its owner (a link's own mode never counts); false on Windows,
    where no file has such a mode. */
bool executableByOwner (const juce::File& file);

/** Reads a whole file of at most maxBytes into content. False, with content empty, when the file
    is missing, is no regular file (a pipe would block, a device never ends) or is larger. Never
    waits for a writer. */
bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content);

/** What changes whenever an entry is added to the folder, removed from it or renamed in it (its
    identity and modification time, to the finest the system keeps); empty when there is no folder.
    A file rewritten in place does not change it. */
juce::String folderStamp (const juce::File& folder);

/** Deletes the folder and everything below it, at any depth and whatever the length of the paths
    below it, never following a link (a link is deleted, not what it points at). A file is deleted
    as well. True when nothing is left there. */
bool deleteTree (const juce::File& folder);

/** Makes the folder, whose parent exists, so that only its owner can enter it whatever the umask,
    or narrows an existing one of the user's to its owner (a shared one, as /tmp, excepted). False
    when no folder of the user's is there after. */
bool makePrivateFolder (const juce::File& folder);
} // namespace mirapp::platform
