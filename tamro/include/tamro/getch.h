// Key input: the next key press from the console or terminal, as the pair a
// Windows console key event carries (character, virtual key code).
#pragma once

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

// One key press. Keys with a character carry it whatever their key code;
// ReadLine dispatches them by character, the others by key code.
struct KeyPress {
  Char unicode;     // the character; 0 for keys without one (arrows, F1, Shift)
  KeyCode keycode;  // the Windows virtual key code
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Blocks until a key is pressed and returns it, without echoing it. What the
// editor has drawn is written out first. Keys read ahead in one batch are
// handed out by later calls, ReadLine's included, in order. Key releases are
// never returned. Once input has ended, returns Enter (0x0D, 0x0D) at once on
// every call.
TAMRO_API KeyPress GetKey();

// True once standard input has ended (end of file, closed or unreadable);
// it never becomes false again. Never reads input itself.
TAMRO_API bool InputEnded();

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

}  // namespace tamro
