// UTF-8 and UTF-16 conversions shared by the buffer, the output and key input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

inline constexpr Char ReplacementChar = 0xFFFD;

// True for a value that UTF-8 can carry: 0..0x10FFFF without the surrogates.
constexpr bool isScalarValue(Char c) { return c >= 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

constexpr bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends the UTF-8 form of `c`; a value UTF-8 cannot carry is written as U+FFFD.
void appendUtf8(std::string& out, Char c);

// Decodes UTF-8 strictly: every byte at which no well-formed sequence begins
// yields one U+FFFD, and decoding resumes at the next byte.
std::vector<Char> decodeUtf8(std::string_view s);

// UTF-16 form of UTF-8 text (malformed bytes as U+FFFD), for wide-character output.
std::u16string utf8ToUtf16(std::string_view s);

}  // namespace tamro::detail
