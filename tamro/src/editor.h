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
#include "history.h"
#include "key_decoder.h"
#include "key_input.h"
#include "kill_buffer.h"
#include "output.h"
#include "tamro/types.h"

namespace tamro {
class Editor;
}

namespace tamro::detail {

struct Line;

// The console columns of the view a line is shown in unless told otherwise.
inline constexpr int DefaultViewWidth = 60;

// Which key tables an editor uses.
enum class Tables {
  Own,      // tables of its own, starting as the defaults
  Process,  // the process's KeyMap, ZeroMap, ModifiedMap and SearchMap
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

  // The key tables.
  CharTable* keyMap;
  CodeTable* zeroMap;
  ModifiedTable* modifiedMap;
  SearchTable* searchMap;
  CharTable* ctrlXMap;  // the keys after Ctrl+X (KeyFuncCtrlX)

  History history;                             // the lines accepted, for the history keys
  KillBuffer kills;                            // what the kill keys removed, for Yank
  std::shared_ptr<const Completer> completer;  // SetCompletion's; copied before each call
  // SetCompletion's other form; at most one of the two is set.
  std::shared_ptr<const CandidateCompleter> candidateCompleter;
  std::atomic<bool> completionSpace{false};   // SetCompletionSpace's
  std::atomic<bool> historySkipSpace{false};  // SetHistorySkipLeadingSpace's

  // ShareHistory's file, and the lines accepted while sharing it that could
  // not be appended yet (tried again with the next line, and by SaveHistory).
  // Guarded by `shareLock` rather than `lock`: waiting for the file's lock
  // must not hold up drawing.
  std::mutex shareLock;
  std::string sharedFile;
  std::vector<std::string> unshared;

  // Settings, taken when each line starts.
  std::atomic<WidthRule> widthRule{WidthRule::Fixed};
  std::atomic<int> viewColumns{DefaultViewWidth};  // or FitTerminal
  // SetPromptWidth's columns: a prompt the caller wrote itself, which a
  // fitted view leaves out when the read has no prompt of its own.
  std::atomic<int> printedPromptWidth{0};
  std::atomic<BracketedPaste> paste{BracketedPaste::Off};
  // SetShortDrawing's: draw with the fewest bytes where that changes nothing
  // on the screen. Off for the process's default editor, whose bytes stay
  // the ones it always wrote; on for an editor with tables of its own.
  std::atomic<bool> shortDrawing{false};
  std::atomic<std::size_t> lineCapacity{DefaultLineCapacity};
  std::atomic<bool> bellWhenFull{false};
  std::atomic<bool> redrawOnResize{false};
  // The width profile, kept packed in one word so that it is set and taken
  // from any thread without a lock.
  WidthProfile widthProfile() const { return unpackProfile(profile_.load(std::memory_order_relaxed)); }
  void setWidthProfile(const WidthProfile& p) { profile_.store(packProfile(p), std::memory_order_relaxed); }

  // The lines being read, innermost last. Each is owned here rather than by
  // its read's stack frame, so that a line jumped out of stays valid memory
  // until the next read finds it left behind.
  std::vector<std::unique_ptr<Line>> lines;
  // Stop was asked for: every line being read ends as Stopped.
  std::atomic<bool> stopping{false};
  // Lines found left behind, kept a while so that a read still running
  // below a signal handler that read a line of its own never touches freed
  // memory.
  std::vector<std::unique_ptr<Line>> leftBehind;
  // A line Stop ended while no read ran: the next Feed returns it.
  std::optional<LineResult> stopped;
  // Bytes the program handed in (Feed), decoded as a terminal's, and when
  // the last of them came (a lone ESC waits for more).
  KeyDecoder fedDecoder;
  std::chrono::steady_clock::time_point fedAt{};

  Editor* face = nullptr;  // the public object that holds this one

  // The innermost line being read, or nullptr.
  Line* current() const { return lines.empty() ? nullptr : lines.back().get(); }

 private:
  static std::uint32_t packProfile(const WidthProfile& p) {
    return (p.oneCellPerCluster ? 1U : 0U) | (p.joinZwj ? 2U : 0U) | (p.joinRegionalPairs ? 4U : 0U) |
           (p.joinModifiers ? 8U : 0U) | (p.vs16Widens ? 16U : 0U) | (p.spacingJamo ? 32U : 0U) |
           (p.ambiguousWidth == 2 ? 64U : 0U) | (p.regionalIndicatorWidth == 1 ? 128U : 0U);
  }
  static WidthProfile unpackProfile(std::uint32_t w) {
    WidthProfile p;
    p.oneCellPerCluster = (w & 1U) != 0;
    p.joinZwj = (w & 2U) != 0;
    p.joinRegionalPairs = (w & 4U) != 0;
    p.joinModifiers = (w & 8U) != 0;
    p.vs16Widens = (w & 16U) != 0;
    p.spacingJamo = (w & 32U) != 0;
    p.ambiguousWidth = (w & 64U) != 0 ? 2 : 1;
    p.regionalIndicatorWidth = (w & 128U) != 0 ? 1 : 2;
    return p;
  }
  std::atomic<std::uint32_t> profile_{packProfile(PerCodePointProfile)};
  struct OwnTables;
  std::unique_ptr<OwnTables> own_;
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
