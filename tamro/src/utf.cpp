#include "utf.h"

namespace tamro::detail {

void appendUtf8(std::string& out, Char c) {
  if (!isScalarValue(c)) c = ReplacementChar;
  auto u = static_cast<std::uint32_t>(c);
  auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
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

namespace {

// Length of the well-formed sequence starting at s[i], or 0 if none does.
std::size_t sequenceAt(std::string_view s, std::size_t i, Char& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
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

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (Char c : decodeUtf8(s)) {
    auto u = static_cast<std::uint32_t>(c);
    if (u < 0x10000) {
      out.push_back(static_cast<char16_t>(u));
    } else {
      u -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (u >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (u & 0x3FF)));
    }
  }
  return out;
}

}  // namespace tamro::detail
