// The dispatch of one key through the editor's tables (or to the search, a
// paste or a prefix key waiting for it), with what every key shares: its
// undo step, and what it leaves the next key to chain on.
#pragma once

#include "tamro/types.h"

namespace tamro::detail {

// Stores `key` in the buffer and runs what it is bound to (or the search's
// step while a search is on).
KeyFuncResult press(ReadLineBuffer& b, KeyPress key);

// press() for a terminal's key that came after ESC (so with Alt): unless
// ModifiedMap binds it, Escape's binding runs first, then the key's.
KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key);

}  // namespace tamro::detail
