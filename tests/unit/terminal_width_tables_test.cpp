// The terminal width rule: chosen cases, and the generated tables against the
// Unicode data files for every code point.
#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "terminal_width_tables.h"
#include "unicode_data.h"
#include "width.h"

namespace {

using tamro::test::firstLineOf;
using tamro::test::readUnicodeProperty;
using tamro::test::UnicodeDataDir;

using tamro::Char;
using tamro::detail::CharRange;
using tamro::detail::getCharWidth;
using tamro::detail::getTerminalCharWidth;

// One expected width: a value, its column count, and a note printed with a failure.
struct WidthCase {
  Char n;
  int width;
  const char* what;
};

// These widths are where the terminal rule parts from the fixed one: é (U+00E9) takes one column
// here and two under getCharWidth, and U+1F600 takes two here and one there.
TEST(TerminalCharWidth, Cases) {
  const WidthCase cases[] = {
      {0x0000, 0, "NUL, as the fixed rule"},
      {0x0009, 1, "a control, as the fixed rule"},
      {0x009F, 1, "a C1 control"},
      {'a', 1, "ASCII"},
      {0x00AD, 1, "soft hyphen: drawn as a hyphen"},
      {0x00E9, 1, "é, ambiguous"},
      {0x00DF, 1, "ß"},
      {0x00B1, 1, "±, ambiguous"},
      {0x03B1, 1, "α, ambiguous"},
      {0x041F, 1, "П, ambiguous"},
      {0x20AC, 1, "€, ambiguous"},
      {0x2460, 1, "①, ambiguous"},
      {0xE000, 1, "private use, ambiguous"},
      {0xFFFD, 1, "replacement character, ambiguous"},
      {0x0301, 0, "combining acute accent (Mn)"},
      {0x20DD, 0, "combining enclosing circle (Me)"},
      {0x200B, 0, "zero-width space (Cf)"},
      {0x200D, 0, "zero-width joiner (Cf)"},
      {0xFE0F, 0, "variation selector 16"},
      {0xE0001, 0, "language tag (Cf)"},
      {0x1160, 0, "Hangul medial jamo filler"},
      {0x11FF, 0, "Hangul final jamo"},
      {0xD7B0, 0, "Hangul medial jamo, extended"},
      {0xD7FB, 0, "Hangul final jamo, extended"},
      {0x1100, 2, "Hangul leading jamo"},
      {0x302A, 0, "a wide nonspacing mark: marks win"},
      {0x3000, 2, "ideographic space"},
      {0x4E2D, 2, "中"},
      {0xAC00, 2, "Hangul syllable"},
      {0xFF21, 2, "fullwidth A"},
      {0x1F44D, 2, "thumbs up, emoji presentation"},
      {0x1F600, 2, "grinning face"},
      {0x1F1E6, 2, "regional indicator"},
      {0x2764, 1, "heavy heart: text presentation by default"},
      {0x2A6E0, 2, "unassigned in plane 2"},
      {0x2FFFE, 1, "plane 2's noncharacter"},
      {0x10FFFF, 1, "the last code point"},
      {0x110000, 1, "past the last code point"},
      {-1, 1, "not a code point"},
      {std::numeric_limits<Char>::min(), 1, "the smallest value"},
  };
  for (const WidthCase& c : cases) {
    EXPECT_EQ(getTerminalCharWidth(c.n), c.width) << "U+" << std::hex << c.n << " " << c.what;
  }
}

TEST(TerminalCharWidth, ControlsAndNonCodePointsAsTheFixedRule) {
  // The upper bound is exclusive, so this runs through U+009F and covers negative values, NUL, the
  // C0 and C1 controls and printable ASCII, where both rules must agree.
  for (Char n = -64; n < 0xA0; ++n) EXPECT_EQ(getTerminalCharWidth(n), getCharWidth(n)) << n;
  for (Char n : {0x110000, 0x7FFFFFFF}) EXPECT_EQ(getTerminalCharWidth(n), getCharWidth(n)) << n;
}

TEST(TerminalWidthTables, SortedDisjointAndMerged) {
  for (std::span<const CharRange> t : {tamro::detail::terminalZeroWidthRanges(), tamro::detail::terminalWideRanges()}) {
    // An empty table would pass the loop below without checking anything, so it stops the test
    // here.
    ASSERT_FALSE(t.empty());
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_LE(t[i].first, t[i].last) << i;
      if (i > 0) {
        // Stricter than disjoint: ranges that merely touch fail too. With 0x10-0x12 followed by
        // 0x13-0x15 the check is 0x13 < 0x13, which is false, because the two should be one range.
        EXPECT_LT(t[i - 1].last + 1, t[i].first) << "range " << i << " touches the one before";
      }
    }
  }
}

// ---- The tables against the data files ----

TEST(TerminalWidthTables, MatchTheUnicodeDataForEveryCodePoint) {
  constexpr Char Last = 0x10FFFF;
  // One entry per code point, indexed by its value. Whatever no later step fills keeps a width of
  // 1.
  std::vector<int> want(Last + 1, 1);
  // Both bounds are inclusive, and a later fill overwrites an earlier one, so the order of the
  // steps below decides which property wins.
  auto fill = [&want](Char first, Char last, int w) {
    for (Char c = first; c <= last; ++c) want[static_cast<std::size_t>(c)] = w;
  };
  // East Asian Wide and Fullwidth, with the defaults the file's header gives
  // for unlisted code points of the CJK blocks and planes 2 and 3.
  for (auto [first, last] :
       {std::pair{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}}) {
    fill(first, last, 2);
  }
  // Ranges that are neither W nor F are written back to 1, so a listed code point overrides the
  // block defaults filled above and only unlisted ones keep them. When this first file can't be
  // read the test is skipped; after that, an unreadable file is a failure.
  if (!readUnicodeProperty("EastAsianWidth.txt",
                           [&](Char f, Char l, const std::string& v) { fill(f, l, v == "W" || v == "F" ? 2 : 1); })) {
    GTEST_SKIP() << "no Unicode data in " << UnicodeDataDir << " (Debian: apt-get install unicode-data)";
  }
  std::string eaw = firstLineOf("EastAsianWidth.txt");
  // The first line must hold the version as "-VERSION.txt". Stopping here reports data of another
  // Unicode version as such, not as a list of width mismatches.
  ASSERT_NE(eaw.find(std::string("-") + tamro::detail::TerminalWidthUnicodeVersion + ".txt"), std::string::npos)
      << "the data is " << eaw << ", the tables were made from Unicode " << tamro::detail::TerminalWidthUnicodeVersion
      << ": run tools/gen_width_tables.py";
  ASSERT_TRUE(readUnicodeProperty("emoji/emoji-data.txt", [&](Char f, Char l, const std::string& v) {
    // Has to follow the East Asian widths, which would set some of these back to 1. Other emoji
    // properties change nothing, so U+2764, text by default, stays at 1.
    if (v == "Emoji_Presentation") fill(f, l, 2);
  }));
  // Zero width last: a mark that is also wide takes no column.
  ASSERT_TRUE(readUnicodeProperty("extracted/DerivedGeneralCategory.txt", [&](Char f, Char l, const std::string& v) {
    if (v == "Mn" || v == "Me" || v == "Cf") fill(f, l, 0);
  }));
  ASSERT_TRUE(readUnicodeProperty("HangulSyllableType.txt", [&](Char f, Char l, const std::string& v) {
    // Only vowel and trailing jamo lose their column. Leading jamo (L) and whole syllables (LV,
    // LVT) keep the 2 they have from the East Asian widths.
    if (v == "V" || v == "T") fill(f, l, 0);
  }));
  // U+00AD is in category Cf, so the fill above made it 0; this exception must come after it.
  want[0xAD] = 1;  // soft hyphen
  // Controls are outside the tables and count as under the fixed rule.
  for (Char c = 0; c < 0xA0; ++c) {
    // Picks 0x00-0x1F and 0x7F-0x9F; printable ASCII between them keeps the width from the data.
    if (c < 0x20 || c >= 0x7F) want[static_cast<std::size_t>(c)] = getCharWidth(c);
  }

  int mismatches = 0;
  for (Char c = 0; c <= Last; ++c) {
    int got = getTerminalCharWidth(c);
    // The counter goes up only on a difference, and goes on counting after the tenth, so the
    // output stays short while the total below is complete.
    if (got != want[static_cast<std::size_t>(c)] && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c << ": the table gives " << got << ", the data "
                    << want[static_cast<std::size_t>(c)];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
