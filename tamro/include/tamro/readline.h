// tamro: read one line from a text console or terminal.
//
// Reading: an Editor reads lines from one terminal, console or stream and
// draws them there with plain characters, spaces, backspaces and a BEL,
// never with escape sequences. A line holds at most 255 characters and is
// shown in a 60-column window that scrolls sideways (see tamro/settings.h).
// The free calls here act on the process's default editor, over its own
// console; programs that serve several terminals make an Editor for each.
//
// This header brings in the rest: tamro/keys.h (key functions, tables and
// Bind calls), tamro/inputrc.h (keys by name, inputrc), tamro/history.h,
// tamro/settings.h, tamro/getch.h and tamro/version.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tamro/export.h"
#include "tamro/getch.h"
#include "tamro/history.h"
#include "tamro/inputrc.h"
#include "tamro/keys.h"
#include "tamro/readline_buffer.h"
#include "tamro/settings.h"
#include "tamro/types.h"
#include "tamro/version.h"

namespace tamro {

namespace detail {
struct EditorCore;
struct EditorAccess;
}  // namespace detail

// An editor: everything that lasts from one line to the next on one
// terminal or console, its input and output, key tables, history, kill
// buffer, completer, settings and the keys read ahead. Editors share
// nothing: any number may live in one process, on one thread or several.
//
// Thread safety: one thread at a time reads an editor's lines (GetLine,
// ReadLine, GetKey, StartLine, Feed); Print, PrintAbove, Stop, the history
// calls and the settings may be called from any thread, also while a line
// is read. A completer runs without the editor's lock; a key function with
// it. Errors come back as values; nothing here throws but what a
// program's own key function or completer throws, which leaves the read
// with the terminal given back.
class TAMRO_API Editor {
 public:
  // Over the process's console: standard input and output.
  Editor();
  // Over descriptors (POSIX) or handles (Windows) of the program's: a
  // pseudo-terminal's slave, a serial port, a socket. Key mode is set only
  // where `input` is a terminal. The editor does not close them. Input that
  // ends there (end of file, a hang-up, an error, no descriptor at all) or an
  // output that is gone ends the line as InputEnded, never Entered, and no
  // write raises SIGPIPE.
  Editor(NativeHandle input, NativeHandle output);
  // Over functions of the program's (see ReadFunction, WriteFunction), and
  // one that tells the terminal's width where the program knows it (a
  // remote terminal's size, or an in-memory one's: tamro/testing.h). A read
  // function that returns -1 ends the line as InputEnded, never Entered.
  Editor(ReadFunction read, WriteFunction write);
  Editor(ReadFunction read, WriteFunction write, ColumnsFunction columns);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // ---- Reading a line ----

  // Reads one line and returns it as UTF-8, without a terminator. Writes no
  // prompt: editing starts where the cursor stands; a line feed is written
  // when the line ends. When input has ended the line typed so far is
  // returned on the process's console (elsewhere only an entered line is:
  // see GetLine). The terminal's own echo and line editing are off while the
  // line is read and come back as they were when it ends.
  std::string ReadLine();
  // Writes `prompt` (UTF-8) and reads one line after it. The prompt is drawn
  // as the line is, so a control character in it is never written raw; a
  // line feed in it starts a new line, and only the text after the last one
  // is drawn again when the line is redrawn. Empty when the line was not
  // entered (cancelled, stopped, or cut short by a hang-up).
  std::string ReadLine(std::string_view prompt);
  // Reads one line after `prompt`, starting as `start` says, and says how it
  // ended: Entered, Cancelled (KeyFuncCancel), InputEnded (input ended, or
  // KeyFuncEndOfInput on an empty line) or Stopped (Stop). On the process's
  // console input that ends after some text on the line gives that text as
  // Entered; the next call then says InputEnded. Over descriptors, handles
  // or functions it gives it as InputEnded: a hang-up is not Enter. May be
  // called from a key function: the line read
  // there is a line of its own, and the outer one goes on after it.
  LineResult GetLine(std::string_view prompt = {}, const LineStart& start = {});

  // The next key press, as tamro::GetKey; InputEnded as tamro::InputEnded.
  KeyPress GetKey();
  bool InputEnded() const;

  // Writes UTF-8 text at once, after whatever the editor has drawn, where
  // the cursor then stands: the way to show a prompt or a result beside the
  // editor. Between two keys' drawing when a line is being read.
  void Print(std::string_view text);
  // Writes `text` (UTF-8) and a line feed above the line being read: the
  // prompt and line are wiped, the text is written in their place, and they
  // are drawn again below it with the cursor where it was. A control
  // character in `text` other than a line feed is drawn as a placeholder,
  // never raw; a line feed at its end is the one line feed written. With no
  // line being read, writes the text and a line feed.
  // From another thread, Print and PrintAbove never wait for a key function
  // or a write that waits: the text is queued (64 KiB at most, more is
  // dropped) and drawn by the reading thread as soon as it is done.
  void PrintAbove(std::string_view text);

  // ---- Reading a line inside the program's own event loop ----
  //
  //   editor.StartLine("> ");
  //   for (;;) {
  //     wait until editor.WaitHandle() is readable, or editor.WakeIn() passes;
  //     if (auto line = editor.Feed()) { use *line; break; }
  //   }

  // Writes `prompt` and starts a line as GetLine does, without reading.
  // False, and nothing happens, while a line is already being read.
  bool StartLine(std::string_view prompt = {}, const LineStart& start = {});
  // Handles the input that is there now, without waiting: the line's result
  // once it has ended, else nothing. The terminal is given back when it ends.
  std::optional<LineResult> Feed();
  // Handles `bytes` the program read itself, as a terminal sends keys, or
  // `keys` the program made itself, instead of reading.
  std::optional<LineResult> Feed(std::string_view bytes);
  std::optional<LineResult> Feed(std::span<const KeyPress> keys);
  // What to wait on for input: the input descriptor (POSIX) or the
  // console's input handle (Windows); -1 for an editor over functions.
  NativeHandle WaitHandle() const;
  // How long until Feed() must run even without input (a lone ESC turns
  // into the Escape key after 50 ms of quiet); nothing when no time matters.
  std::optional<std::chrono::milliseconds> WakeIn() const;
  // True from StartLine (or while GetLine runs) until the line ends.
  bool Reading() const;
  // Ends the line being read, from any thread: it ends as Stopped, at once,
  // with the terminal given back; a GetLine waiting for input, or in a write
  // that waits, returns. It never waits for a key function. False when no
  // line is being read.
  bool Stop();

  // ---- Key tables (tamro/keys.h) ----
  // This editor's tables; the default editor's are KeyMap, ZeroMap,
  // ModifiedMap and SearchMap.
  CharTable& GetKeyMap();
  CodeTable& GetZeroMap();
  ModifiedTable& GetModifiedMap();
  SearchTable& GetSearchMap();
  // Bindings for the key after Ctrl+X (KeyFuncCtrlX), by character.
  CharTable& GetCtrlXMap();
  // vi mode's tables (SetEditingMode(EditingMode::Vi)): command mode's keys
  // and the keys insert mode looks up before the tables above.
  CharTable& GetViCommandMap();
  CharTable& GetViInsertMap();
  // Sets the completion function and binds Tab to KeyFuncComplete; an empty
  // function unbinds Tab again. The function runs inside the read: it may
  // call Print, and an exception it throws leaves the read.
  void SetCompletion(Completer complete);
  // The same with a completer told the word's bounds (CompletionRequest),
  // whose candidates may carry a display text and a description. The list
  // shows each candidate's display text; when any has a description, it
  // shows one a row, "display  -- description", the descriptions cut to fit
  // the width. Either form of completer replaces the other.
  void SetCompletion(CandidateCompleter complete);
  // Drops the completer and unbinds Tab.
  void SetCompletion(std::nullptr_t);
  // Whether the one candidate for a word is followed by a space, as a
  // shell's completion does: added unless the candidate ends in '/', the
  // completer's answer says noSpace, or a space follows the word already
  // (then Tab on a word that is already the candidate adds it too). Off by
  // default.
  void SetCompletionSpace(bool on);
  bool GetCompletionSpace() const;
  // Listing: at or above this many candidates a listing asks first,
  // "Display all N possibilities? (y or n)"; 0 or less never asks. 0 (never)
  // by default, as listings were drawn before; GNU Readline's is 100.
  void SetCompletionQueryItems(int items);
  int GetCompletionQueryItems() const;
  // Whether a listing taller than the terminal stops each screenful at
  // "--More--" (Space: the next screenful, Enter: one more row, q, n or
  // Backspace: no more). Off by default (GNU Readline's is on); the
  // terminal's rows where known, else 24.
  void SetPageCompletions(bool on);
  bool GetPageCompletions() const;
  // Whether a word with several candidates lists them at once, rather than
  // ringing first: KeyFuncComplete puts their common prefix in and lists
  // them, KeyFuncMenuComplete lists them and puts the first in. Off by
  // default.
  void SetShowAllIfAmbiguous(bool on);
  bool GetShowAllIfAmbiguous() const;
  // Whether the candidates' common prefix is taken ignoring case (the
  // typed word's own case kept where a candidate has it). Off by default.
  void SetCompletionIgnoreCase(bool on);
  bool GetCompletionIgnoreCase() const;

  // Sets the hint source: after each batch of keys the function is asked
  // for a hint for the line, which is drawn after the line's end and cut to
  // the view, the cursor where it was (see Hinter). Right, End and Ctrl+F
  // at the line's end take the whole hint into the line, Alt+F its first
  // word; any other key that changes the line erases it, and so does the
  // line's end. The hint is cut at its first control character. The
  // function runs without the editor's lock, as a completer does; an
  // exception it throws leaves the read. It replaces the history's hints
  // (SetHistoryHints) while it is set. Off by default.
  void SetHinter(Hinter hinter);
  // Drops the hint source.
  void SetHinter(std::nullptr_t);

  // Sets the validator that tells complete input from incomplete, which
  // turns continuation rows on: Enter on input it calls incomplete writes a
  // line feed and the continuation prompt (SetContinuationPrompt) and reads
  // the next row in the same read; the rows above stay as written. The
  // result is the rows joined by "\n". Ctrl+C drops them all; Ctrl+D on an
  // empty continuation row ends the read as InputEnded with the rows before
  // it. The line capacity counts the whole input, each line end one
  // character; when it leaves no room for another row, Enter returns the
  // input as it stands. Binds Alt+Enter (ESC CR, and ESC LF where LF is
  // bound to KeyFuncEnter) to KeyFuncNewRow. While a validator is set, a
  // line end in the line (a multi-row entry recalled from the history) is
  // drawn as LineEndMark, and history files keep line ends (tamro/history.h).
  // It runs without the editor's lock, as a completer does; an exception it
  // throws leaves the read with the terminal given back.
  void SetValidator(Validator validate);
  // Drops the validator (Enter ends every line again) and unbinds Alt+Enter
  // where it is still KeyFuncNewRow.
  void SetValidator(std::nullptr_t);
  // ---- Keys by name and the inputrc (tamro/inputrc.h) ----
  std::string BindKey(std::string_view keyseq, std::string_view functionName);
  std::string BindMacro(std::string_view keyseq, std::string_view text);
  InputrcResult LoadInputrc(std::string_view path);
  InputrcResult LoadUserInputrc();
  void SetProgramName(std::string_view name);
  std::string GetProgramName() const;

  // ---- History (tamro/history.h) ----
  bool AddHistory(std::string_view line);
  void SetHistoryCapacity(std::size_t n);
  std::size_t GetHistoryCapacity() const;
  std::size_t GetHistorySize() const;
  std::string GetHistoryEntry(std::size_t i) const;
  void ClearHistory();
  HistoryFileResult LoadHistory(std::string_view path);
  HistoryFileResult SaveHistory(std::string_view path);
  void SetHistoryUnique(bool on);
  bool GetHistoryUnique() const;
  void SetHistorySkipLeadingSpace(bool on);
  bool GetHistorySkipLeadingSpace() const;
  HistoryFileResult ShareHistory(std::string_view path);
  HistoryFileResult GetHistoryFileStatus();
  // Hints from the history (tamro/history.h), for lines started from now on.
  void SetHistoryHints(bool on);
  bool GetHistoryHints() const;

  // ---- Settings (tamro/settings.h) ----
  void SetBracketedPaste(BracketedPaste paste);
  BracketedPaste GetBracketedPaste() const;
  void SetWidthRule(WidthRule rule);
  WidthRule GetWidthRule() const;
  bool SetViewWidth(int columns);
  int GetViewWidth() const;
  void SetPromptWidth(int columns);
  int GetPromptWidth() const;
  // On for an editor made by the program, off for the default editor.
  void SetShortDrawing(bool on);
  bool GetShortDrawing() const;
  void SetWidthProfile(const WidthProfile& profile);
  WidthProfile GetWidthProfile() const;
  bool SetLineCapacity(std::size_t characters);
  std::size_t GetLineCapacity() const;
  void SetBellWhenFull(bool on);
  bool GetBellWhenFull() const;
  void SetRedrawOnResize(bool on);
  bool GetRedrawOnResize() const;
  void SetWriteBound(std::optional<std::chrono::milliseconds> bound);
  std::optional<std::chrono::milliseconds> GetWriteBound() const;
  // Newline::Automatic on an editor over descriptors or handles, LF on the
  // others (see SetNewline).
  void SetNewline(Newline newline);
  Newline GetNewline() const;
  void SetTelnet(bool on);
  bool GetTelnet() const;
  // vi mode and the mode mark (tamro/settings.h).
  void SetEditingMode(EditingMode mode);
  EditingMode GetEditingMode() const;
  void SetShowModeInPrompt(bool on);
  bool GetShowModeInPrompt() const;
  void SetViInsModeString(const std::string& text);
  std::string GetViInsModeString() const;
  void SetViCmdModeString(const std::string& text);
  std::string GetViCmdModeString() const;
  void SetEmacsModeString(const std::string& text);
  std::string GetEmacsModeString() const;
  void SetColour(ColourMode mode);
  ColourMode GetColour() const;
  void SetPromptStyle(const Style& style);
  Style GetPromptStyle() const;
  void SetHintStyle(const Style& style);
  Style GetHintStyle() const;
  void SetDescriptionStyle(const Style& style);
  Style GetDescriptionStyle() const;
  // Sets the highlighter, whose spans are drawn in their styles while colour
  // is on (SetColour); an empty function drops it. It runs inside the read,
  // outside the drawing lock, as a completer does: it may call Print, and an
  // exception it throws leaves the read with the terminal given back.
  void SetHighlighter(Highlighter highlight);
  // What each continuation row starts with (SetValidator); empty by default.
  void SetContinuationPrompt(const std::string& prompt);
  std::string GetContinuationPrompt() const;
  void SetBellStyle(BellStyle style);
  BellStyle GetBellStyle() const;
  bool SetKeySequenceTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds GetKeySequenceTimeout() const;
  // Off for every editor until the program turns it on (tamro/settings.h).
  void SetJumpScroll(bool on);
  bool GetJumpScroll() const;

 private:
  friend TAMRO_API Editor& DefaultEditor();
  friend struct detail::EditorAccess;
  explicit Editor(std::unique_ptr<detail::EditorCore> core);
  std::unique_ptr<detail::EditorCore> core_;
};

// The process's default editor, over its own console, made on first use and
// never destroyed (so printing from other threads stays safe during exit).
// The free calls of tamro act on it, with KeyMap, ZeroMap, ModifiedMap and
// SearchMap as its tables.
TAMRO_API Editor& DefaultEditor();

// Reads one line on the default editor (Editor::ReadLine).
TAMRO_API std::string ReadLine();
TAMRO_API std::string ReadLine(std::string_view prompt);
// Reads one line on the default editor and says how it ended (Editor::GetLine).
TAMRO_API LineResult GetLine(std::string_view prompt = {}, const LineStart& start = {});

// Writes UTF-8 text to standard output at once, after whatever the editor
// has drawn (Editor::Print). Safe from any thread, also while ReadLine runs
// on another: the text comes out whole, between two keys' drawing.
TAMRO_API void Print(std::string_view text);
// Writes `text` above the line being read on the default editor (Editor::PrintAbove).
TAMRO_API void PrintAbove(std::string_view text);

// The completer of the default editor (Editor::SetCompletion).
TAMRO_API void SetCompletion(Completer complete);
TAMRO_API void SetCompletion(CandidateCompleter complete);
TAMRO_API void SetCompletion(std::nullptr_t);
// The validator of the default editor (Editor::SetValidator).
TAMRO_API void SetValidator(Validator validate);
TAMRO_API void SetValidator(std::nullptr_t);

// Whether the default editor's one candidate is followed by a space (Editor::SetCompletionSpace).
TAMRO_API void SetCompletionSpace(bool on);
TAMRO_API bool GetCompletionSpace();
// The default editor's highlighter (Editor::SetHighlighter).
TAMRO_API void SetHighlighter(Highlighter highlight);

// The default editor's hint source (Editor::SetHinter).
TAMRO_API void SetHinter(Hinter hinter);
TAMRO_API void SetHinter(std::nullptr_t);
// The default editor's completion listing and matching (Editor::SetCompletionQueryItems,
// SetPageCompletions, SetShowAllIfAmbiguous, SetCompletionIgnoreCase).
TAMRO_API void SetCompletionQueryItems(int items);
TAMRO_API int GetCompletionQueryItems();
TAMRO_API void SetPageCompletions(bool on);
TAMRO_API bool GetPageCompletions();
TAMRO_API void SetShowAllIfAmbiguous(bool on);
TAMRO_API bool GetShowAllIfAmbiguous();
TAMRO_API void SetCompletionIgnoreCase(bool on);
TAMRO_API bool GetCompletionIgnoreCase();

}  // namespace tamro
