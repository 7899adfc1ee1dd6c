// The read loop: one line read over any session (the process's own, or an
// in-memory one), and the dispatch of one key through the key tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro::detail {

// Sets up `b` as ReadLine starts a line on `session`: its view width and
// width rule from the session's settings.
void startLine(ReadLineBuffer& b, Session& session);

// Stores `key` in the buffer and runs the function the tables bind it to.
KeyFuncResult press(ReadLineBuffer& b, KeyPress key);

// ReadLine over `session`.
std::string readLine(Session& session);

// Print on `session`.
void print(Session& session, std::string_view text);

}  // namespace tamro::detail
