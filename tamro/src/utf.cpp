/*
 * Converts between code points, UTF-8 and UTF-16. Decoding and byte-to-index counting both go
 * through sequenceAt, so they agree on what a malformed byte counts for: one character each.
 */
#include "utf.h"

#include <algorithm>

namespace tamro::detail {

void appendUtf8(std::string& out, Char c) {
  if (!isScalarValue(c)) c = ReplacementChar;
  auto u = static_cast<std::uint32_t>(c);
  auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  // The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | (u >> 18));
    put(0x80 | ((u >> 12) & 0x3F));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
}

std::string utf8Of(std::span<const Char> text) {
  std::string s;
  s.reserve(text.size());
  for (Char c : text) appendUtf8(s, c);
  return s;
}

namespace {

// Length of the well-formed sequence starting at s[i], or 0 if none does.
std::size_t sequenceAt(std::string_view s, std::size_t i, Char& cp) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data()) + i;
  int tail = utf8Tail(bytes[0]);
  if (tail < 0) return 0;
  auto len = static_cast<std::size_t>(tail) + 1;
  // A sequence cut off by the end of the text is malformed; i is below s.size() here, so the
  // subtraction cannot wrap.
  if (s.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if (!utf8Continues(bytes[0], k, bytes[k])) return 0;
  }
  cp = utf8Value(bytes, len);
  return len;
}

}  // namespace

std::vector<Char> decodeUtf8(std::string_view s) {
  std::vector<Char> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    Char cp = 0;
    std::size_t len = sequenceAt(s, i, cp);
    if (len == 0) {
      out.push_back(ReplacementChar);
      ++i;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
  return out;
}

std::ptrdiff_t charIndexAt(std::string_view s, std::size_t offset) {
  std::ptrdiff_t index = 0;
  for (std::size_t i = 0; i < s.size();) {
    Char cp = 0;
    std::size_t len = std::max<std::size_t>(sequenceAt(s, i, cp), 1);
    // An offset inside a sequence belongs to that character: with the bytes C3 A9 61, offset 1
    // gives index 0 and offset 2 gives 1.
    if (i + len > offset) break;
    i += len;
    ++index;
  }
  return index;
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input, as a sequence never has more UTF-16 units than bytes: four bytes become
  // two units.
  out.reserve(s.size());
  for (Char c : decodeUtf8(s)) {
    Utf16Units u = splitUtf16(c);
    for (int k = 0; k < u.count; ++k) out.push_back(static_cast<char16_t>(u.unit[k]));
  }
  return out;
}

}  // namespace tamro::detail
