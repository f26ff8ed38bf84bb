#pragma once

#include "installer/InstallerNaming.h"
#include "installer/ProgramStart.h"

#include <juce_core/juce_core.h>
#include <optional>

namespace mirapp
{
/** The first argument that makes the app's own program the elevated side of a run: it takes the
    checked download, not the program the user's side unpacked. */
inline constexpr const char* checkedRunMode = "--run-checked-download";

/** The same for a program already on the computer, run where it lies (CheckedDownload::inPlace). */
inline constexpr const char* checkedInPlaceMode = "--run-checked-in-place";

/** What the elevated side ends with, as its exit code and last line, when its copy of the download
    is not what was checked (or holds no program where the check found one), and when it could not
    start it. Nothing ran. On Windows, where its output does not come back, the codes alone say it. */
#if JUCE_WINDOWS
inline constexpr int checkedRunRefusedCode = (int) 0xE4C40125;
inline constexpr int checkedRunNotStartedCode = (int) 0xE4C40126;
#else
inline constexpr int checkedRunRefusedCode = 125;
inline constexpr int checkedRunNotStartedCode = 125; // told apart by the last line
#endif
inline constexpr const char* checkedRunRefusedLine =
    "Mirelund Audio: the download is not the one that was checked; nothing was run.";

/** The command that has program (the app's own) run the checked download's program with these
    arguments as checkedRunMain does. */
juce::StringArray checkedRunCommand (const juce::File& program, const CheckedDownload& checked,
    const juce::StringArray& arguments);

/** The program in copy, the download's copy in folder, at the place inside it the user's side found
    it (unpacked into folder when copy is an archive) and of what the naming says its bytes must
    be; an empty File when it is not there. */
juce::File programInCheckedCopy (const juce::File& copy, const juce::File& folder, const juce::String& inside,
    const InstallerNaming& naming = thisSystemsInstallerNaming());

/** The checked download for program as it is now, to run on its own. Empty when it cannot be read. */
CheckedDownload checkedAsItIs (const juce::File& program);

#if JUCE_WINDOWS
/** Runs the checked download's program as checkedRunMain does, here and now: for a process that
    has the rights already. (On Linux only root has them, whose own data folder nobody else may
    change; it runs the program where it is.) */
ProgramRun runCheckedHere (const CheckedDownload& checked, const juce::StringArray& arguments);
#endif

/** When argv asks for checkedRunMode: copies the download into a new folder that only this process's
    user (root, or the administrators) may change, reads its SHA-256 from the copy, and only when that
    is the checked one unpacks it there, finds the program at the checked place and runs it with the
    arguments from that folder, its output on ours and platform::checkedFromVariable naming the
    download. Removes the folder once the program has ended and gives its exit code, or
    checkedRunRefusedCode. Nothing when argv asks for something else. */
std::optional<int> checkedRunMain (int argc, char* argv[]);

/** What the elevated side's exit code and last line say: that the program ran (the code is its own),
    that the copy was not the checked download (changed), or that nothing could be started. */
ProgramStart checkedRunOutcome (int code, const juce::String& lastLine);
} // namespace mirapp
