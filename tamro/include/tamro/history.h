// History: the lines a program adds to an editor, newest last, which the
// history keys and the search go through, and the history file. The calls
// here act on the default editor; Editor has the same calls for its own
// history. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tamro/export.h"

namespace tamro {

// What a history file operation did.
struct HistoryFileResult {
  bool ok;
  std::string error;    // what failed, when not ok
  std::size_t entries;  // the entries loaded or saved
  explicit operator bool() const { return ok; }
};

// Adds `line` (UTF-8) as the newest entry, cut at 255 characters. An empty
// line or a repeat of the newest entry is not added (false), nor one the
// options below leave out. A line being browsed with the history keys stays
// as it is. With a file shared (ShareHistory), the line is appended to it.
TAMRO_API bool AddHistory(std::string_view line);
// Keeps at most `n` entries (1000 by default), dropping the oldest; 0 keeps none.
TAMRO_API void SetHistoryCapacity(std::size_t n);
TAMRO_API std::size_t GetHistoryCapacity();
// The number of entries, and entry `i` as UTF-8 (0 is the oldest; "" past the newest).
TAMRO_API std::size_t GetHistorySize();
TAMRO_API std::string GetHistoryEntry(std::size_t i);
TAMRO_API void ClearHistory();

// Adds the entries of the file at `path` (UTF-8 text, one entry a line),
// oldest first, as AddHistory does. A missing file is no error (0 entries);
// malformed UTF-8 becomes U+FFFD, a line longer than 255 characters is cut,
// control characters are kept (and drawn as placeholders). U+001F followed
// by 'n' is read as a line end inside the entry, and two U+001F as one: how
// an editor with a validator (SetValidator) writes a multi-row entry, so a
// line of another file holding either is the one that loads differently.
TAMRO_API HistoryFileResult LoadHistory(std::string_view path);
// Writes the history to `path`, one entry a line: to a temporary file beside
// it, renamed over it, so the file holds the old entries or all the new
// ones; readable by its owner only on POSIX. The entries are those held when
// the call begins, written out with no lock held that other threads need,
// so they may add entries meanwhile. A line end inside an entry is
// written as a space, or, while the editor has a validator, as U+001F 'n'
// (and a U+001F of the entry's as two), so the entry comes back whole; the
// lines ShareHistory appends are written the same way.
// With a file shared (ShareHistory) and `path` naming that file, however
// spelt (`./h`, `dir/../h`, a symbolic link), the file is merged instead: what it holds now, other processes' lines
// included, then any line that could not be appended, the newest kept up to the capacity.
TAMRO_API HistoryFileResult SaveHistory(std::string_view path);

// ---- Options, all off by default ----

// Whether adding a line drops every earlier entry that is the same, not
// only a repeat of the newest, so each line is held once, where it was last
// added. Also applies to the entries LoadHistory and a merging save read.
TAMRO_API void SetHistoryUnique(bool on);
TAMRO_API bool GetHistoryUnique();
// Whether AddHistory leaves out a line that starts with a space (false):
// a way for a user to keep a line out of the history.
TAMRO_API void SetHistorySkipLeadingSpace(bool on);
TAMRO_API bool GetHistorySkipLeadingSpace();
// Whether lines started from now on are hinted from the history: with the
// cursor at the end of a line that is not empty, the rest of the newest
// entry that starts with the line and is longer is drawn after it as a hint
// (see Editor::SetHinter, whose hinter takes the place of this one while it
// is set).
TAMRO_API void SetHistoryHints(bool on);
TAMRO_API bool GetHistoryHints();
// Shares the history file at `path` with other processes: loads it as
// LoadHistory does, then appends each line AddHistory adds to the file at
// once, under an advisory lock on it, and SaveHistory to `path` merges with
// what others appended (see SaveHistory). A file that cannot be loaded is
// not shared (the error). An empty path stops sharing.
TAMRO_API HistoryFileResult ShareHistory(std::string_view path);
// How appending to the shared file goes. Waiting for another process's
// lock on it takes at most a second; an append that cannot be made (the
// lock not got, a full disk) keeps the line, and AddHistory still returns
// true: the line goes to the file with the next one that can be appended,
// or with a merging save. `entries` is the number of lines waiting so. The
// first call after an append fails returns that failure (not ok, and its
// `error`, which names the file); later calls return ok until another
// failure takes its place, or until an append succeeds and one fails again.
TAMRO_API HistoryFileResult GetHistoryFileStatus();

}  // namespace tamro
