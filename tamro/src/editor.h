// EditorCore: one editor's state, everything that lasts from one line to the
// next on one terminal or console. The public Editor holds one; the
// process's default editor is the one whose tables are KeyMap, ZeroMap,
// ModifiedMap and SearchMap.
//
// How the library is laid out (tamro/src), from the top down; a file
// includes only what stands below it:
//   readline.cpp         the Editor's calls (tamro/readline.h): constructors,
//                        reading, tables, settings; DefaultEditor
//   default_editor.cpp   every free call, each on the default editor
//   editor_history.cpp   the Editor's history calls, over history_store.h
//                        and files.h
//   completion_key.cpp   Tab completion and SetCompletion, over completion.h
//   continuation_keys.cpp   continuation rows: SetValidator, Alt+Enter, the
//                        validator asked (continuation_keys.h; state in
//                        continuation.h)
//   bindings.cpp         the Bind... calls: each feature's conventional keys
//   inputrc.h/.cpp       LoadInputrc: an inputrc's lines read into an editor
//                        (what the editor keeps for it: inputrc_state.h)
//   named_keys.h/.cpp    key functions by name, BindKey and BindMacro
//   print.cpp            Print and PrintAbove
//   read_loop.h/.cpp     a read's life: start, keys waited for (GetLine) or
//                        fed (StartLine, Feed), Stop, reads inside key
//                        functions and reads jumped out of, the end
//   dispatch.h/.cpp      one key through the tables, its undo step, the chains
//   the key files        each holds one feature's keys and, in a header of
//                        its own without a source of that name, its per-read
//                        state:
//     readline_keys.cpp  the default keys and tables (readline_keys.h:
//                        insertKey, for the loop)
//     edit_keys.cpp      redraw, transpose, case, quoted insert and Ctrl+X
//                        (prefix_keys.h), the bell, suspend
//     undo_keys.cpp      undo, redo, and each key's change recorded
//                        (undo_keys.h; state in undo.h)
//     kill_keys.cpp      kill, yank and word motion (state in kill_buffer.h)
//     history_keys.cpp   Up, Down, last argument (history_browse.h)
//     search.h/.cpp      the history search (search_state.h)
//     paste_keys.cpp     bracketed paste (paste.h)
//     argument_keys.cpp  numeric arguments (argument_keys.h, for the
//                        dispatch; state in argument.h)
//     macro_keys.cpp     keyboard macros (the editor's: keyboard_macro.h;
//                        recordKey in argument_keys.h, for the loop)
//     hint.h/.cpp        hints after the line: asked, drawn, erased and
//                        accepted (hint_state.h); SetHinter
//   prompt.h/.cpp        the prompt, and prompt and line drawn again in place
//   view.h/.cpp          moveCursor, replaceLine, replaceRange: the drawing
//                        primitives for multi-character moves and changes
//   editor.h/.cpp        EditorCore, and a Read made over its parts
//   read.h/.cpp          Read: one read's state, one member per feature, and
//                        the edit buffer's methods that need it
//   readline_buffer.cpp  ReadLineBuffer's public methods, over EditBuffer
//   edit_buffer.h        EditBuffer: the buffer's storage, reached as edit(b)
//   measure.h            Measure: every width question a read asks
//   editor_settings.h    Settings: every setting, one row each
//   prompt_state.h, key_chain.h   the prompt kept; what the key before did
//   key_input.h/.cpp     KeyInput: batches of console records to key presses
//   output.h/.cpp        Output: what the editor draws, written in one piece
//   draw_lock.h          DrawLock: the lock that keeps drawing whole
//   key_decoder.h/.cpp   KeyDecoder: terminal bytes to key presses (pure)
//   byte_input.h/.cpp    ByteInput: a byte stream through the decoder
//   telnet.h/.cpp        Telnet: a telnet peer's bytes to data and answers (pure)
//   telnet_input.h/.cpp  TelnetInput: a byte source speaking telnet over another
//   key_sequence.h/.cpp  inputrc notation to bytes, and bytes to keys (pure)
//   completion, history_store, history_search, undo, kill_buffer, words,
//   stops, cluster_width, grapheme, width, utf (.h/.cpp)   pure models;
//                        terminal_width_tables.h and grapheme_tables.h are
//                        generated (tools/)
//   text.h               the text type and the control characters
//   console.h            the platform layer (Console) and its makers, one
//                        file set per platform: console_posix.cpp (reads),
//                        write_posix.cpp, terminal_mode_posix.cpp,
//                        read_wake_posix.cpp (posix_platform.h), or
//                        console_win32.cpp with
//                        surrogate_joiner.h; console_functions.cpp over a
//                        program's functions; standard_streams.h
//   files.h              history files: files_posix.cpp or files_win32.cpp
//   testing.cpp          the testing kit (tamro/testing.h)
//   c_api.cpp            the C interface (tamro/tamro.h)
// Layering: the public headers are the bottom; internal headers include
// only the public headers, never one whose implementation includes them
// (tools/check_layering.py checks it).
// Where new things go:
//   a key function       the key file of its feature (or a new one beside
//                        them), declared in tamro/keys.h, reaching the line
//                        as `EditBuffer& b = edit(line);` and drawing
//                        through view.h
//   a key's state during a read   a member of the feature's state struct in
//                        its header, which Read holds; a new key chained on
//                        the key before is one more Chain (key_chain.h)
//   a setting            one row of TAMRO_SETTINGS (editor_settings.h),
//                        which makes its field, its Editor pair (readline.cpp)
//                        and its free pair (default_editor.cpp); declare
//                        the pairs in tamro/readline.h and the role's
//                        header, and document it. A read asks its copy,
//                        read.settings; a call outside a read asks
//                        editor.settings.get()
//   an editor's own state   a member of EditorCore below
//   a key function's name  one row of the names in named_keys.cpp; an
//                        inputrc variable one row of the variables in
//                        inputrc.cpp
//   a platform call      a virtual in Console (console.h), implemented in
//                        console_posix.cpp, console_win32.cpp and
//                        console_functions.cpp, and in the tests' FakeConsole
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "draw_lock.h"
#include "editor_settings.h"
#include "files.h"
#include "history_store.h"
#include "inputrc_state.h"
#include "key_decoder.h"
#include "key_input.h"
#include "keyboard_macro.h"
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
  CharTable* ctrlXMap;      // the keys after Ctrl+X (KeyFuncCtrlX)
  CharTable* viCommandMap;  // vi command mode's keys
  CharTable* viInsertMap;   // vi insert mode's own keys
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
  // Why the last append failed (it names the file), empty once one
  // succeeds; and whether GetHistoryFileStatus has given it already.
  std::string failure;
  bool reported = false;
  // The file, kept open from one append to the next while it stays the same.
  SharedAppender appender;
};

// Bytes the program handed in (Feed), decoded as a terminal's, and when the
// last of them came (a lone ESC waits for more).
struct FedInput {
  KeyDecoder decoder;
  std::chrono::steady_clock::time_point at{};
};

// Text that Print and PrintAbove from other threads left because the
// drawing lock was held (a key function running, a write waiting): drawn in
// the order given by whoever lets go of the lock next, as it lets go, so
// they never wait for user code. At most Limit bytes are held; text that
// would go past it is dropped, whole.
class PrintQueue {
 public:
  static constexpr std::size_t Limit = std::size_t{64} * 1024;
  struct Queued {
    std::string text;
    bool above;  // PrintAbove's, else Print's
  };

  // False when it was dropped.
  bool push(std::string_view text, bool above) {
    std::lock_guard hold(lock_);
    if (bytes_ + text.size() > Limit) return false;
    bytes_ += text.size();
    texts_.push_back({std::string(text), above});
    waiting_.store(true, std::memory_order_release);
    return true;
  }
  std::deque<Queued> take() {
    std::lock_guard hold(lock_);
    bytes_ = 0;
    waiting_.store(false, std::memory_order_relaxed);
    return std::exchange(texts_, {});
  }
  bool waiting() const { return waiting_.load(std::memory_order_acquire); }

 private:
  std::mutex lock_;
  std::deque<Queued> texts_;
  std::size_t bytes_ = 0;
  std::atomic<bool> waiting_{false};
};

struct EditorCore;

// Draws what other threads queued (print.cpp); the caller holds the lock.
void drawQueued(EditorCore& editor);

struct EditorCore {
  EditorCore(std::unique_ptr<Console> c, Tables which);
  // Over a console the caller keeps alive for as long as the editor (tests).
  EditorCore(Console& c, Tables which);
  ~EditorCore();
  EditorCore(const EditorCore&) = delete;
  EditorCore& operator=(const EditorCore&) = delete;

  // Serialises everything drawn on this console, from any thread, and guards
  // the state below that a line's keys change. The read loop holds it while
  // it handles a key and draws, and lets go while it waits for input and
  // while a completer runs. Whoever lets go of it last draws `queued`.
  DrawLock lock{DrawLock::Release{[](void* e) { drawQueued(*static_cast<EditorCore*>(e)); },
                                  [](void* e) { return static_cast<EditorCore*>(e)->queued.waiting(); }, this}};
  PrintQueue queued;
  std::unique_ptr<Console> ownedConsole;
  Console* console;
  Output out;     // everything drawn on this console; touched only under `lock`
  KeyInput keys;  // what was read from it and not yet handed out
  KeyTables tables;

  History history;   // the lines accepted, for the history keys
  KillBuffer kills;  // what the kill keys removed, for Yank
  Completers completers;
  std::shared_ptr<const Hinter> hinter;  // SetHinter's, copied before each call as a completer is
  // SetHighlighter's, copied before each call (highlight.cpp).
  std::shared_ptr<const Highlighter> highlighter;
  // SetValidator's, copied before each call, as a completer is.
  std::shared_ptr<const Validator> validator;
  SharedHistory sharing;
  KeyboardMacro macro;     // Ctrl+X ( ... Ctrl+X ), for Ctrl+X e
  SettingsValue settings;  // each read takes a copy when it starts
  // The history entry operate-and-get-next (Ctrl+O) accepted: the next
  // read starts with the entry after it.
  std::optional<EntryId> offered;

  // The reads under way, innermost last. Each is owned here rather than by
  // its caller's stack frame, so that a read jumped out of stays valid
  // memory until the next read finds it left behind.
  std::vector<std::unique_ptr<Read>> lines;
  // Stop was asked for: every read under way ends as Stopped.
  std::atomic<bool> stopping{false};
  // Reads whose thread is inside them now (a blocking read from its start
  // to its end, a fed one while a Feed runs it): Stop only flags them and
  // wakes them, without the lock, which a key function may hold.
  std::atomic<int> busy{0};
  // Reads found left behind, kept a while so that a read still running
  // below a signal handler that read a line of its own never touches freed
  // memory.
  std::vector<std::unique_ptr<Read>> leftBehind;
  // A line Stop ended while no read ran: the next Feed returns it.
  std::optional<LineResult> stopped;
  FedInput fed;
  InputrcState inputrc;  // under `lock`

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
  // An Editor over a core made here (the testing kit's, over a console
  // that the public constructors do not make).
  static std::unique_ptr<Editor> over(std::unique_ptr<EditorCore> core);
};

// The key tables as they start, for an editor's own.
CharTable defaultKeyMap();
CodeTable defaultZeroMap();
ModifiedTable defaultModifiedMap();
SearchTable defaultSearchMap();
CharTable defaultCtrlXMap();
CharTable defaultViCommandMap();  // vi_keys.cpp
CharTable defaultViInsertMap();

// The process's default editor's state.
EditorCore& defaultCore();

}  // namespace tamro::detail
