// The history search as a mode of the line being read: while it is on,
// every key goes to it rather than to the key tables, as the editor's
// SearchMap says. It shows its state in place of the prompt and the entry
// found as the line.
#pragma once

#include "search_state.h"
#include "tamro/types.h"

namespace tamro::detail {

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
