#pragma once

namespace mirtest
{
/** Runs one of the test program's child-process modes when the command line asks for one
    (e.g. "--run-elevated FILE PARAMETERS"), printing its outcome; returns its exit code, or -1 when
    the command line names no mode. Tests start the program in these modes to see the code under
    test in another process: another user, a file-size limit, a second instance. */
int runChildMode (int argc, char* argv[]);
} // namespace mirtest
