// Cursor movement and deletion: the exact bytes each key writes and where
// it leaves the cursor and the view.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

// One column more than the view's 60, and two more than the 59 it fills with text, so with the
// cursor at the end the view starts at 2. After 59 Lefts the cursor is at 2 as well, right at the
// left edge. The X tells the last character from the digits.
const std::string Digits61 = rep("0123456789", 6) + "X";

// Each row gives the keys that set the line up, the keys under test, the bytes these write, and
// the state after them: length, cursor, start of the view, view width. Positions count characters,
// while the backspaces count columns. Deleting redraws the tail and blanks the columns it gave up:
// Backspace before the c of "abc" steps back one, writes c and a space, then steps back two. A
// scroll redraws the view from its left edge: Right from 59 to 60 goes back 59, writes characters
// 1 to 59, and the view then starts at 1.
const KeyCase cases[] = {
    // At the ends of the line nothing changes and nothing is written.
    {"Left at the start", text("abc") + HomeKey, {LeftKey}, "", {3, 0, 0, 60}},
    {"Left on an empty line", {}, {LeftKey}, "", {0, 0, 0, 60}},
    {"Backspace at the start", text("abc") + HomeKey, {BackspaceKey}, "", {3, 0, 0, 60}},
    {"Right at the end", text("abc"), {RightKey}, "", {3, 3, 0, 60}},
    {"Delete at the end", text("abc"), {DeleteKey}, "", {3, 3, 0, 60}},
    {"End on an empty line", {}, {EndKey}, "", {0, 0, 0, 60}},

    // Left and Right step by the character's width.
    {"Left over a wide character", text("a" + W), {LeftKey}, bs(2), {2, 1, 0, 60}},
    {"Left over a combining mark", text("e" + Acute), {LeftKey}, "", {2, 1, 0, 60}},
    {"Right over a wide character", text(W + "a") + HomeKey, {RightKey}, W, {2, 1, 0, 60}},
    {"Ctrl+B and Ctrl+F", text("ab") + Keys{{0x02, 0x42}}, {{0x06, 0x46}}, "b", {2, 2, 0, 60}},

    // Home and End on a short line.
    {"End on a short line", text("abc") + HomeKey, {EndKey}, "abc", {3, 3, 0, 60}},
    {"End from the middle", text("abc") + HomeKey + RightKey, {{0x05, 0x45}}, "bc", {3, 3, 0, 60}},
    {"Home on a short line", text("abc"), {HomeKey}, bs(3) + "abc " + bs(4), {3, 0, 0, 60}},
    {"Ctrl+A at the start", text("ab") + HomeKey, {{0x01, 0x41}}, "ab " + bs(3), {2, 0, 0, 60}},

    // Home and End on a long line.
    {"End on 100 characters", text(Long) + HomeKey, {EndKey}, BEL + Long.substr(41), {100, 100, 41, 60}},
    {"Home after End",
     text(Long) + HomeKey + EndKey,
     {HomeKey},
     bs(59) + Long.substr(0, 59) + " " + bs(60),
     {100, 0, 0, 60}},
    {"End of wide characters keeps column 58",
     text(rep(W, 30)) + HomeKey + text(rep(W, 29) + "x"),
     {EndKey},
     BEL + bs(59) + rep(W, 29),
     {60, 60, 31, 60}},

    // Right at the right edge.
    {"Right to column 59", text(Long) + HomeKey + times(58, RightKey), {RightKey}, "8", {100, 59, 0, 60}},
    {"Right past column 59 scrolls by one",
     text(Long) + HomeKey + times(59, RightKey),
     {RightKey},
     bs(59) + Long.substr(1, 59) + " \b",
     {100, 60, 1, 60}},
    {"Right over a wide character scrolls by two",
     text(rep("x", 58) + W + "yz") + HomeKey + times(58, RightKey),
     {RightKey},
     bs(58) + rep("x", 56) + W + " \b",
     {61, 59, 2, 60}},
    {"Right with marks at the left edge",
     text(Acute + Acute + rep(W, 30)) + HomeKey + times(31, RightKey),
     {RightKey},
     bs(58) + rep(W, 30) + " \b",
     {32, 32, 2, 60}},

    // Left at the left edge of a scrolled view.
    {"Left at the left edge scrolls",
     text(Digits61) + times(59, LeftKey),
     {LeftKey},
     Digits61.substr(1, 59) + " " + bs(60),
     {61, 1, 1, 60}},

    // Backspace.
    {"Backspace at the end", text("abc"), {BackspaceKey}, "\b \b", {2, 2, 0, 60}},
    {"Backspace in the middle", text("abc") + LeftKey, {BackspaceKey}, "\bc \b\b", {2, 1, 0, 60}},
    {"Backspace over a wide character",
     text("a" + W + "b") + LeftKey,
     {BackspaceKey},
     bs(2) + "b" + sp(2) + bs(3),
     {2, 1, 0, 60}},
    {"Backspace over a mark at the end", text("e" + Acute), {BackspaceKey}, "", {1, 1, 0, 60}},
    {"Backspace at the left edge",
     text(Digits61) + times(59, LeftKey),
     {BackspaceKey},
     Digits61.substr(2, 59) + " " + bs(60),
     {60, 1, 1, 60}},

    // Delete.
    {"Delete in the middle", text("abc") + HomeKey, {DeleteKey}, "bc " + bs(3), {2, 0, 0, 60}},
    {"Delete of a wide character",
     text("a" + W + "bc") + HomeKey + RightKey,
     {DeleteKey},
     "bc" + sp(2) + bs(4),
     {3, 1, 0, 60}},
    {"Delete at the start of a full view",
     text(W + "x" + rep(W, 30)) + HomeKey,
     {DeleteKey},
     "x" + rep(W, 29) + sp(2) + bs(61),
     {31, 0, 0, 60}},
    {"Ctrl+D", text("ab") + LeftKey, {{0x04, 0x44}}, " \b", {1, 1, 0, 60}},
    {"DEL", text("ab") + LeftKey, {{0x7F, 0}}, " \b", {1, 1, 0, 60}},
};

TEST(Editing, EachKeyWritesExactlyItsBytes) {
  for (const KeyCase& c : cases) expectKeyCase(c);
}

// Whatever a key draws, the terminal's cursor ends at the view column of
// `cursor`, as a terminal that moves by character widths sees it.
TEST(Editing, TheConsoleCursorFollowsTheBuffer) {
  for (const KeyCase& c : cases) {
    // A new line for each case, so the bytes gathered below start at column 0 with an empty view.
    LineSession line;
    std::string all;
    // The setup keys are checked as well as the key under test, so a cursor that goes astray on
    // the way is caught at the key that did it.
    for (const KeyPress& k : c.before + c.key) {
      line.press({k});
      // Each call gives only the bytes written since the last one. They are joined because the
      // column depends on everything written from the start of the line.
      all += line.drawn();
      // Read again after every key, since a key may scroll the view as well as move the cursor.
      auto s = line.state();
      // Compares columns, not characters: after "a" and a wide character the cursor is at 2 but
      // stands in column 3, and a combining mark adds none. The first mismatch ends the test, as
      // the keys after it would start from a wrong column.
      ASSERT_EQ(column(all), line.access().widthBetween(s.viewstart, s.cursor)) << c.name;
    }
  }
}

TEST(Editing, DefaultBindings) {
  // Looked up by the character a key makes, so Ctrl with a letter is found by its control code.
  // Delete has two rows here, 0x04 and 0x7F.
  struct {
    Char key;
    KeyFunc func;
  } keymap[] = {
      {0x01, KeyFuncHead},    {0x02, KeyFuncBackword},  {0x04, KeyFuncDelete}, {0x05, KeyFuncTail},
      {0x06, KeyFuncForward}, {0x08, KeyFuncBackSpace}, {0x0D, KeyFuncEnter},  {0x7F, KeyFuncDelete},
  };
  // Looked up by key code, for keys that come with character 0. Shift and Control pressed alone
  // are such keys too, which is why they have rows.
  struct {
    KeyCode key;
    KeyFunc func;
  } zeromap[] = {
      {vk::Shift, KeyFuncPass},    {vk::Control, KeyFuncPass},  {vk::End, KeyFuncTail},      {vk::Home, KeyFuncHead},
      {vk::Left, KeyFuncBackword}, {vk::Right, KeyFuncForward}, {vk::Delete, KeyFuncDelete},
  };
  // With the sizes pinned, the rows above are the whole of both tables: a new default binding has
  // to be added here too. The tables are shared by the process, so a test that leaves an extra key
  // bound behind it also breaks these counts.
  EXPECT_EQ(KeyMap.size(), 8u);
  EXPECT_EQ(ZeroMap.size(), 7u);
  for (const auto& row : keymap) EXPECT_EQ(KeyMap.lookup(row.key), row.func) << row.key;
  for (const auto& row : zeromap) EXPECT_EQ(ZeroMap.lookup(row.key), row.func) << row.key;
}

}  // namespace
}  // namespace tamro::test
