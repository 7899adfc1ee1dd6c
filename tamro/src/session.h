// Session: one console's editing session, and the home of everything that
// lasts from one line to the next on it.
//
// How the library is laid out (tamro/src):
//   session.h/.cpp       Session: console, output, key input, per-session
//                        settings and state; processSession()
//   buffer.cpp           ReadLineBuffer's public methods
//   buffer_access.h      BufferAccess: the library's view of a buffer's fields
//   cursor.h/.cpp        moveCursor and replaceLine, the drawing primitives
//                        for multi-character moves and whole-line changes
//   key_functions.cpp    the public KeyFunc* and the default key tables
//   read_loop.h/.cpp     the read loop: dispatch, ReadLine, Print
//   key_input.h/.cpp     KeyInput: batches of console records to key presses
//   getch.cpp            GetKey and InputEnded
//   output.h/.cpp        Output: what the editor draws, written in one piece
//   key_decoder.h/.cpp   KeyDecoder: terminal bytes to key presses (pure)
//   byte_input.h/.cpp    ByteInput: a byte stream through the decoder
//   utf.h/.cpp, width.h/.cpp   the UTF-8/UTF-16 rules and display widths
//   console.h            the platform layer (Console); system_console.h declares
//                        the process's own, console_posix.cpp or console_win32.cpp
// Where new things go:
//   a key function       key_functions.cpp (or a file of its own beside it for
//                        a feature), declared in tamro/readline.h, written
//                        against BufferAccess and drawing through cursor.h
//   a per-session setting or state   a field of Session below, reached from a
//                        key function as BufferAccess::session
//   a platform call      a virtual in Console (console.h), implemented in
//                        console_posix.cpp and console_win32.cpp, and in the
//                        tests' FakeConsole
#pragma once

#include <atomic>
#include <mutex>

#include "console.h"
#include "key_input.h"
#include "output.h"
#include "tamro/display.h"

namespace tamro::detail {

// The console columns of the view ReadLine shows unless told otherwise.
inline constexpr int DefaultViewWidth = 60;

// A plain struct: features add their fields here, and a test builds a session
// of its own over an in-memory console.
struct Session {
  explicit Session(Console& c) : console(c), out(c), keys(c, lock) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Serialises everything drawn on this console, from any thread. The read
  // loop holds it while it handles a key and draws, and lets go while it
  // waits for input; Print takes it to write. Recursive, so a key function
  // may Print. Editing itself stays on one thread.
  std::recursive_mutex lock;
  Console& console;
  Output out;     // everything drawn on this console; touched only under `lock`
  KeyInput keys;  // what was read from it and not yet handed out

  // Display settings (tamro/display.h), taken when each line starts.
  std::atomic<WidthRule> widthRule{WidthRule::Fixed};
  std::atomic<int> viewColumns{DefaultViewWidth};  // or FitTerminal
  std::atomic<int> promptWidth{0};                 // columns before the line, left out of a fitted view
  // The rule the line being edited is measured by.
  WidthRule lineRule = WidthRule::Fixed;
};

// SetViewWidth on `session`: false, and nothing changes, for a width it does not take.
bool setViewWidth(Session& session, int columns);

// The session of the process's own console, made on first use.
Session& processSession();

}  // namespace tamro::detail
