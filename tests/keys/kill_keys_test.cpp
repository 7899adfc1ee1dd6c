// Kill and yank and the word motion keys: the exact bytes each writes,
// where it leaves the line, what a terminal then shows, and how kills in a
// row join in the kill buffer.
#include <gtest/gtest.h>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// The word keys on keys of their own here; binding them to Alt is tested
// with the bind calls.
constexpr KeyCode F1 = vk::F1, F2 = vk::F1 + 1, F3 = vk::F1 + 2, F4 = vk::F1 + 3;
const KeyPress WordBack{0, F1};
const KeyPress WordForward{0, F2};
const KeyPress KillWordAfter{0, F3};
const KeyPress KillWordBefore{0, F4};

// The keys above, bound for one test.
struct Bindings {
  ScopedBinding<Char> k{KeyMap, 0x0B, KeyFuncKillToTail};
  ScopedBinding<Char> u{KeyMap, 0x15, KeyFuncKillToHead};
  ScopedBinding<Char> w{KeyMap, 0x17, KeyFuncKillSpaceWordBack};
  ScopedBinding<Char> y{KeyMap, 0x19, KeyFuncYank};
  ScopedBinding<KeyCode> b{ZeroMap, F1, KeyFuncWordBack};
  ScopedBinding<KeyCode> f{ZeroMap, F2, KeyFuncWordForward};
  ScopedBinding<KeyCode> d{ZeroMap, F3, KeyFuncKillWordForward};
  ScopedBinding<KeyCode> bs{ZeroMap, F4, KeyFuncKillWordBack};
};

const KeyCase keyCases[] = {
    // Kills after the cursor redraw the rest and erase what it left.
    {"Ctrl+K in the middle", text("hello world") + HomeKey + times(5, RightKey), {CtrlK}, sp(6) + bs(6), {5, 5, 0, 60}},
    {"Ctrl+K at the end", text("abc"), {CtrlK}, "", {3, 3, 0, 60}},
    {"Ctrl+K from the start of a long line", text(Long) + HomeKey, {CtrlK}, sp(59) + bs(59), {0, 0, 0, 60}},
    {"Alt+D at the start", text("foo bar") + HomeKey, {KillWordAfter}, " bar" + sp(3) + bs(7), {4, 0, 0, 60}},
    {"Alt+D from a space",
     text("foo bar baz") + HomeKey + times(3, RightKey),
     {KillWordAfter},
     " baz" + sp(4) + bs(8),
     {7, 3, 0, 60}},
    {"Alt+D at the end", text("foo"), {KillWordAfter}, "", {3, 3, 0, 60}},

    // Kills before the cursor move back first.
    {"Ctrl+U from the middle",
     text("hello world") + times(5, LeftKey),
     {CtrlU},
     bs(6) + "world" + sp(6) + bs(11),
     {5, 0, 0, 60}},
    {"Ctrl+U at the start", text("abc") + HomeKey, {CtrlU}, "", {3, 0, 0, 60}},
    {"Ctrl+W over trailing spaces", text("foo bar  "), {CtrlW}, bs(5) + sp(5) + bs(5), {4, 4, 0, 60}},
    {"Ctrl+W takes punctuation with the word", text("cd /usr/lib"), {CtrlW}, bs(8) + sp(8) + bs(8), {3, 3, 0, 60}},
    {"Ctrl+W over wide characters", text("a " + W + W2), {CtrlW}, bs(4) + sp(4) + bs(4), {2, 2, 0, 60}},
    {"Alt+Backspace stops at punctuation", text("cd /usr/lib"), {KillWordBefore}, bs(3) + sp(3) + bs(3), {8, 8, 0, 60}},
    {"Alt+Backspace over punctuation first",
     text("foo.bar..."),
     {KillWordBefore},
     bs(6) + sp(6) + bs(6),
     {4, 4, 0, 60}},
    {"Alt+Backspace in the middle",
     text("foo bar") + LeftKey,
     {KillWordBefore},
     bs(2) + "r" + sp(2) + bs(3),
     {5, 4, 0, 60}},

    // On a scrolled line: back to the start of the line when it fits.
    {"Ctrl+U on a scrolled line", text(Long), {CtrlU}, bs(59) + sp(59) + bs(59), {0, 0, 0, 60}},
    {"Alt+Backspace to the left of the view",
     text("ab " + rep("x", 97)),
     {KillWordBefore},
     bs(59) + "ab " + sp(56) + bs(56),
     {3, 3, 0, 60}},
    {"Alt+Backspace to the left of the view, far in",
     text(rep("y", 70) + " " + rep("x", 129)),
     {KillWordBefore},
     bs(59) + sp(59) + bs(59),
     {71, 71, 71, 60}},
    {"Ctrl+W inside a scrolled view", text(Long + " ab"), {CtrlW}, bs(2) + sp(2) + bs(2), {101, 101, 44, 60}},

    // Yank inserts the last kill and moves past it.
    {"Ctrl+Y puts back what Ctrl+K killed",
     text("hello world") + times(6, LeftKey) + CtrlK,
     {CtrlY},
     " world",
     {11, 11, 0, 60}},
    {"Ctrl+Y in the middle", text("b") + CtrlU + text("ac") + LeftKey, {CtrlY}, "bc\b", {3, 2, 0, 60}},
    {"Ctrl+Y with nothing killed", text("ab"), {CtrlY}, "", {2, 2, 0, 60}},
    {"Ctrl+Y pushes a wide character out of the view",
     text("kk") + CtrlU + text(rep("x", 54) + "ab" + W + "d") + HomeKey + times(54, RightKey),
     {CtrlY},
     "kkab " + bs(3),
     {60, 56, 0, 60}},
    {"Ctrl+Y past the view scrolls as End does",
     text(rep("y", 50)) + CtrlU + text(rep("x", 50)),
     {CtrlY},
     bs(50) + rep("x", 9) + rep("y", 50) + " \b",
     {100, 100, 41, 60}},
    {"Ctrl+Y into a line with room for one",
     text("abc") + CtrlU + text(rep("x", 254)),
     {CtrlY},
     bs(59) + rep("x", 58) + "a" + " \b",
     {255, 255, 196, 60}},
    {"Ctrl+Y into a full line", text("abc") + CtrlU + text(rep("x", 255)), {CtrlY}, "", {255, 255, 196, 60}},

    // Word motion: back to a word's start, forward to its end.
    {"Alt+B to the start of the word", text("foo bar baz"), {WordBack}, bs(3), {11, 8, 0, 60}},
    {"Alt+B from inside a word", text("foo bar") + LeftKey, {WordBack}, bs(2), {7, 4, 0, 60}},
    {"Alt+B over punctuation", text("foo.bar -- "), {WordBack}, bs(7), {11, 4, 0, 60}},
    {"Alt+B at the start", text("ab") + HomeKey, {WordBack}, "", {2, 0, 0, 60}},
    {"Alt+F to the end of the word", text("foo bar") + HomeKey, {WordForward}, "foo", {7, 3, 0, 60}},
    {"Alt+F from a space", text("foo bar") + HomeKey + times(3, RightKey), {WordForward}, " bar", {7, 7, 0, 60}},
    {"Alt+F over wide characters", text(W + W2 + " x") + HomeKey, {WordForward}, W + W2, {4, 2, 0, 60}},
    {"Alt+F at the end", text("ab"), {WordForward}, "", {2, 2, 0, 60}},
    {"Alt+B left of the view",
     text("ab " + rep("x", 97)),
     {WordBack},
     bs(59) + rep("x", 59) + " " + bs(60),
     {100, 3, 3, 60}},
    {"Alt+F right of the view",
     text(rep("x", 97) + " ab") + HomeKey,
     {WordForward},
     rep("x", 59) + " \b",
     {100, 97, 38, 60}},
};

TEST(KillYank, EachKeyWritesExactlyItsBytes) {
  Bindings keys;
  for (const KeyCase& c : keyCases) expectKeyCase(c);
}

// What a terminal shows after the key: the view, and the cursor at its column.
TEST(KillYank, TheScreenShowsTheView) {
  Bindings keys;
  for (const KeyCase& c : keyCases) {
    LineSession line;
    FixedScreen screen;
    pressOnScreen(line, screen, c.before + c.key);
    State s = line.state();
    EXPECT_EQ(screen.col, line.access().widthBetween(s.viewstart, s.cursor)) << c.name;
    std::string view = viewOf(line.b).text;
    EXPECT_EQ(screen.row(), view.substr(0, view.find_last_not_of(' ') + 1)) << c.name;  // row() drops trailing blanks
  }
}

// Under the terminal rule, where a ZWJ sequence is drawn a code point at a
// time (four or six columns): a yank or a character typed that scrolls the
// view redraws it whole and erases all that the old drawing leaves past its
// end, which the cells changed since it was drawn no longer tell.
TEST(KillYank, AScrolledViewBesideWideClustersLeavesNoOldCells) {
  Bindings keys;
  const std::string Pair = "\U0001F468\u200D\U0001F469", Family = Pair + "\u200D\U0001F467";
  const Keys scripts[] = {
      // A yank past the right edge: the view ends short of a family that
      // does not fit, where the old line's last cells stood.
      text(rep(Family + "a", 2)) + CtrlW + text(rep(Family, 2) + rep("x", 35) + Family + Pair + "b") +
          times(3, LeftKey) + CtrlY,
      // A character typed before the last one, past the right edge.
      text(Pair + "a" + rep(" ab", 15) + "  " + Family + "a") + LeftKey + text("\U0001F468"),
  };
  for (const Keys& script : scripts) {
    TerminalLine line;
    TerminalScreen screen;
    for (std::size_t k = 0; k < script.size(); ++k) {
      line.press(script[k]);
      screen.feed(line.drawn());
      State s = line.state();
      const bool shown =
          screen.row() == terminalViewOf(line.b) && screen.col == line.access().widthBetween(s.viewstart, s.cursor);
      EXPECT_TRUE(shown) << line.b.String() << " after key " << k << ": the row shows " << screen.row();
      if (!shown) break;
    }
  }
}

TEST(KillYank, KillsInARowJoin) {
  Bindings keys;
  struct {
    const char* name;
    Keys keys;
    const char* line;  // after the keys, which end with a yank
  } cases[] = {
      {"Ctrl+W twice", text("one two three") + CtrlW + CtrlW + CtrlY, "one two three"},
      {"Alt+D twice", text("one two three") + HomeKey + KillWordAfter + KillWordAfter + EndKey + CtrlY,
       " threeone two"},
      {"Alt+Backspace twice", text("a b c") + KillWordBefore + KillWordBefore + CtrlY, "a b c"},
      {"Ctrl+K then Ctrl+U", text("abcd") + LeftKey + LeftKey + CtrlK + CtrlU + CtrlY, "abcd"},
      {"a kill of nothing keeps the chain", text("ab cd") + CtrlW + CtrlK + CtrlW + CtrlY, "ab cd"},
      {"another key starts afresh", text("one two three") + CtrlW + LeftKey + CtrlW + EndKey + CtrlY, "one  two"},
      {"a yank starts afresh", text("ab cd") + CtrlW + CtrlY + CtrlW + HomeKey + CtrlY, "cdab "},
      {"yank twice", text("ab") + CtrlU + CtrlY + CtrlY, "abab"},
  };
  for (const auto& c : cases) {
    LineSession line(c.keys);
    EXPECT_EQ(line.b.String(), c.line) << c.name;
  }
}

// The kill buffer lasts from one line to the next; kills do not join across.
TEST(KillYank, TheKillBufferOutlivesTheLine) {
  Bindings keys;
  FakeSession s;
  s.batch(text("abc") + CtrlU + EnterKey);
  s.batch(text("xyz") + CtrlU + CtrlY + EnterKey);
  s.batch(Keys{CtrlY, EnterKey});
  EXPECT_EQ(s.readLine(), "");
  EXPECT_EQ(s.readLine(), "xyz");
  EXPECT_EQ(s.readLine(), "xyz");
}

// The bind calls' keys, as a console delivers them: Alt with a character,
// Ctrl with an arrow.
TEST(KillYank, TheBindCallsBindTheConventionalKeys) {
  constexpr Modifiers Alt = Modifiers::Alt, Ctrl = Modifiers::Ctrl, Shift = Modifiers::Shift;
  using MK = ModifiedKey;
  // Whatever the calls bind goes back when the test ends.
  ScopedBinding<Char> keep[] = {
      {KeyMap, 0x0B, nullptr}, {KeyMap, 0x15, nullptr}, {KeyMap, 0x17, nullptr}, {KeyMap, 0x19, nullptr}};
  ScopedBinding<MK> keepModified[] = {
      {ModifiedMap, MK::Character(Alt, 'd'), nullptr},   {ModifiedMap, MK::Character(Alt, 'D'), nullptr},
      {ModifiedMap, MK::Character(Alt, 0x08), nullptr},  {ModifiedMap, MK::Character(Alt, 'b'), nullptr},
      {ModifiedMap, MK::Character(Alt, 'B'), nullptr},   {ModifiedMap, MK::Character(Alt, 'f'), nullptr},
      {ModifiedMap, MK::Character(Alt, 'F'), nullptr},   {ModifiedMap, MK::Code(Ctrl, vk::Left), nullptr},
      {ModifiedMap, MK::Code(Ctrl, vk::Right), nullptr},
  };
  BindKillKeys();
  BindWordKeys();

  const Keys start = text("one two three");  // the cursor at the end
  struct {
    const char* name;
    Keys keys;
    const char* line;
    std::ptrdiff_t cursor;
  } cases[] = {
      {"Alt+B", {{'b', 'B', Alt}}, "one two three", 8},
      {"Alt+Shift+B", {{'B', 'B', Alt | Shift}}, "one two three", 8},
      {"Ctrl+Left twice", {{0, vk::Left, Ctrl}, {0, vk::Left, Ctrl}}, "one two three", 4},
      {"Alt+F from the start", {HomeKey, {'f', 'F', Alt}}, "one two three", 3},
      {"Ctrl+Right from the start", {HomeKey, {0, vk::Right, Ctrl}}, "one two three", 3},
      {"Alt+D from the start", {HomeKey, {'d', 'D', Alt}}, " two three", 0},
      {"Alt+Backspace", {{0x08, vk::Back, Alt}}, "one two ", 8},
      {"Ctrl+W, Ctrl+Y", {CtrlW, CtrlW, HomeKey, CtrlY}, "two threeone ", 9},
      {"Ctrl+U", {LeftKey, CtrlU}, "e", 0},
      {"Ctrl+K", {HomeKey, RightKey, CtrlK}, "o", 1},
      {"b without Alt still inserts b", {{'b', 'B', Modifiers::None}}, "one two threeb", 14},
      {"Left without Ctrl still moves one", {LeftKey}, "one two three", 12},
  };
  for (const auto& c : cases) {
    LineSession line(start + c.keys);
    EXPECT_EQ(line.b.String(), c.line) << c.name;
    EXPECT_EQ(line.state().cursor, c.cursor) << c.name;
  }
}

}  // namespace
}  // namespace tamro::test
