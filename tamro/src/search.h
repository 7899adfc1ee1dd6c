// The history search as a mode of the line being read: while it is on,
// every key goes to it rather than to the key tables, as the editor's
// SearchMap says. It shows its state in place of the prompt and the entry
// found as the line.
#pragma once

#include <cstddef>

#include "history_search.h"
#include "tamro/types.h"
#include "text.h"

namespace tamro::detail {

struct SearchMode {
  explicit SearchMode(const HistorySearch& s) : search(s) {}
  HistorySearch search;
  // The line as it was when the search began, to put back on Restore (Ctrl+G).
  Text original;
  std::ptrdiff_t cursor = 0;
  std::ptrdiff_t viewstart = 0;
};

// Starts a search on `line`, backward or forward, drawing its state.
void startSearch(ReadLineBuffer& line, bool forward);

// Handles one key while a search is on: narrows, searches again, widens,
// puts the line back, or accepts the match and ends the search (and then
// dispatches the key as usual when it is not the search's own).
KeyFuncResult searchKey(ReadLineBuffer& line, KeyPress key);

// Ends a search, keeping the entry found as the line.
void acceptSearch(ReadLineBuffer& line);

// Ends a search, putting back the line as it was before it.
void cancelSearch(ReadLineBuffer& line);

}  // namespace tamro::detail
