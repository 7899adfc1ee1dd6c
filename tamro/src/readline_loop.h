// The read loop: one line read over any session (the process's own, or an
// in-memory one), and the dispatch of one key through the key tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session.h"
#include "tamro/line_result.h"
#include "tamro/types.h"

namespace tamro::detail {

// Sets up `b` as ReadLine starts a line on `session`: its view width and
// width rule from the session's settings.
void startLine(ReadLineBuffer& b, Session& session);

// The key a terminal's lone ESC stands for.
inline constexpr KeyPress EscapeKey{0x1B, vk::Escape};

// The function press() runs for `key` when no search is on.
KeyFunc bindingOf(KeyPress key);

// Stores `key` in the buffer and runs the function the tables bind it to:
// ModifiedMap's for a key with Alt or Ctrl that it binds, else KeyMap's or
// ZeroMap's.
KeyFuncResult press(ReadLineBuffer& b, KeyPress key);

// press() for a terminal's key that came after ESC (so with Alt): unless
// ModifiedMap binds it, Escape's binding runs first, then the key's.
KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key);

// ReadLine over `session`.
std::string readLine(Session& session);

// GetLine over `session`: the prompt written, the line read, how it ended.
LineResult readLine(Session& session, std::string_view prompt);

// Print on `session`.
void print(Session& session, std::string_view text);

// PrintAbove on `session`.
void printAbove(Session& session, std::string_view text);

}  // namespace tamro::detail
