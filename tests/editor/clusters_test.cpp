// Grapheme clusters under the terminal rule and a width profile: the exact
// bytes of keys that move over, delete and join clusters, and that the
// cursor never stands inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stops.h"
#include "support.h"

namespace tamro::test {
namespace {

const std::string Man = "\U0001F468", Woman = "\U0001F469", Girl = "\U0001F467", Zwj = "\u200D";
const std::string Family = Man + Zwj + Woman + Zwj + Girl;
const std::string F = "\U0001F1EB", R = "\U0001F1F7", D = "\U0001F1E9", E = "\U0001F1EA";
const std::string Thumb = "\U0001F44D", Tone = "\U0001F3FD";
const std::string Heart = "\u2764", Vs16 = "\uFE0F";

// A line under the terminal rule and `profile`, as ReadLine starts it.
struct ProfileLine : LineSession {
  explicit ProfileLine(const WidthProfile& profile, const Keys& keys = {}) {
    setting(editor, &detail::Settings::widthRule, WidthRule::Terminal);
    setting(editor, &detail::Settings::widthProfile, profile);
    detail::startLine(line);
    press(keys);
  }
};

// Ambiguous-width characters as CJK terminals draw them.
constexpr WidthProfile WideAmbiguous{.ambiguousWidth = 2};
constexpr WidthProfile TmuxWideAmbiguous{
    .joinZwj = true, .joinRegionalPairs = true, .ambiguousWidth = 2, .regionalIndicatorWidth = 1};

struct ProfileCase {
  const char* name;
  WidthProfile profile;
  Keys before;
  Keys keys;
  std::string drawn;
  State after;  // length, cursor, viewstart, viewwidth
};

const ProfileCase profileCases[] = {
    // A flag's second letter joins the first: the pair is drawn again as one.
    {"a second regional indicator", TmuxProfile, text(F), text(R), bs(1) + F + R, {2, 2, 0, 60}},
    {"Left over a flag", TmuxProfile, text(F + R), {LeftKey}, bs(2), {2, 0, 0, 60}},
    {"a letter before a flag", TmuxProfile, text(F + R) + LeftKey, text("Y"), "Y" + F + R + bs(2), {3, 1, 0, 60}},
    {"Backspace over a flag", TmuxProfile, text(F + R + D + E), {BackspaceKey}, bs(2) + sp(2) + bs(2), {2, 2, 0, 60}},
    {"a letter typed before flags pairs them anew",
     TmuxProfile,
     text(F + R + D) + HomeKey,
     text(E),
     E + F + R + D + bs(2),
     {4, 2, 0, 60}},
    // What follows a ZWJ joins its cell in tmux; drawn per code point it is
    // wider, but the whole cluster still moves and deletes as one.
    {"after a ZWJ", TmuxProfile, text(Man + Zwj), text(Woman), bs(2) + Man + Zwj + Woman, {3, 3, 0, 60}},
    {"after a ZWJ, per code point",
     PerCodePointProfile,
     text(Man + Zwj),
     text(Woman),
     bs(2) + Man + Zwj + Woman,
     {3, 3, 0, 60}},
    {"Right over a family", TmuxProfile, text(Family + " ok") + HomeKey, {RightKey}, Family, {8, 5, 0, 60}},
    {"Left over a family, per code point", PerCodePointProfile, text(Family), {LeftKey}, bs(6), {5, 0, 0, 60}},
    {"Backspace over a family",
     TmuxProfile,
     text(Family + " ok") + HomeKey + RightKey,
     {BackspaceKey},
     bs(2) + " ok" + sp(2) + bs(5),
     {3, 0, 0, 60}},
    {"Delete of a family",
     TmuxProfile,
     text(Family + " ok") + HomeKey,
     {DeleteKey},
     " ok" + sp(2) + bs(5),
     {3, 0, 0, 60}},
    // A skin tone and U+FE0F join the emoji before them.
    {"a skin tone", TmuxProfile, text(Thumb), text(Tone), bs(2) + Thumb + Tone, {2, 2, 0, 60}},
    {"U+FE0F widens, Unicode's way", UnicodeProfile, text(Heart), text(Vs16), bs(1) + Heart + Vs16, {2, 2, 0, 60}},
    {"U+FE0F in the middle",
     UnicodeProfile,
     text(Heart + " x") + HomeKey + RightKey,
     text(Vs16),
     bs(1) + Heart + Vs16 + " x" + bs(2),
     {4, 2, 0, 60}},
    // Hangul jamo make one syllable.
    {"a final jamo", TmuxProfile, text("\u1100\u1161"), text("\u11A8"), bs(2) + "\u1100\u1161\u11A8", {3, 3, 0, 60}},
    {"Left over a syllable of jamo", TmuxProfile, text("\u1100\u1161\u11A8"), {LeftKey}, bs(2), {3, 0, 0, 60}},
    // Ambiguous width 2 or 1.
    {"Left over a wide alpha", WideAmbiguous, text("\u03B1\u03B2"), {LeftKey}, bs(2), {2, 1, 0, 60}},
    {"Left over a narrow alpha", PerCodePointProfile, text("\u03B1\u03B2"), {LeftKey}, bs(1), {2, 1, 0, 60}},
    {"Delete of a wide alpha",
     WideAmbiguous,
     text("\u03B1b") + HomeKey,
     {DeleteKey},
     "b" + sp(2) + bs(3),
     {1, 0, 0, 60}},
    {"Backspace over a wide e acute, tmux",
     TmuxWideAmbiguous,
     text("x\u00E9"),
     {BackspaceKey},
     bs(2) + sp(2) + bs(2),
     {1, 1, 0, 60}},
};

TEST(Clusters, KeysDrawWholeClusters) {
  for (const ProfileCase& c : profileCases) {
    ProfileLine line(c.profile, c.before);
    line.drawn();
    line.press(c.keys);
    EXPECT_EQ(line.drawn(), c.drawn) << c.name;
    EXPECT_EQ(line.state(), c.after) << c.name;
  }
}

// Whatever the keys, the cursor stands between clusters.
TEST(Clusters, TheCursorNeverStandsInsideOne) {
  const std::string lines[] = {Family + " ok",  F + R + D + E,        Heart + Vs16 + " x", Thumb + Tone,
                               "e\u0301\u0302", "\u1100\u1161\u11A8", "\u0E01\u0E33"};
  const Keys edits[] = {{LeftKey},   {RightKey}, {HomeKey}, {EndKey},   {BackspaceKey},
                        {DeleteKey}, text("a"),  text(Zwj), text(Vs16), text(F)};
  for (WidthProfile profile : {PerCodePointProfile, TmuxProfile, UnicodeProfile}) {
    for (const std::string& s : lines) {
      ProfileLine line(profile, text(s));
      for (int round = 0; round < 3; ++round) {
        for (const Keys& k : edits) {
          line.press(k);
          line.press(LeftKey);
          detail::EditBuffer& b = line.access();
          EXPECT_TRUE(detail::isStop(b.text(), b.cursor)) << s << " at " << b.cursor;
        }
      }
    }
  }
}

// One row as tmux 3.3 keeps it: a character covers the columns of its width
// at the cursor; one of no width, or one written where the cell left of the
// cursor ends in a ZWJ, joins that cell; a backspace moves back a column.
class TmuxRow {
 public:
  long col = 0;

  void feed(std::string_view bytes) {
    for (Char c : detail::decodeUtf8(bytes)) {
      if (c == '\b') {
        col = std::max(0L, col - 1);
        continue;
      }
      const int w = detail::getTerminalCharWidth(c);
      Cell* left = leftOfCursor();
      if (left && (w == 0 || left->text.ends_with(Zwj))) {
        detail::appendUtf8(left->text, c);
        continue;
      }
      if (w == 0) continue;
      for (int k = 0; k < w; ++k) clear(col + k);
      detail::appendUtf8(at(col).text, c);
      if (w == 2) at(col + 1).tail = true;
      col += w;
    }
  }
  // The row without trailing blanks.
  std::string row() const {
    std::string s;
    for (const Cell& c : cells_) {
      if (!c.tail) s += c.text.empty() || c.text == " " ? " " : c.text;
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

 private:
  struct Cell {
    std::string text;
    bool tail = false;  // the right column of a wide character
  };
  std::vector<Cell> cells_;

  Cell& at(long i) {
    if (static_cast<long>(cells_.size()) <= i) cells_.resize(static_cast<std::size_t>(i) + 1);
    return cells_[static_cast<std::size_t>(i)];
  }
  Cell* leftOfCursor() {
    long i = col - 1;
    if (i >= 0 && at(i).tail) --i;
    return i >= 0 && !at(i).text.empty() ? &at(i) : nullptr;
  }
  // Writing over half of a wide character blanks its other half.
  void clear(long i) {
    if (at(i).tail && i > 0) at(i - 1) = {};
    if (!at(i).tail && i + 1 < static_cast<long>(cells_.size()) && at(i + 1).tail) at(i + 1) = {};
    at(i) = {};
  }
};

// Keys that arrive together are measured as the keys typed one at a time
// are: a cluster at a time, as tmux draws it. Typed in one burst or a code
// point at a time, the row and the cursor come out the same, and Backspace
// takes off the last cluster, never the prompt (">").
TEST(Clusters, AClusterTypedInOneBurstIsMeasuredWhole) {
  struct Burst {
    std::string typed, afterBackspace;
  };
  const Burst bursts[] = {
      {Family, ""},
      {"a" + Family + "b", "a" + Family},
      {Family + Family, Family},
      {Man + Zwj + Woman + " x", Man + Zwj + Woman + " "},
  };
  for (const Burst& burst : bursts) {
    for (bool oneFeed : {true, false}) {
      SCOPED_TRACE(burst.typed + (oneFeed ? ", one Feed" : ", a code point at a time"));
      ScriptedEditor e;
      e.ends = false;
      e.editor.SetShortDrawing(true);
      e.editor.SetWidthRule(WidthRule::Terminal);
      e.editor.SetWidthProfile(TmuxProfile);
      e.editor.StartLine(">");
      if (oneFeed) {
        e.editor.Feed(burst.typed);
      } else {
        for (Char c : detail::decodeUtf8(burst.typed)) {
          std::string one;
          detail::appendUtf8(one, c);
          e.editor.Feed(one);
        }
      }
      TmuxRow tmux;
      tmux.feed(std::exchange(e.output, {}));
      EXPECT_EQ(tmux.row(), ">" + burst.typed);
      TmuxRow typed;
      typed.feed(burst.typed);
      EXPECT_EQ(tmux.col, 1 + typed.col);
      e.editor.Feed("\x7f");
      tmux.feed(e.output);
      const std::string kept = ">" + burst.afterBackspace;
      EXPECT_EQ(tmux.row(), kept.substr(0, kept.find_last_not_of(' ') + 1));
      TmuxRow left;
      left.feed(burst.afterBackspace);
      EXPECT_EQ(tmux.col, 1 + left.col);
    }
  }
}

}  // namespace
}  // namespace tamro::test
