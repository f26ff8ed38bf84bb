#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What mirelundRunElevatedAndWait returns; the numbers are its interface. */
enum class ElevatedStart : int
{
    ran = 0,             // exitCode written
    declined = 1,        // the user declined the elevation prompt
    notStarted = 2,      // exitCode untouched
    leftRunning = 3,     // the job was asked to exit while the program still ran
    noElevationTool = 4, // the system's means of asking for administrator rights is not installed
    notAuthorised = 5    // rights were not given: no prompt could be shown, or the user may not
};
} // namespace mirapp

/** Starts file elevated with the parameters (null or empty: none), waits for it without a time limit
    and stores its exit code. Returns 0 when it ran (exitCode written), 1 when the user declined the
    elevation prompt, 2 when it could not be started (exitCode untouched), 3 when the thread pool job
    it runs in was asked to exit while the program still ran: it is left to finish on its own, 4 when
    the means of asking for administrator rights is missing, 5 when they were not given without the
    user declining (no prompt could be shown, or the account may not have them). */
int mirelundRunElevatedAndWait (const wchar_t* file, const wchar_t* parameters, unsigned long* exitCode);

/** As mirelundRunElevatedAndWait; where the system passes the program's output back (Linux: its
    standard output and error), the last line it wrote is stored in lastLine when that is not null. On Windows
   an elevated program writes to a console of its own and lastLine stays empty. */
int mirelundRunElevatedAndWaitForOutput (const wchar_t* file, const wchar_t* parameters,
    unsigned long* exitCode, juce::String* lastLine);
