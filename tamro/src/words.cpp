/*
 * Finds word boundaries by two scans in one direction: first over the separators next to the
 * position, then over the word itself. The two kinds of word differ only in the predicate passed
 * to the scans.
 */
#include "words.h"

#include <algorithm>

namespace tamro::detail {

bool isSpace(Char c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWordChar(Char c) {
  // Negative values end here too, as non-word characters.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c <= 0x9F || isSpace(c)) return false;
  return !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x3003);
}

namespace {

// Every scan starts from a clamped position, so its one bound check is enough; an empty line gives
// 0.
std::ptrdiff_t clampPos(std::span<const Char> line, std::ptrdiff_t pos) {
  return std::clamp<std::ptrdiff_t>(pos, 0, static_cast<std::ptrdiff_t>(line.size()));
}

// Moves `pos` back while the character before it satisfies `pred`.
template <typename Pred>
std::ptrdiff_t backWhile(std::span<const Char> line, std::ptrdiff_t pos, Pred pred) {
  while (pos > 0 && pred(line[pos - 1])) --pos;
  return pos;
}

// Tests the character at `pos` itself, so the size check has to come first.
template <typename Pred>
std::ptrdiff_t forwardWhile(std::span<const Char> line, std::ptrdiff_t pos, Pred pred) {
  while (pos < static_cast<std::ptrdiff_t>(line.size()) && pred(line[pos])) ++pos;
  return pos;
}

bool notSpace(Char c) { return !isSpace(c); }
bool notWordChar(Char c) { return !isWordChar(c); }

}  // namespace

std::ptrdiff_t spaceWordStart(std::span<const Char> line, std::ptrdiff_t pos) {
  // "ab cd  " from 7: back to 5, then to 3.
  pos = backWhile(line, clampPos(line, pos), isSpace);
  return backWhile(line, pos, notSpace);
}

std::ptrdiff_t wordStart(std::span<const Char> line, std::ptrdiff_t pos) {
  // "foo.bar(" from 8: back to 7, then to 4, where spaceWordStart would go to 0.
  pos = backWhile(line, clampPos(line, pos), notWordChar);
  return backWhile(line, pos, isWordChar);
}

std::ptrdiff_t wordEnd(std::span<const Char> line, std::ptrdiff_t pos) {
  // Inside a word the first scan does not move.
  pos = forwardWhile(line, clampPos(line, pos), notWordChar);
  return forwardWhile(line, pos, isWordChar);
}

}  // namespace tamro::detail
