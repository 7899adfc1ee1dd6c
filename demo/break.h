// How the demo ends on the console's break key, one file per platform.
#pragma once

// From now on the break (Ctrl+Break on a Windows console; SIGINT or SIGQUIT
// on a POSIX terminal) ends the process at once with `status`, writing
// nothing further. Also keeps a closed standard output from killing the
// process: write errors are ignored instead.
void exitOnBreak(int status);
