// The value types every part of tamro speaks in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamro {

// A Unicode code point, signed 32-bit as a key event record holds it.
using Char = std::int32_t;

// A Windows virtual key code (vk::Left and friends).
using KeyCode = std::uint16_t;

// What a key function tells the read loop: keep reading, or the line is done.
// Any value other than Enter keeps the loop going.
using KeyFuncResult = std::intptr_t;
inline constexpr KeyFuncResult Continue = 0;
inline constexpr KeyFuncResult Enter = 1;

}  // namespace tamro
