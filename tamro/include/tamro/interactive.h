// For interactive programs: ending a line by cancel or end of input,
// history with reverse search, and the calls that bind their keys. None of
// it is bound by default: a program opts in with BindAll() or piece by
// piece with the Bind... functions. Included by tamro/readline.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tamro/export.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro {

// ---- Key functions ----
TAMRO_API KeyFuncResult KeyFuncCancel(ReadLineBuffer& line);       // ends the line as Cancelled
TAMRO_API KeyFuncResult KeyFuncEndOfInput(ReadLineBuffer& line);   // ends an empty line as InputEnded, else deletes
TAMRO_API KeyFuncResult KeyFuncHistoryPrev(ReadLineBuffer& line);  // the line before in the history, cursor at its end
TAMRO_API KeyFuncResult
KeyFuncHistoryNext(ReadLineBuffer& line);  // the line after; after the newest, the line being typed
TAMRO_API KeyFuncResult KeyFuncSearchHistory(ReadLineBuffer& line);  // reverse incremental search

// ---- Bindings ----
// Each binds its keys in KeyMap and ZeroMap, replacing what they did:
TAMRO_API void BindLineEndKeys();    // Ctrl+C: KeyFuncCancel; Ctrl+D: KeyFuncEndOfInput
TAMRO_API void BindHistoryKeys();    // Up, Ctrl+P: KeyFuncHistoryPrev; Down, Ctrl+N: KeyFuncHistoryNext
TAMRO_API void BindHistorySearch();  // Ctrl+R: KeyFuncSearchHistory
// All of the above, and the kill, yank and word keys (BindKillKeys and
// BindWordKeys, tamro/editing.h). Tab is bound by SetCompletion, which
// needs the program's completer.
TAMRO_API void BindAll();

// ---- Output while a line is edited ----
// Writes `text` (UTF-8) and a line feed above the line being edited: the
// prompt and line are wiped with backspaces and spaces, the text is
// written in their place, and they are drawn again below it with the
// cursor where it was. A control character in `text` other than a line
// feed is drawn as a placeholder, never raw; a line feed at its end is the
// one line feed written. With no line being read, writes the text and a
// line feed. Safe to call from any thread.
TAMRO_API void PrintAbove(std::string_view text);

// ---- History ----
// The history of the process's console: the lines a program adds, newest
// last, which the history keys and the search go through. Safe to call
// from any thread.

// Adds `line` (UTF-8) as the newest entry, cut at 255 characters. An empty
// line or a repeat of the newest entry is not added (false).
TAMRO_API bool AddHistory(std::string_view line);
// Keeps at most `n` entries (1000 by default), dropping the oldest; 0 keeps none.
TAMRO_API void SetHistoryCapacity(std::size_t n);
TAMRO_API std::size_t HistoryCapacity();
// The number of entries, and entry `i` as UTF-8 (0 is the oldest; "" past the newest).
TAMRO_API std::size_t HistorySize();
TAMRO_API std::string HistoryEntry(std::size_t i);
TAMRO_API void ClearHistory();

// What a history file operation did.
struct HistoryFileResult {
  bool ok;
  std::string error;    // what failed, when not ok
  std::size_t entries;  // the entries loaded or saved
  explicit operator bool() const { return ok; }
};

// Adds the entries of the file at `path` (UTF-8 text, one entry a line),
// oldest first, as AddHistory does. A missing file is no error (0 entries);
// malformed UTF-8 becomes U+FFFD, a line longer than 255 characters is cut,
// control characters are kept (and drawn as placeholders).
TAMRO_API HistoryFileResult LoadHistory(std::string_view path);
// Writes the history to `path`, one entry a line: to a temporary file beside
// it, renamed over it, so the file holds the old entries or all the new
// ones; readable by its owner only on POSIX.
TAMRO_API HistoryFileResult SaveHistory(std::string_view path);

}  // namespace tamro
