// UTF-8 and UTF-16: the one rule for each, shared by the buffer, the output,
// key input, the terminal decoder and the platform layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

// What stands in for a malformed or unrepresentable character.
inline constexpr Char ReplacementChar = 0xFFFD;

// True for a value that UTF-8 can carry: 0..0x10FFFF without the surrogates.
constexpr bool isScalarValue(Char c) { return c >= 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// ---- UTF-8 ----

// Continuation bytes a UTF-8 lead byte needs (0 for ASCII), or -1 when no
// well-formed sequence begins at `b` (continuation bytes, C0, C1, F5-FF).
constexpr int utf8Tail(unsigned char b) {
  if (b < 0x80) return 0;
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// Whether `b` may stand at position `pos` (1-3) of a sequence led by `lead`.
// The narrower second-byte ranges rule out overlong forms, surrogates and
// values past U+10FFFF.
constexpr bool utf8Continues(unsigned char lead, std::size_t pos, unsigned char b) {
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (pos == 1) {
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  }
  return b >= lo && b <= hi;
}

// The code point of a complete, well-formed sequence (as the two checks
// above accepted it).
constexpr Char utf8Value(const unsigned char* seq, std::size_t len) {
  // Lead byte payload: 7, 5, 4 or 3 bits for 0, 1, 2 or 3 continuations.
  Char cp = len == 1 ? seq[0] : seq[0] & (0x3F >> (len - 1));
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (seq[i] & 0x3F);
  return cp;
}

// Appends the UTF-8 form of `c`; a value UTF-8 cannot carry is written as U+FFFD.
void appendUtf8(std::string& out, Char c);
// The UTF-8 form of a run of characters, each as appendUtf8 writes it.
std::string utf8Of(std::span<const Char> text);

// The index of the character that byte `offset` of `s` belongs to, as
// decodeUtf8 counts them (an offset past the end: the number of characters).
std::ptrdiff_t charIndexAt(std::string_view s, std::size_t offset);

// Decodes UTF-8 strictly: every byte at which no well-formed sequence begins
// yields one U+FFFD, and decoding resumes at the next byte.
std::vector<Char> decodeUtf8(std::string_view s);

// ---- UTF-16 ----

constexpr bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The UTF-16 units of `c`: one, or a surrogate pair for a character beyond
// the BMP. A value that is no code point keeps its low 16 bits, as a console
// record would.
struct Utf16Units {
  std::uint16_t unit[2];
  int count;
};
constexpr Utf16Units splitUtf16(Char c) {
  auto u = static_cast<std::uint32_t>(c);
  if (u > 0xFFFF && isScalarValue(c)) {
    u -= 0x10000;
    return {{static_cast<std::uint16_t>(0xD800 | (u >> 10)), static_cast<std::uint16_t>(0xDC00 | (u & 0x3FF))}, 2};
  }
  return {{static_cast<std::uint16_t>(u & 0xFFFF), 0}, 1};
}

// The character a surrogate pair stands for.
constexpr Char joinUtf16(std::uint32_t high, std::uint32_t low) {
  return static_cast<Char>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
}

// UTF-16 form of UTF-8 text (malformed bytes as U+FFFD), for wide-character output.
std::u16string utf8ToUtf16(std::string_view s);

}  // namespace tamro::detail
