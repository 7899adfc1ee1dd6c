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
// line or a repeat of the newest entry is not added (false). A line being
// browsed with the history keys stays as it is.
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
// control characters are kept (and drawn as placeholders).
TAMRO_API HistoryFileResult LoadHistory(std::string_view path);
// Writes the history to `path`, one entry a line: to a temporary file beside
// it, renamed over it, so the file holds the old entries or all the new
// ones; readable by its owner only on POSIX.
TAMRO_API HistoryFileResult SaveHistory(std::string_view path);

}  // namespace tamro
