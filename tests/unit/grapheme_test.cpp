// Grapheme clusters: the generated property table against the Unicode data
// files for every code point, and every line of GraphemeBreakTest.txt run
// through the breaker, nextClusterEnd and prevClusterStart.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "grapheme.h"
#include "grapheme_tables.h"
#include "unicode_data.h"

namespace {

using tamro::test::firstLineOf;
using tamro::test::readUnicodeProperty;
using tamro::test::UnicodeDataDir;
using tamro::test::unicodeDataPath;

using tamro::Char;
using tamro::detail::charProperties;
using tamro::detail::GraphemeBreak;
using tamro::detail::GraphemeBreaker;
using tamro::detail::nextClusterEnd;
using tamro::detail::prevClusterStart;

// ---- The table ----

TEST(GraphemeTables, MatchTheUnicodeDataForEveryCodePoint) {
  // The bound is inclusive, so each array below has Last + 1 entries and a code point is its own
  // index.
  constexpr Char Last = 0x10FFFF;
  // Ranges the data file does not list keep Other, the value the table must give for them too.
  std::vector<GraphemeBreak> breaks(Last + 1, GraphemeBreak::Other);
  // ExtendedPictographic has no entry here: it is read from emoji-data.txt further down and laid
  // over these values.
  const std::pair<const char*, GraphemeBreak> names[] = {
      {"CR", GraphemeBreak::CarriageReturn},
      {"LF", GraphemeBreak::LineFeed},
      {"Control", GraphemeBreak::Control},
      {"Extend", GraphemeBreak::Extend},
      {"ZWJ", GraphemeBreak::ZWJ},
      {"Regional_Indicator", GraphemeBreak::RegionalIndicator},
      {"Prepend", GraphemeBreak::Prepend},
      {"SpacingMark", GraphemeBreak::SpacingMark},
      {"L", GraphemeBreak::L},
      {"V", GraphemeBreak::V},
      {"T", GraphemeBreak::T},
      {"LV", GraphemeBreak::LV},
      {"LVT", GraphemeBreak::LVT},
  };
  // The callback gets a range with both ends included and the property's value. A false result
  // means the file could not be read, and the test is skipped, not failed.
  if (!readUnicodeProperty("auxiliary/GraphemeBreakProperty.txt", [&](Char f, Char l, const std::string& v) {
        for (const auto& [name, value] : names) {
          if (v == name) {
            for (Char c = f; c <= l; ++c) breaks[static_cast<std::size_t>(c)] = value;
            return;
          }
        }
        // Reached only when no name matched. Without this failure a break value new to the data
        // would pass for Other.
        ADD_FAILURE() << "unknown break value " << v;
      })) {
    GTEST_SKIP() << "no Unicode data in " << UnicodeDataDir << " (Debian: apt-get install unicode-data)";
  }
  std::string version = firstLineOf("auxiliary/GraphemeBreakProperty.txt");
  // The "-" and ".txt" around the version pin the whole number: "5.0.0" would otherwise be found
  // inside "15.0.0". It is an ASSERT because comparing with data of another version would only
  // bury the cause under mismatches.
  ASSERT_NE(version.find(std::string("-") + tamro::detail::GraphemeUnicodeVersion + ".txt"), std::string::npos)
      << "the data is " << version << ", the table was made from Unicode " << tamro::detail::GraphemeUnicodeVersion
      << ": run tools/gen_grapheme_tables.py";

  std::vector<bool> pictographic(Last + 1), presentation(Last + 1), emoji(Last + 1), modifierBase(Last + 1),
      modifier(Last + 1), ambiguous(Last + 1);
  // The first data file was there, so a missing one from here on is a failure rather than a reason
  // to skip.
  ASSERT_TRUE(readUnicodeProperty("emoji/emoji-data.txt", [&](Char f, Char l, const std::string& v) {
    // The sets are separate because one code point may be listed under several of these
    // properties. Values not named here give nullptr and are passed over.
    std::vector<bool>* set = v == "Extended_Pictographic" ? &pictographic
                             : v == "Emoji_Presentation"  ? &presentation
                             : v == "Emoji"               ? &emoji
                             : v == "Emoji_Modifier_Base" ? &modifierBase
                             : v == "Emoji_Modifier"      ? &modifier
                                                          : nullptr;
    if (set) {
      for (Char c = f; c <= l; ++c) (*set)[static_cast<std::size_t>(c)] = true;
    }
  }));
  ASSERT_TRUE(readUnicodeProperty("EastAsianWidth.txt", [&](Char f, Char l, const std::string& v) {
    if (v == "A") {
      for (Char c = f; c <= l; ++c) ambiguous[static_cast<std::size_t>(c)] = true;
    }
  }));

  int mismatches = 0;
  for (Char c = 0; c <= Last; ++c) {
    auto i = static_cast<std::size_t>(c);
    auto p = charProperties(c);
    // The table has a single break value per code point, with ExtendedPictographic as one of its
    // values, while the data keeps the two properties in separate files.
    GraphemeBreak want = pictographic[i] ? GraphemeBreak::ExtendedPictographic : breaks[i];
    // Putting the pictographic value over the break value loses nothing only while the two never
    // meet, so a pictographic with a break value of its own fails here.
    if (pictographic[i]) {
      EXPECT_EQ(breaks[i], GraphemeBreak::Other) << "U+" << std::hex << c;
    }
    bool same = p.graphemeBreak() == want && p.emojiPresentation() == presentation[i] && p.emoji() == emoji[i] &&
                p.emojiModifierBase() == modifierBase[i] && p.eastAsianAmbiguous() == ambiguous[i] &&
                tamro::detail::isEmojiModifier(c) == modifier[i];
    // The count goes up for each mismatch, but only the first ten are described; the check after
    // the loop gives the total.
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << c << ": the table gives 0x" << int{p.bits()} << ", break value " << int(want)
                    << " wanted, emoji " << presentation[i] << emoji[i] << modifierBase[i] << modifier[i]
                    << ", ambiguous " << ambiguous[i];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(GraphemeTables, ValuesThatAreNotCodePointsAreOther) {
  // Both extremes of the type, and the nearest values on either side of the range 0 to 0x10FFFF.
  for (Char c : {-1, std::numeric_limits<Char>::min(), 0x110000, std::numeric_limits<Char>::max()}) {
    EXPECT_EQ(charProperties(c).bits(), 0) << c;
  }
  EXPECT_EQ(charProperties(0xD800).graphemeBreak(), GraphemeBreak::Other) << "surrogates, as the data lists them";
}

// ---- GraphemeBreakTest.txt ----

struct BreakCase {
  std::vector<Char> text;
  std::vector<std::ptrdiff_t> boundaries;  // 0 and the size included
  // The whole line as read, comment included, to name the case when a check fails.
  std::string line;
};

// "÷ 0020 × 0308 ÷ 0020 ÷\t# ...": code points with ÷ (break) or × (no
// break) between them and at both ends.
std::vector<BreakCase> readBreakTests() {
  std::vector<BreakCase> cases;
  std::ifstream in(unicodeDataPath("auxiliary/GraphemeBreakTest.txt"));
  std::string s;
  while (std::getline(in, s)) {
    // With no '#' in the line, find gives npos and substr takes all of it.
    std::string body = s.substr(0, s.find('#'));
    std::istringstream words(body);
    BreakCase c{{}, {}, s};
    std::string w;
    while (words >> w) {
      if (w == "\xC3\xB7") {  // ÷
        // The number of code points read so far is the index of the next one. In the example above
        // the three ÷ come after 0, 2 and 3 code points, which gives {0, 2, 3}.
        c.boundaries.push_back(static_cast<std::ptrdiff_t>(c.text.size()));
      } else if (w != "\xC3\x97") {  // not ×: a code point
        c.text.push_back(std::stoi(w, nullptr, 16));
      }
    }
    // Lines that hold only a comment, and blank ones, leave no code points and are dropped.
    if (!c.text.empty()) cases.push_back(std::move(c));
  }
  return cases;
}

TEST(GraphemeBreakTest, EveryLineForwardAndBackward) {
  if (!std::ifstream(unicodeDataPath("auxiliary/GraphemeBreakTest.txt"))) {
    GTEST_SKIP() << "no Unicode data in " << UnicodeDataDir << " (Debian: apt-get install unicode-data)";
  }
  std::string version = firstLineOf("auxiliary/GraphemeBreakTest.txt");
  ASSERT_NE(version.find(std::string("-") + tamro::detail::GraphemeUnicodeVersion + ".txt"), std::string::npos)
      << "the test is " << version << ", the rules are those of Unicode " << tamro::detail::GraphemeUnicodeVersion;
  std::vector<BreakCase> cases = readBreakTests();
  // Guards against passing on nothing: a file that parsed to few or no cases would make the loop
  // below meaningless.
  ASSERT_GT(cases.size(), 500u);
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto size = static_cast<std::ptrdiff_t>(c.text.size());
    ASSERT_EQ(c.boundaries.front(), 0);
    ASSERT_EQ(c.boundaries.back(), size);

    // next() returns true when a cluster starts at the code point it is given, the first one
    // included. It cannot know where the text ends, so the size is added by hand after the loop.
    std::vector<std::ptrdiff_t> fed{};
    GraphemeBreaker breaker;
    for (std::ptrdiff_t i = 0; i < size; ++i) {
      if (breaker.next(c.text[static_cast<std::size_t>(i)])) fed.push_back(i);
    }
    fed.push_back(size);
    EXPECT_EQ(fed, c.boundaries) << "the breaker fed one code point at a time";

    // From every position, a boundary or not: the next boundary after it and
    // the last one before it.
    std::size_t next = 1;
    // `next` only moves forward, and stops at the latest on the final boundary, which is the size
    // and so greater than pos. With boundaries {0, 2, 3}, positions 0 and 1 expect 2, and position
    // 2 expects 3.
    for (std::ptrdiff_t pos = 0; pos < size; ++pos) {
      while (c.boundaries[next] <= pos) ++next;
      EXPECT_EQ(nextClusterEnd(c.text, pos), c.boundaries[next]) << "nextClusterEnd from " << pos;
    }
    std::size_t prev = 0;
    // The mirror image, strictly before pos: with {0, 2, 3}, positions 1 and 2 expect 0, and
    // position 3 expects 2.
    for (std::ptrdiff_t pos = 1; pos <= size; ++pos) {
      while (c.boundaries[prev + 1] < pos) ++prev;
      EXPECT_EQ(prevClusterStart(c.text, pos), c.boundaries[prev]) << "prevClusterStart from " << pos;
    }
  }
}

// ---- What the test file leaves out ----

// Long runs of regional indicators pair from the start of the run, in both
// directions, wherever the scan starts.
TEST(GraphemeClusters, RegionalIndicatorRunsPairFromTheirStart) {
  constexpr Char F = 0x1F1EB, R = 0x1F1F7;
  const std::vector<Char> text{'a', F, R, F, R, F, R, F, 0x0301, R, F};
  // Clusters: a | F R | F R | F R | F U+0301 | R F (the mark ends the run).
  const std::vector<std::ptrdiff_t> want{0, 1, 3, 5, 7, 9, 11};
  std::vector<std::ptrdiff_t> forward{0};
  // The assignment inside the call both records the boundary and moves the scan to it.
  for (std::ptrdiff_t pos = 0; pos < 11;) forward.push_back(pos = nextClusterEnd(text, pos));
  EXPECT_EQ(forward, want);
  std::vector<std::ptrdiff_t> backward{11};
  // Inserting at the front keeps the list ascending, so it compares with the same `want`.
  for (std::ptrdiff_t pos = 11; pos > 0;) backward.insert(backward.begin(), pos = prevClusterStart(text, pos));
  EXPECT_EQ(backward, want);
  EXPECT_EQ(prevClusterStart(text, 6), 5) << "from inside a pair";
  // Index 4 is the R of the pair at 3 and 4. A scan that began counting there would pair it with
  // the F at 5 and answer 6.
  EXPECT_EQ(nextClusterEnd(text, 4), 5) << "from inside a pair";
}

// GB11 joins a pictographic after Extended_Pictographic Extend* ZWJ: marks
// may stand between the first pictographic and the joiner, nothing else.
TEST(GraphemeClusters, PictographicSequences) {
  constexpr Char Fire = 0x1F525, Zwj = 0x200D, Mark = 0x0301;
  struct Case {
    const char* what;
    std::vector<Char> text;
    std::vector<std::ptrdiff_t> boundaries;
  };
  // A joiner always stays with what precedes it; the cases differ in whether the pictographic
  // after it joins too. In "two joiners" the second joiner follows a joiner, not the pictographic
  // and its marks, so the last Fire starts a new cluster at 3.
  const Case cases[] = {
      {"marks before the joiner", {Fire, Mark, Mark, Zwj, Fire}, {0, 5}},
      {"two joiners", {Fire, Zwj, Zwj, Fire}, {0, 3, 4}},
      {"a mark after the joiner", {Fire, Zwj, Mark, Zwj, Fire}, {0, 4, 5}},
      {"a joined pictographic starts the next", {Fire, Zwj, Fire, Zwj, Fire}, {0, 5}},
      {"a letter first", {'a', Zwj, Fire}, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::ptrdiff_t> forward{0};
    const auto size = static_cast<std::ptrdiff_t>(c.text.size());
    for (std::ptrdiff_t pos = 0; pos < size;) forward.push_back(pos = nextClusterEnd(c.text, pos));
    EXPECT_EQ(forward, c.boundaries) << c.what;
    std::vector<std::ptrdiff_t> backward{size};
    for (std::ptrdiff_t pos = size; pos > 0;) backward.insert(backward.begin(), pos = prevClusterStart(c.text, pos));
    EXPECT_EQ(backward, c.boundaries) << c.what;
  }
}

TEST(GraphemeClusters, PositionsOutsideTheTextAreClamped) {
  const std::vector<Char> text{'e', 0x0301, 'x'};
  // Taken as position 0, whose cluster is the e with its mark, ending at 2.
  EXPECT_EQ(nextClusterEnd(text, -5), 2);
  EXPECT_EQ(nextClusterEnd(text, 3), 3);
  EXPECT_EQ(nextClusterEnd(text, 99), 3);
  // Taken as the size, 3, so the answer is the start of the x.
  EXPECT_EQ(prevClusterStart(text, 99), 2);
  EXPECT_EQ(prevClusterStart(text, 0), 0);
  EXPECT_EQ(prevClusterStart(text, -1), 0);
  EXPECT_EQ(nextClusterEnd({}, 0), 0);
  EXPECT_EQ(prevClusterStart({}, 0), 0);
}

// A cell may hold a value that is no code point: it is a cluster of its own,
// like an unassigned code point, and marks after it join it.
TEST(GraphemeClusters, ValuesThatAreNotCodePoints) {
  // The clusters are -7 with its mark, then 0x110000, the minimum and the a, each alone:
  // boundaries 0, 2, 3, 4 and 5.
  const std::vector<Char> text{-7, 0x0301, 0x110000, std::numeric_limits<Char>::min(), 'a'};
  EXPECT_EQ(nextClusterEnd(text, 0), 2);
  EXPECT_EQ(nextClusterEnd(text, 2), 3);
  EXPECT_EQ(nextClusterEnd(text, 3), 4);
  EXPECT_EQ(prevClusterStart(text, 2), 0);
  EXPECT_EQ(prevClusterStart(text, 5), 4);
}

// The breaker keeps its state across any number of code points: a scan can
// go on past a cluster, and reset() starts a new text.
TEST(GraphemeClusters, BreakerResets) {
  GraphemeBreaker b;
  EXPECT_TRUE(b.next(0x1F1EB));
  EXPECT_FALSE(b.next(0x1F1F7));
  // The first two indicators made a pair, so the third starts a cluster and is left waiting for a
  // partner.
  EXPECT_TRUE(b.next(0x1F1EB));
  b.reset();
  // Without the reset this indicator would complete the pair begun just before, and next() would
  // return false.
  EXPECT_TRUE(b.next(0x1F1F7));
  EXPECT_FALSE(b.next(0x1F1EB)) << "after reset the run counts afresh";
}

}  // namespace
