// What the program's standard output streams hold, as the platform's C and
// C++ libraries tell it: Output::flush writes that out before the editor's
// own output. Implemented in standard_streams_posix.cpp and
// standard_streams_win32.cpp.
#pragma once

namespace tamro::detail {

// Whether std::cout writes straight into stdout's buffer, as it does while
// synchronised with stdio (the default): flushing stdout flushes it too.
bool coutIntoStdout();

// Whether stdout's buffer holds anything, where the C library can tell
// without taking the stream's lock; true where it cannot tell.
bool stdoutPending();

}  // namespace tamro::detail
