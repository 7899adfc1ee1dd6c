// vi mode's part of the dispatch (vi_keys.cpp).
#pragma once

#include <optional>
#include <string>

#include "tamro/types.h"

namespace tamro::detail {

struct Read;

// Runs `key` as vi mode does, or nothing when the editor's tables should
// (a key insert mode does not take, a control key command mode does not
// bind). `insertedSelf` as dispatch's.
std::optional<KeyFuncResult> viPress(ReadLineBuffer& line, KeyPress key, bool& insertedSelf);

// The mode mark a read starting now draws before its prompt's last line,
// empty when none is shown.
std::string modeMark(const Read& read);

}  // namespace tamro::detail
