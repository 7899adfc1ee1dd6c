// Display width of a character in console columns, from two fixed range tables.
#pragma once

#include <span>

#include "tamro/types.h"

namespace tamro::detail {

struct CharRange {
  Char first;
  Char last;  // inclusive
};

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

}  // namespace tamro::detail
