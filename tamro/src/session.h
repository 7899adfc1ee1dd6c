// Session: one console's editing session, and the home of everything that
// lasts from one line to the next on it.
//
// How the library is laid out (tamro/src):
//   session.h/.cpp       Session: console, output, key input, per-session
//                        settings and state; processSession()
//   readline_buffer.cpp  ReadLineBuffer's public methods
//   buffer_access.h      BufferAccess: the library's view of a buffer's fields
//   cursor.h/.cpp        moveCursor, replaceLine and replaceRange, the drawing
//                        primitives for multi-character moves and changes
//   readline_keys.cpp    the public KeyFunc* and the default key tables
//   readline_loop.h/.cpp the read loop: dispatch, ReadLine, Print
//   kill_keys.cpp        kill, yank and word motion keys and their bind calls,
//                        over kill_buffer.h/.cpp and words.h/.cpp
//   completion_key.cpp   Tab completion and SetCompletion, over completion.h/.cpp
//   history_keys.cpp     history keys and the public history calls, over
//                        history.h/.cpp (the store) and files.h (its file)
//   search_keys.cpp      reverse incremental search, over search_mode.h and
//                        history_search.h/.cpp
//   prompt.h/.cpp        the prompt, and prompt and line drawn again in place
//   bindings.cpp         the Bind... calls: each feature's conventional keys
//   display.cpp          the width rule and view width settings
//   key_chain.h          KeyChain: what the key before did, for keys in a row
//   key_input.h/.cpp     KeyInput: batches of console records to key presses
//   getch.cpp            GetKey and InputEnded
//   output.h/.cpp        Output: what the editor draws, written in one piece
//   key_decoder.h/.cpp   KeyDecoder: terminal bytes to key presses (pure)
//   byte_input.h/.cpp    ByteInput: a byte stream through the decoder
//   utf.h/.cpp, width.h/.cpp   the UTF-8/UTF-16 rules and display widths;
//                        terminal_width_tables.h is generated (tools/), of
//                        the CharRange in char_range.h
//   console.h            the platform layer (Console); system_console.h declares
//                        the process's own, console_posix.cpp or console_win32.cpp;
//                        files.h its file operations, files_posix.cpp or files_win32.cpp
// Layering: the public headers are the bottom; internal headers include
// only the public value headers (tamro/types.h, readline_buffer.h,
// line_result.h), never one whose implementation includes them
// (tools/check_layering.py checks it).
// Where new things go:
//   a key function       readline_keys.cpp (or a file of its own beside it for
//                        a feature), declared in tamro/readline.h, written
//                        against BufferAccess and drawing through cursor.h
//   a per-session setting or state   a field of Session below, reached from a
//                        key function as BufferAccess::session
//   a platform call      a virtual in Console (console.h), implemented in
//                        console_posix.cpp and console_win32.cpp, and in the
//                        tests' FakeConsole
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>

#include "console.h"
#include "history.h"
#include "key_chain.h"
#include "key_input.h"
#include "kill_buffer.h"
#include "output.h"
#include "search_mode.h"
#include "tamro/line_result.h"
#include "tamro/types.h"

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

  // The line being read: its prompt (the last line of it, which is drawn
  // again wherever the line is redrawn), and the columns a prompt takes
  // before the line: a read's own prompt for that read, 0 otherwise.
  Text prompt;
  std::ptrdiff_t promptWidth = 0;
  // What is drawn before the line right now: the prompt, or a feature's own
  // text in its place (the reverse search's state).
  Text shownPrompt;
  // How the line being read ends, once a key function has ended it.
  LineEnd lineEnd = LineEnd::Entered;
  // The modifiers of the key being handled (the buffer has its character
  // and key code).
  Modifiers keyModifiers = Modifiers::None;

  // The line being read, while a read is on: what PrintAbove draws again.
  ReadLineBuffer* line = nullptr;

  // The lines accepted on this console, for the history keys, and where
  // the line being read stands in them.
  History history;
  HistoryBrowser browsing{history};
  // The reverse search, while one is on.
  std::optional<SearchMode> search;

  KillBuffer kills;     // what the kill keys removed, for Yank
  Completer completer;  // SetCompletion's function; empty: none
  KeyChain tabRang;     // the last key was a Tab that rang over several candidates

  // Display settings (tamro/display.h), taken when each line starts.
  std::atomic<WidthRule> widthRule{WidthRule::Fixed};
  std::atomic<int> viewColumns{DefaultViewWidth};  // or FitTerminal
  // SetPromptWidth's columns: a prompt the caller wrote itself, which a
  // fitted view leaves out when the read has no prompt of its own.
  std::atomic<int> printedPromptWidth{0};
  // The rule the line being read is measured by.
  WidthRule lineRule = WidthRule::Fixed;
};

// SetViewWidth on `session`: false, and nothing changes, for a width it does not take.
bool setViewWidth(Session& session, int columns);

// The session of the process's own console, made on first use.
Session& processSession();

}  // namespace tamro::detail
