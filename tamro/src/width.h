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

// The two tables, sorted and disjoint: marks and format characters (width 0),
// and East Asian ambiguous-width characters (width 2).
std::span<const CharRange> zeroWidthRanges();
std::span<const CharRange> ambiguousRanges();

}  // namespace tamro::detail
