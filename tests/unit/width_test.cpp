/*
 * Tests the fixed width rule, getCharWidth, and the zero-width and ambiguous range tables behind
 * it. The tables are pinned by size, coverage, end points and order. The function is then checked
 * against chosen values, mostly at the edges of ranges, and against referenceWidth, a plain
 * version of the rule, for every code point. That reference reads the same two tables, so the last
 * test proves the lookup and the order of the rules, while the table contents rest on the first
 * two.
 */
#include "width.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <limits>
#include <span>

namespace {

using tamro::Char;
using tamro::detail::ambiguousRanges;
using tamro::detail::CharRange;
using tamro::detail::getCharWidth;
using tamro::detail::zeroWidthRanges;

// Number of code points a table covers; a mistyped bound changes it.
std::int64_t coverage(std::span<const CharRange> ranges) {
  std::int64_t total = 0;
  // Bounds are inclusive, hence the + 1: a range of 0x2329-0x232A counts 2. Widening the first
  // operand makes the whole sum 64-bit.
  for (const CharRange& r : ranges) total += std::int64_t{r.last} - r.first + 1;
  return total;
}

void expectSortedAndDisjoint(std::span<const CharRange> ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "range " << i << " starts at 0x" << std::hex << ranges[i].first);
    EXPECT_LE(ranges[i].first, ranges[i].last);
    if (i > 0) {
      // Strict, since equal bounds would share a code point. Ranges that touch are accepted here.
      EXPECT_LT(ranges[i - 1].last, ranges[i].first);
    }
  }
}

TEST(WidthTables, SizesCoverageAndOrder) {
  auto zero = zeroWidthRanges();
  auto amb = ambiguousRanges();
  // The sizes are asserted, not just expected, because front() and back() below need tables that
  // aren't empty.
  ASSERT_EQ(zero.size(), 142u);
  ASSERT_EQ(amb.size(), 156u);
  EXPECT_EQ(coverage(zero), 1187);
  EXPECT_EQ(coverage(amb), 138162);
  EXPECT_EQ(zero.front().first, 0x0300);
  EXPECT_EQ(zero.back().last, 0xE01EF);
  EXPECT_EQ(amb.front().first, 0x00A1);
  EXPECT_EQ(amb.back().last, 0x10FFFD);
  expectSortedAndDisjoint(zero);
  expectSortedAndDisjoint(amb);
}

struct WidthCase {
  Char n;
  int width;
};

TEST(GetCharWidth, Cases) {
  constexpr Char kMin = std::numeric_limits<Char>::min();
  constexpr Char kMax = std::numeric_limits<Char>::max();
  // Edges come in pairs where the width changes, such as U+115F (2) and U+1160 (0), so a bound off
  // by one shows up.
  const WidthCase cases[] = {
      // NUL and other control characters
      {0x0000, 0},
      {0x0007, 1},
      {0x001F, 1},
      {0x0020, 1},
      {0x007F, 1},
      {0x009F, 1},
      {0x00A0, 1},
      // Latin-1: ambiguous letters count 2, their neighbours 1
      {0x00AD, 1},
      {0x00E7, 1},
      {0x00E9, 2},
      {0x0410, 2},
      // zero-width marks, including ones inside the wide block
      {0x0301, 0},
      {0x1160, 0},
      {0x11FF, 0},
      {0x200B, 0},
      {0x302A, 0},
      {0x302F, 0},
      {0x3099, 0},
      {0x309A, 0},
      {0xFEFF, 0},
      {0xE0001, 0},
      {0xE01EF, 0},
      {0xE01F0, 1},
      // edges of the wide blocks
      {0x10FF, 1},
      {0x1100, 2},
      {0x115F, 2},
      {0x2328, 1},
      {0x2329, 2},
      {0x232A, 2},
      {0x232B, 1},
      {0x2E7F, 1},
      {0x2E80, 2},
      {0x3000, 2},
      {0x3030, 2},
      {0x303F, 1},
      {0x309B, 2},
      {0xA4CF, 2},
      {0xA4D0, 1},
      {0xAC00, 2},
      {0xD7A3, 2},
      {0xD7A4, 1},
      {0xF900, 2},
      {0xFAFF, 2},
      {0xFE10, 1},
      {0xFE30, 2},
      {0xFE6F, 2},
      {0xFE70, 1},
      {0xFF00, 2},
      {0xFF60, 2},
      {0xFF61, 1},
      {0xFFE0, 2},
      {0xFFE6, 2},
      {0xFFE7, 1},
      {0x20000, 2},
      {0x2FFFD, 2},
      {0x2FFFE, 1},
      {0x30000, 2},
      {0x3FFFD, 2},
      {0x3FFFE, 1},
      // private use and the replacement character are ambiguous
      {0xE000, 2},
      {0xF8FF, 2},
      {0xFFFD, 2},
      {0xFFFE, 1},
      {0xF0000, 2},
      {0xFFFFD, 2},
      {0xFFFFE, 1},
      {0x100000, 2},
      {0x10FFFD, 2},
      // everything else, including values that are not code points
      {0x1F600, 1},
      {0x10FFFE, 1},
      {0x110000, 1},
      {-1, 1},
      {kMin, 1},
      {kMax, 1},
  };
  for (const WidthCase& c : cases) {
    EXPECT_EQ(getCharWidth(c.n), c.width) << "U+" << std::hex << c.n;
  }
}

// The width rules written out plainly, with a linear scan of each table.
bool inTableLinear(std::span<const CharRange> ranges, Char n) {
  for (const CharRange& r : ranges) {
    if (n >= r.first && n <= r.last) return true;
  }
  return false;
}

// The order of the checks is the rule itself: controls, then zero width, then ambiguous, then
// wide, and the first match decides.
int referenceWidth(Char n) {
  if (n == 0) return 0;
  if (n < 0) return 1;
  if (n < 0x20 || (n >= 0x7F && n <= 0x9F)) return 1;
  // Comes before the wide ranges because some marks lie inside them: U+302A is within
  // 0x2E80-0x303E but must give 0.
  if (inTableLinear(zeroWidthRanges(), n)) return 0;
  // Must precede the 0x1100 shortcut below, or ambiguous characters such as U+00E9 would give 1
  // instead of 2.
  if (inTableLinear(ambiguousRanges(), n)) return 2;
  if (n < 0x1100) return 1;
  // The gap between 0x303E and 0x3040 is deliberate in the rule: U+303F is one column wide.
  const CharRange wide[] = {
      {0x1100, 0x115F}, {0x2329, 0x232A}, {0x2E80, 0x303E}, {0x3040, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
      {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  return inTableLinear(wide, n) ? 2 : 1;
}

TEST(GetCharWidth, MatchesLinearScanForEveryCodePoint) {
  int mismatches = 0;
  // Covers code points only; negative values and those past U+10FFFF are left to the cases above.
  for (Char n = 0; n <= 0x10FFFF; ++n) {
    int got = getCharWidth(n);
    int want = referenceWidth(n);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << n << ": got " << got << ", want " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
