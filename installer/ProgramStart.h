#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** How an elevated start went. */
enum class ProgramStart : int
{
    ran = 0,             // it ran to its end; its exit code is known
    declined = 1,        // the user declined the elevation prompt
    notStarted = 2,      // it could not be started
    leftRunning = 3,     // the job was asked to exit while the program still ran
    noElevationTool = 4, // the system's means of asking for administrator rights is not installed
    noPrompt = 5,        // no prompt could be shown to ask for the password
    notAllowed = 6,      // the system does not let this user have the rights
    changed = 7,         // what was to run was no longer what had been checked; nothing ran
    noAuthority = 8      // the system's service that grants the rights (polkit) does not answer
};

/** What an elevated start ended with. */
struct ProgramRun
{
    ProgramStart start = ProgramStart::notStarted;
    unsigned long exitCode = 1; // the program's, when it ran
    // The last line it wrote, where the system passes its output back (Linux: its standard output
    // and error). On Windows an elevated program writes to a console of its own: always empty.
    juce::String lastLine;
};

/** A start that did not run the program to its end, for that reason. */
inline ProgramRun notRun (ProgramStart why)
{
    return { why, 1, {} };
}

/** What a program to run elevated was checked as: the download it came in (the program itself, or
    an archive it was unpacked from), that download's SHA-256 when it was checked, and the program's
    path inside what the archive unpacks to (empty: the download is the program). */
struct CheckedDownload
{
    juce::File download;
    juce::String sha256;
    juce::String programInside;
    // A program already on the computer (a registered uninstaller), checked and run where it lies:
    // an Inno Setup uninstaller reads the files beside it, which a copy elsewhere lacks.
    bool inPlace = false;

    bool isEmpty() const { return download == juce::File(); }
};

/** The first argument that has the elevated start hand program, a Windows Installer package, to
    the system's msiexec ("msiexec /i PACKAGE" and the arguments after it) instead of running it. */
inline constexpr const char* msiexecArgument = "--through-msiexec";

/** Starts program with administrator rights and these arguments, each passed as one argument as
    it stands (nothing passes through a shell), and waits for it without a time limit. Where the
    rights are asked for, what runs is a copy that the elevated side makes of the checked download
    in a folder only it may change, checks against its SHA-256 and unpacks there: a program changed
    after the check never runs (changed). Without a checked download the program is checked as it is
    now. A thread pool job asked to exit meanwhile returns at once with leftRunning and leaves the
    program to finish on its own. Blocking: for a background thread. */
ProgramRun runElevated (const juce::File& program, const juce::StringArray& arguments,
    const CheckedDownload& checked = {});

/** Starts program as the user the app runs as, with the same clean environment and the same waiting
    as runElevated, and no prompt: for an installer that installs for this user alone. */
ProgramRun runAsUser (const juce::File& program, const juce::StringArray& arguments);
} // namespace mirapp
