// Display width of a character in console columns, by one of two rules: the
// fixed rule (its own two range tables) or the terminal rule (tables generated
// from the Unicode data by tools/gen_width_tables.py).
#pragma once

#include <cstddef>
#include <span>

#include "char_range.h"
#include "tamro/types.h"

namespace tamro::detail {

// 0, 1 or 2 columns. Ambiguous-width characters always count 2.
int getCharWidth(Char n);

// What a cell holding a C0 control, DEL or a C1 control is drawn as, since a
// terminal would act on the control itself: '?', one column as such a cell
// counts, plain ASCII that every console shows alike, and the usual mark for
// a character that cannot be shown.
inline constexpr Char Placeholder = '?';

// What the console is sent for a cell holding `c`: `c` itself, the
// placeholder for a control, or 0 for NUL, which takes no column and is
// not sent. Everything that draws cells draws them through this.
constexpr Char drawable(Char c) {
  if (c == 0) return 0;
  if ((c > 0 && c < 0x20) || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return Placeholder;
  return c;
}

// The two tables, sorted and disjoint: marks and format characters (width 0),
// and East Asian ambiguous-width characters (width 2).
std::span<const CharRange> zeroWidthRanges();
std::span<const CharRange> ambiguousRanges();

// 0, 1 or 2 columns as current terminals draw: East Asian wide and fullwidth
// characters and emoji 2, ambiguous-width characters 1, marks, format
// characters and Hangul medial and final jamo 0. Controls and values that are
// not code points count as under the fixed rule.
int getTerminalCharWidth(Char n);

// The terminal rule's tables, sorted and disjoint: width 0 and width 2.
std::span<const CharRange> terminalZeroWidthRanges();
std::span<const CharRange> terminalWideRanges();

// The width of `n` by `rule`.
inline int charWidth(WidthRule rule, Char n) {
  return rule == WidthRule::Terminal ? getTerminalCharWidth(n) : getCharWidth(n);
}

// Display columns of a run of characters, each drawn as a cell, by `rule`.
inline std::ptrdiff_t widthOf(std::span<const Char> text, WidthRule rule) {
  std::ptrdiff_t w = 0;
  for (Char c : text) w += charWidth(rule, c);
  return w;
}

}  // namespace tamro::detail
