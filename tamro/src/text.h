// The text type and the control characters the editor draws and reads:
// one place for each, shared by every part of the library.
#pragma once

#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

// One line of text as the edit buffer holds it: code points.
using Text = std::vector<Char>;

// The control characters the editor writes (relative movement only) and
// the ones it reads as keys.
inline constexpr Char BEL = 0x07;  // the bell; also Ctrl+G
inline constexpr Char BS = 0x08;   // one column back; also the Backspace key
inline constexpr Char Tab = 0x09;
inline constexpr Char LF = 0x0A;
inline constexpr Char CR = 0x0D;  // also the Enter key
inline constexpr Char Esc = 0x1B;
inline constexpr Char Space = 0x20;
inline constexpr Char DEL = 0x7F;

// A terminal's bracketed-paste mode on and off: the only escape sequences
// the library ever writes, and only when the program turns bracketed paste on.
inline constexpr std::string_view PasteModeOn = "\x1b[?2004h";
inline constexpr std::string_view PasteModeOff = "\x1b[?2004l";

// The keys a terminal's lone ESC and an ended input stand for.
inline constexpr KeyPress EscapeKey{Esc, vk::Escape};
inline constexpr KeyPress EnterKey{CR, vk::Return};

// What typing ignores: the C0 and C1 controls (and values below 0, which no
// key carries). DEL is inserted where its binding is removed, and drawn as
// the placeholder like any control cell (see drawable, width.h).
constexpr bool isTypedControl(Char c) { return c < 0x20 || (c >= 0x80 && c <= 0x9F); }

}  // namespace tamro::detail
