// EditorCore: one editor's state, everything that lasts from one line to the
// next on one terminal or console. The public Editor holds one; the
// process's default editor is the one whose tables are KeyMap, ZeroMap,
// ModifiedMap and SearchMap.
//
// How the library is laid out (tamro/src):
//   editor.h/.cpp        EditorCore, the Editor's public calls, DefaultEditor
//   line.h/.cpp          Line: one read's state (buffer, prompt, how it ends,
//                        the search, the key chains)
//   readline_buffer.cpp  ReadLineBuffer's methods (MoveCursor is view.cpp's)
//   buffer_access.h      BufferAccess: the library's view of a buffer's fields
//   readline_loop.h/.cpp the read loop, written once for blocking and fed reads:
//                        dispatch, GetLine, StartLine and Feed, Print, PrintAbove
//   view.h/.cpp          moveCursor, replaceLine and replaceRange, the drawing
//                        primitives for multi-character moves and changes
//   prompt.h/.cpp        the prompt, and prompt and line drawn again in place
//   readline_keys.cpp    the default key functions and the default key tables
//   kill_keys.cpp        kill, yank and word motion keys, over
//                        kill_buffer.h/.cpp and words.h/.cpp
//   edit_keys.cpp        undo and redo (over undo.h/.cpp), redraw,
//                        transpose, case, quoted insert, Ctrl+X, the bell,
//                        suspend
//   completion_key.cpp   Tab completion, over completion.h/.cpp
//   history_keys.cpp     history keys and the history calls, over
//                        history.h/.cpp (the store) and files.h (its file)
//   search.h/.cpp        the history search, over history_search.h/.cpp
//   bindings.cpp         the Bind... calls: each feature's conventional keys
//   key_chain.h          KeyChain: what the key before did, for keys in a row
//   key_input.h/.cpp     KeyInput: batches of console records to key presses
//   output.h/.cpp        Output: what the editor draws, written in one piece
//   draw_lock.h          DrawLock: the lock that keeps drawing whole
//   key_decoder.h/.cpp   KeyDecoder: terminal bytes to key presses (pure)
//   byte_input.h/.cpp    ByteInput: a byte stream through the decoder
//   text.h               the text type and the control characters
//   utf.h/.cpp, width.h/.cpp   the UTF-8/UTF-16 rules and display widths;
//                        terminal_width_tables.h is generated (tools/), of
//                        the CharRange in char_range.h
//   grapheme.h/.cpp      grapheme clusters (grapheme_tables.h is generated)
//   cluster_width.h/.cpp a cluster's columns by a width profile
//   stops.h/.cpp         where the cursor may stand under the terminal rule
//   console.h            the platform layer (Console) and its makers:
//                        console_posix.cpp or console_win32.cpp, and
//                        console_functions.cpp over a program's functions
//   files.h              history files: files_posix.cpp or files_win32.cpp
//   testing.cpp          the testing kit (tamro/testing.h)
//   c_api.cpp            the C interface (tamro/tamro.h)
// Layering: the public headers are the bottom; internal headers include
// only the public headers, never one whose implementation includes them
// (tools/check_layering.py checks it).
// Where new things go:
//   a key function       readline_keys.cpp (or a file of its own beside it for
//                        a feature), declared in tamro/keys.h, written against
//                        BufferAccess and drawing through view.h
//   an editor setting or state   a field of EditorCore below, with its public
//                        call in Editor (tamro/readline.h) and the default
//                        editor's in the role's header; reached from a key
//                        function as BufferAccess::editor()
//   a line's own state   a field of Line (line.h)
//   a platform call      a virtual in Console (console.h), implemented in
//                        console_posix.cpp, console_win32.cpp and
//                        console_functions.cpp, and in the tests' FakeConsole
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "draw_lock.h"
#include "editor_settings.h"
#include "history_store.h"
#include "key_decoder.h"
#include "key_input.h"
#include "kill_buffer.h"
#include "output.h"
#include "tamro/types.h"

namespace tamro {
class Editor;
}

namespace tamro::detail {

struct Read;

// Which key tables an editor uses.
enum class Tables {
  Own,      // tables of its own, starting as the defaults
  Process,  // the process's KeyMap, ZeroMap, ModifiedMap and SearchMap
};

// The key tables an editor dispatches by.
struct KeyTables {
  CharTable* keyMap;
  CodeTable* zeroMap;
  ModifiedTable* modifiedMap;
  SearchTable* searchMap;
  CharTable* ctrlXMap;  // the keys after Ctrl+X (KeyFuncCtrlX)
};

// SetCompletion's completer, in one of its two forms (at most one is set);
// copied before each call, since a completer may replace itself.
struct Completers {
  std::shared_ptr<const Completer> plain;
  std::shared_ptr<const CandidateCompleter> rich;
};

// ShareHistory's file, and the lines accepted while sharing it that could
// not be appended yet (tried again with the next line, and by SaveHistory).
// Guarded by its own lock rather than the drawing lock: waiting for the
// file's lock must not hold up drawing.
struct SharedHistory {
  std::mutex lock;
  std::string file;
  std::vector<std::string> unshared;
};

// Bytes the program handed in (Feed), decoded as a terminal's, and when the
// last of them came (a lone ESC waits for more).
struct FedInput {
  KeyDecoder decoder;
  std::chrono::steady_clock::time_point at{};
};

struct EditorCore {
  EditorCore(std::unique_ptr<Console> c, Tables tables);
  // Over a console the caller keeps alive for as long as the editor (tests).
  EditorCore(Console& c, Tables tables);
  ~EditorCore();
  EditorCore(const EditorCore&) = delete;
  EditorCore& operator=(const EditorCore&) = delete;

  // Serialises everything drawn on this console, from any thread, and guards
  // the state below that a line's keys change. The read loop holds it while
  // it handles a key and draws, and lets go while it waits for input.
  DrawLock lock;
  std::unique_ptr<Console> ownedConsole;
  Console* console;
  Output out;     // everything drawn on this console; touched only under `lock`
  KeyInput keys;  // what was read from it and not yet handed out
  KeyTables tables;

  History history;   // the lines accepted, for the history keys
  KillBuffer kills;  // what the kill keys removed, for Yank
  Completers completers;
  SharedHistory sharing;
  SettingsValue settings;  // each read takes a copy when it starts

  // The reads under way, innermost last. Each is owned here rather than by
  // its caller's stack frame, so that a read jumped out of stays valid
  // memory until the next read finds it left behind.
  std::vector<std::unique_ptr<Read>> lines;
  // Stop was asked for: every read under way ends as Stopped.
  std::atomic<bool> stopping{false};
  // Reads found left behind, kept a while so that a read still running
  // below a signal handler that read a line of its own never touches freed
  // memory.
  std::vector<std::unique_ptr<Read>> leftBehind;
  // A line Stop ended while no read ran: the next Feed returns it.
  std::optional<LineResult> stopped;
  FedInput fed;

  Editor* face = nullptr;  // the public object that holds this one

  // The innermost read under way, or nullptr.
  Read* current() const { return lines.empty() ? nullptr : lines.back().get(); }

  // What a key runs when no search is on: ModifiedMap's binding for a key
  // with Alt or Ctrl that it binds, else KeyMap's or ZeroMap's, else
  // KeyFuncInsertSelf (a key with a character) or KeyFuncPass.
  KeyBinding bindingOf(KeyPress key) const;

 private:
  struct OwnTables;
  std::unique_ptr<OwnTables> own_;
};

// The library's own way to an Editor's state, for its tests and tools.
struct EditorAccess {
  static EditorCore& core(const Editor& e);
};

// The key tables as they start, for an editor's own.
CharTable defaultKeyMap();
CodeTable defaultZeroMap();
ModifiedTable defaultModifiedMap();
SearchTable defaultSearchMap();
CharTable defaultCtrlXMap();

// The process's default editor's state.
EditorCore& defaultCore();

}  // namespace tamro::detail
