// Numeric arguments (Alt+digits, Alt+-) and keyboard macros (Ctrl+X ( ) e)
// as BindAll binds them: what a terminal shows after the keys, under both
// width rules, the count's drawing in the prompt's place byte for byte,
// and macros played back within a line and across lines.
#include <gtest/gtest.h>

#include <functional>

#include "support.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {
using testing::Key;
using testing::Terminal;

const std::string A0 = "\x1b\x30", A1 = "\x1b\x31", A2 = "\x1b\x32", A3 = "\x1b\x33", A4 = "\x1b\x34", A5 = "\x1b\x35",
                  A9 = "\x1b\x39", AMinus = "\x1b-";
const std::string CtrlA = "\x01", CtrlB = "\x02", CtrlD = "\x04", CtrlH = "\x08", CtrlK = "\x0b", CtrlT = "\x14";
const std::string CtrlV = "\x16", CtrlW = "\x17", CtrlY = "\x19", Undo = "\x1f", AltD = "\x1b\x64",
                  AltBackspace = "\x1b\x08", Up = "\x1b[A";
const std::string Start = "\x18(", End = "\x18)", Call = "\x18\x65";

// A terminal with everything BindAll binds and a line started after "> ".
// `setup` changes the editor's settings before the line starts.
struct Bound {
  Terminal term;
  explicit Bound(WidthRule rule, std::initializer_list<const char*> history = {}, int columns = 40,
                 const std::function<void(Editor&)>& setup = {})
      : term(columns, rule) {
    term.editor().SetWidthRule(rule);
    BindAll(term.editor());
    for (const char* h : history) term.editor().AddHistory(h);
    if (setup) setup(term.editor());
    term.Start("> ");
  }
};

const WidthRule Rules[] = {WidthRule::Fixed, WidthRule::Terminal};

struct Case {
  const char* name;
  std::initializer_list<const char*> history;
  std::string keys;
  std::string row;  // the terminal row after the keys, the prompt (or the count) included
  int col;
  int bells;
};

const Case cases[] = {
    // The count and how it is typed.
    {"Alt+3 x inserts three", {}, A3 + "x", "> xxx", 5, 0},
    {"Alt+1 Alt+2 is 12", {}, A1 + A2 + "x", "> " + rep("x", 12), 14, 0},
    {"digits after Alt+1 go on with it", {}, A1 + "2x", "> " + rep("x", 12), 14, 0},
    {"while typed the count stands in the prompt's place", {}, "ab" + A1 + "2", "(arg: 12) ab", 12, 0},
    {"Alt+- alone is -1", {}, "ab" + AMinus, "(arg: -1) ab", 12, 0},
    {"Alt+- then digits", {}, AMinus + "23", "(arg: -23)", 11, 0},
    {"- after Alt+- keeps -1", {}, AMinus + "-", "(arg: -1)", 10, 0},
    {"Alt+- twice drops the count", {}, AMinus + AMinus + "5x", "> 5x", 4, 0},
    {"- after a digit is the key the count is for", {}, A3 + "-x", "> ---x", 6, 0},
    {"so is Alt+-", {}, A3 + AMinus + "x", "> ---x", 6, 0},
    {"a count of 0 runs nothing", {}, A0 + "x", ">", 2, 0},
    {"a negative insert inserts nothing", {}, AMinus + "x", ">", 2, 0},
    {"1,000,000 is the most", {}, A1 + "000000", "(arg: 1000000)", 15, 0},
    {"past it the count is dropped, with the bell", {}, A1 + "0000000x", "> x", 3, 1},

    // Motions and deletes, and their opposites for a negative count.
    {"Alt+3 Ctrl+B", {}, "abcdef" + A3 + CtrlB, "> abcdef", 5, 0},
    {"Alt+- Alt+2 Ctrl+B moves right", {}, "abcdef" + CtrlA + AMinus + A2 + CtrlB, "> abcdef", 4, 0},
    {"a motion stops at the line's end", {}, "abc" + CtrlA + A9 + "\x06", "> abc", 5, 0},
    {"Alt+2 Ctrl+D kills two", {}, "abcdef" + CtrlA + A2 + CtrlD, "> cdef", 2, 0},
    {"and Ctrl+Y yanks them", {}, "abcdef" + CtrlA + A2 + CtrlD + CtrlY, "> abcdef", 4, 0},
    {"Alt+- Alt+2 Ctrl+D kills two before", {}, "abcdef" + AMinus + A2 + CtrlD, "> abcd", 6, 0},
    {"Alt+2 Backspace", {}, "abcdef" + A2 + CtrlH + CtrlY, "> abcdef", 8, 0},
    {"Alt+2 Alt+Backspace kills two words as one piece", {}, "one two three" + A2 + AltBackspace, "> one", 6, 0},
    {"which yanks back whole", {}, "one two three" + A2 + AltBackspace + CtrlY, "> one two three", 15, 0},
    {"Alt+2 Alt+D", {}, "one two three" + CtrlA + A2 + AltD, ">  three", 2, 0},
    {"Alt+2 Ctrl+K kills to the end once", {}, "abc def" + CtrlB + CtrlB + CtrlB + A2 + CtrlK, "> abc", 6, 0},
    {"Alt+- Ctrl+K kills to the start", {}, "abc def" + CtrlB + CtrlB + CtrlB + AMinus + CtrlK, "> def", 2, 0},
    {"Alt+3 Ctrl+Y yanks once", {}, "abc def" + CtrlW + A3 + CtrlY, "> abc def", 9, 0},
    {"Alt+5 Ctrl+T at the end swaps once", {}, "abc" + A5 + CtrlT, "> acb", 5, 0},
    {"Alt+3 Ctrl+T drags a character on", {}, "abcdef" + CtrlA + "\x06" + A3 + CtrlT, "> bcdaef", 6, 0},
    {"a run that rings stops the rest", {}, "abc" + CtrlA + A5 + CtrlT, "> abc", 2, 1},
    {"Alt+3 undo", {}, "ab" + CtrlW + "cd" + CtrlW + A3 + Undo, "> ab", 4, 0},
    {"Alt+2 Up", {"one", "two", "three"}, A2 + Up, "> two", 5, 0},
    {"Alt+9 Up stops at the oldest", {"one", "two", "three"}, A9 + Up, "> one", 5, 0},
    {"Alt+3 Ctrl+V hands the count to the key it quotes", {}, A3 + CtrlV + "x", "> xxx", 5, 0},

    // Keyboard macros.
    {"recorded and played back", {}, Start + "ab" + End + Call, "> abab", 6, 0},
    {"played back with a count", {}, Start + "a" + End + A3 + Call, "> aaaa", 6, 0},
    {"keys with a count in it", {}, Start + A2 + "a" + End + Call, "> aaaa", 6, 0},
    {"Ctrl+X e with none rings", {}, Call + "x", "> x", 3, 1},
    {"Ctrl+X ) while not recording rings", {}, End + "x", "> x", 3, 1},
    {"a macro that calls itself rings and is kept without the call",
     {},
     Start + "a" + Call + "b" + End + Call,
     "> abab",
     6,
     1},
    {"Ctrl+X ( while recording rings and drops it", {}, Start + "a" + Start + "b" + End + Call, "> ab", 4, 3},
};

TEST(ArgumentKeys, AsATerminalShowsThem) {
  for (WidthRule rule : Rules) {
    for (const Case& c : cases) {
      Bound t(rule, c.history);
      t.term.Type(c.keys);
      std::string name = std::string(c.name) + (rule == WidthRule::Fixed ? " (fixed)" : " (terminal)");
      EXPECT_EQ(t.term.Row(0), c.row) << name;
      EXPECT_EQ(t.term.Cursor().column, c.col) << name;
      EXPECT_EQ(t.term.Bells(), c.bells) << name;
      EXPECT_EQ(t.term.Bytes().find('\x1b'), std::string::npos) << name;
    }
  }
}

// The count's text is drawn over the prompt and line with backspaces and
// spaces, and taken off the same way by the next key, before what it does.
TEST(ArgumentKeys, TheCountsDrawingInBytes) {
  Bound t(WidthRule::Fixed, {}, 40, [](Editor& e) { e.SetViewWidth(20); });
  t.term.Type("ab");
  std::size_t before = t.term.Bytes().size();
  t.term.Type(A4);
  EXPECT_EQ(t.term.Bytes().substr(before), "\b\b\b\b    \b\b\b\b(arg: 4) ab");
  before = t.term.Bytes().size();
  t.term.Type("x");
  EXPECT_EQ(t.term.Bytes().substr(before), rep("\b", 11) + rep(" ", 11) + rep("\b", 11) + "> abxxxx");
}

// In a view fitted to the terminal the count's text takes columns from the
// view, so that the row still ends inside the terminal; the view comes back
// with the prompt.
TEST(ArgumentKeys, AFittedViewMakesRoomForTheCount) {
  for (WidthRule rule : Rules) {
    Bound t(rule, {}, 20, [](Editor& e) { e.SetViewWidth(FitTerminal); });
    t.term.Type("abcdefghijklmno");
    ASSERT_EQ(t.term.Row(0), "> abcdefghijklmno");
    t.term.Type(A4);
    EXPECT_EQ(t.term.Row(0), "(arg: 4) ghijklmno");
    EXPECT_EQ(t.term.Cursor().column, 18);
    t.term.Type(CtrlB);
    EXPECT_EQ(t.term.Row(0), "> abcdefghijklmno");
    EXPECT_EQ(t.term.Cursor().column, 13);  // four left
  }
}

// Inserting into a full line with a count rings once.
TEST(ArgumentKeys, AFullLineRingsOnce) {
  Bound t(WidthRule::Fixed, {}, 40, [](Editor& e) {
    e.SetLineCapacity(5);
    e.SetBellWhenFull(true);
  });
  t.term.Type("abc" + A9 + "x");
  EXPECT_EQ(t.term.Row(0), "> abcxx");
  EXPECT_EQ(t.term.Bells(), 1);
}

// A macro lasts from one line to the next, and Enter in it ends the line it
// plays into, the keys after it going to the next.
TEST(KeyboardMacros, AcrossLines) {
  Bound t(WidthRule::Fixed);
  std::optional<LineResult> first = t.term.Type(Start + "one\r");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "one");
  t.term.Start("> ");
  t.term.Type("two" + End);
  std::optional<LineResult> second = t.term.Type("\r");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "two");
  t.term.Start("> ");
  std::optional<LineResult> third = t.term.Type("x" + Call);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->text, "xone");
  t.term.Start("> ");
  EXPECT_EQ(t.term.Rows().back(), "> two");
  EXPECT_EQ(t.term.Type("\r")->text, "two");
}

}  // namespace
}  // namespace tamro::test
