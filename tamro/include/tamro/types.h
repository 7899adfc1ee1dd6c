// The value types every part of tamro speaks in.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace tamro
