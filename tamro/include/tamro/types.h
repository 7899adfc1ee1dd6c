// The value types every part of tamro speaks in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamro {

// A Unicode code point, signed 32-bit as a key event record holds it.
using Char = std::int32_t;

// A Windows virtual key code (vk::Left and friends).
using KeyCode = std::uint16_t;

// The modifier keys held with a key, as a bitmask: Modifiers::Alt |
// Modifiers::Ctrl. The values are those a terminal's key sequences use.
enum class Modifiers : std::uint8_t { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };

constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Modifiers operator&(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr Modifiers& operator|=(Modifiers& a, Modifiers b) { return a = a | b; }
// True when `set` holds every modifier in `m` (and `m` is not None).
constexpr bool HasModifiers(Modifiers set, Modifiers m) { return m != Modifiers::None && (set & m) == m; }

// What a key function tells the read loop: keep reading, or the line is done.
// Any value other than Enter keeps the loop going.
using KeyFuncResult = std::intptr_t;
inline constexpr KeyFuncResult Continue = 0;
inline constexpr KeyFuncResult Enter = 1;

class ReadLineBuffer;

// A key function: edits the buffer, draws, and says whether the line is done.
using KeyFunc = KeyFuncResult (*)(ReadLineBuffer&);

// One key press. Keys with a character carry it whatever their key code;
// ReadLine dispatches them by character, the others by key code.
// `modifiers` says which of Shift, Alt and Ctrl were held: on Windows from
// the key event; on a terminal Alt for a key sent after ESC, and whatever
// an escape sequence's modifier parameter says (Ctrl+Left as "ESC [1;5D").
// A terminal's control character (Ctrl+A as 0x01) carries no modifier.
struct KeyPress {
  Char unicode;     // the character; 0 for keys without one (arrows, F1, Shift)
  KeyCode keycode;  // the Windows virtual key code
  Modifiers modifiers = Modifiers::None;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The virtual key codes the default bindings and the terminal decoder use.
namespace vk {
inline constexpr KeyCode Back = 0x08;
inline constexpr KeyCode Tab = 0x09;
inline constexpr KeyCode Return = 0x0D;
inline constexpr KeyCode Shift = 0x10;
inline constexpr KeyCode Control = 0x11;
inline constexpr KeyCode Menu = 0x12;  // Alt
inline constexpr KeyCode Escape = 0x1B;
inline constexpr KeyCode Space = 0x20;
inline constexpr KeyCode Prior = 0x21;  // Page Up
inline constexpr KeyCode Next = 0x22;   // Page Down
inline constexpr KeyCode End = 0x23;
inline constexpr KeyCode Home = 0x24;
inline constexpr KeyCode Left = 0x25;
inline constexpr KeyCode Up = 0x26;
inline constexpr KeyCode Right = 0x27;
inline constexpr KeyCode Down = 0x28;
inline constexpr KeyCode Insert = 0x2D;
inline constexpr KeyCode Delete = 0x2E;
inline constexpr KeyCode F1 = 0x70;
inline constexpr KeyCode F12 = 0x7B;
}  // namespace vk

// How a line's characters are measured (SetWidthRule, tamro/display.h).
enum class WidthRule {
  // The default. East Asian wide and fullwidth characters 2 columns, marks
  // and format characters 0, ambiguous-width characters (é, Greek, Cyrillic,
  // box drawing, ...) always 2, everything else (emoji too) 1.
  Fixed,
  // As current terminals draw: wide and fullwidth characters and emoji 2,
  // ambiguous-width characters 1, marks, format characters and zero-width
  // joiners 0, from the Unicode data. A character and the zero-width marks
  // after it move and delete as one, and a mark is drawn with its character.
  Terminal,
};

// SetViewWidth(FitTerminal): each line's view is as wide as the terminal (or
// the Windows console's window) is when the line starts, less the prompt's
// width (SetPromptWidth) less one column, and at least MinViewWidth. Where
// the width cannot be known (input or output not a terminal) the view is 60.
inline constexpr int FitTerminal = 0;
// The narrowest view: a wide character and the cursor after it.
inline constexpr int MinViewWidth = 3;

// Returns the candidates for the word before the cursor (SetCompletion,
// tamro/editing.h): `line` is the whole line as UTF-8 and `cursor` the
// cursor's byte offset in it. The word is the run of non-whitespace
// characters that ends at the cursor; each candidate replaces all of it.
// Candidates may come in any order and hold duplicates; empty ones are
// ignored.
using Completer = std::function<std::vector<std::string>(std::string_view line, std::size_t cursor)>;

}  // namespace tamro
