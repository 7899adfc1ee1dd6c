// Grapheme clusters under the terminal rule and a width profile: the exact
// bytes of keys that move over, delete and join clusters, and that the
// cursor never stands inside one.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tamro::test
