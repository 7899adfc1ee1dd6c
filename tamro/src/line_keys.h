// What the dispatch asks of the line keys: the key a character search
// waited for.
#pragma once

#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro::detail {

// Moves the cursor to the next (`direction` 1) or previous (-1) place
// holding the key's character; BEL when there is none, or the key has no
// character.
KeyFuncResult charSearch(ReadLineBuffer& line, KeyPress key, int direction);

}  // namespace tamro::detail
