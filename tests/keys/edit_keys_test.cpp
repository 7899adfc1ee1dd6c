// The keys BindAll binds beyond kill, yank, word motion, history and the
// reverse search: undo and redo, drawing the line again, transposing, case,
// the kill ring, the last argument, quoted insert, the forward search and
// the bell for an unbound Alt+letter. Each is typed as a terminal sends it
// to an editor object of its own, under both width rules, and checked by
// what a terminal then shows.
#include <gtest/gtest.h>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// An editor of its own with everything BindAll binds, a line started after
// "> ", and what its bytes put on a terminal row.
struct Bound : ScriptedEditor {
  WidthRule rule;
  FixedScreen fixed;
  TerminalScreen terminal;
  std::string bytes;  // everything drawn after the prompt

  explicit Bound(WidthRule r, std::initializer_list<const char*> history = {}) : rule(r) {
    editor.SetWidthRule(r);
    BindAll(editor);
    for (const char* h : history) editor.AddHistory(h);
    editor.StartLine("> ");
    draw();
    bytes.clear();
  }
  void feed(std::string_view keys) {
    editor.Feed(keys);
    draw();
  }
  void feed(KeyPress key) {
    editor.Feed(std::span<const KeyPress>(&key, 1));
    draw();
  }
  std::string row() { return rule == WidthRule::Fixed ? fixed.row() : terminal.row(); }
  long col() const { return rule == WidthRule::Fixed ? fixed.col : terminal.col; }
  // Enter: the line's text.
  std::string text() {
    std::optional<LineResult> r = editor.Feed("\r");
    return r ? r->text : "<still reading>";
  }

 private:
  void draw() {
    std::string out = std::exchange(output, {});
    bytes += out;
    fixed.feed(out);
    terminal.feed(out);
  }
};

const WidthRule Rules[] = {WidthRule::Fixed, WidthRule::Terminal};

const std::string CtrlA = "\x01", CtrlB = "\x02", CtrlF = "\x06", CtrlK = "\x0b", CtrlW = "\x17", CtrlY = "\x19";
const std::string Undo = "\x1f", Redo = "\x1b\x1f", CtrlXCtrlU = "\x18\x15";
const std::string CtrlT = "\x14", AltT = "\x1bt", AltU = "\x1bu", AltL = "\x1bl", AltC = "\x1b\x63", AltF = "\x1b\x66";
const std::string AltY = "\x1by", AltDot = "\x1b.", CtrlV = "\x16", CtrlL = "\x0c";
const std::string CtrlR = "\x12", CtrlS = "\x13", CtrlG = "\x07", Up = "\x1b[A", Down = "\x1b[B";

struct Case {
  const char* name;
  std::initializer_list<const char*> history;
  std::string keys;
  std::string row;  // the terminal row, the prompt included, under both rules
  long col;
  bool rings;  // the keys sound the bell
};

// Rows a terminal shows the same under both rules (ASCII only).
const Case cases[] = {
    // Undo: typed characters in a row are one step, up to 20 of them.
    {"undo what was typed", {}, "foo bar" + Undo, ">", 2, false},
    {"undo 25 typed characters",
     {},
     rep("a", 10) + rep("b", 10) + "ccccc" + Undo,
     "> " + rep("a", 10) + rep("b", 10),
     22,
     false},
    {"undo twice over 25", {}, rep("a", 25) + Undo + Undo, ">", 2, false},
    {"a move ends the run", {}, "ab" + CtrlB + "c" + Undo, "> ab", 3, false},
    {"undo a kill: the cursor after what comes back", {}, "foo bar" + CtrlA + CtrlK + Undo, "> foo bar", 9, false},
    {"undo a yank, then the kill", {}, "ab" + CtrlW + CtrlY + Undo, ">", 2, false},
    {"undo a yank and the kill", {}, "ab" + CtrlW + CtrlY + Undo + Undo, "> ab", 4, false},
    {"nothing to undo rings", {}, Undo, ">", 2, true},
    {"Ctrl+X Ctrl+U", {}, "abc" + CtrlXCtrlU, ">", 2, false},
    {"Ctrl+X and an unbound key rings", {}, "ab\x18z", "> ab", 4, true},
    {"redo", {}, "abc" + Undo + Redo, "> abc", 5, false},
    {"typing after undo drops the redo", {}, "abc" + Undo + "x" + Redo, "> x", 3, true},
    {"undo a history entry shown", {"old"}, "new" + Up + Undo, "> new", 5, false},
    {"an entry shown and edited", {"old"}, "new" + Up + "er" + Undo, "> old", 5, false},
    {"an edited entry comes back as it was left", {"old"}, "new" + Up + "er" + Down + Up, "> older", 7, false},
    {"with its own undo steps", {"old"}, "new" + Up + "er" + Down + Up + Undo + Undo, "> new", 5, false},
    {"and so does the line being typed", {"old"}, "new" + Up + "er" + Down + Undo, ">", 2, false},
    {"undo a whole search", {"first"}, "x" + CtrlR + "fi" + "\x1b[C" + Undo, "> x", 3, false},

    // Transposing: Readline's rule at the end of the line.
    {"Ctrl+T at the end swaps the two before", {}, "abc" + CtrlT, "> acb", 5, false},
    {"Ctrl+T inside swaps and moves on", {}, "abc" + CtrlA + CtrlF + CtrlT, "> bac", 4, false},
    {"Ctrl+T at the start rings", {}, "abc" + CtrlA + CtrlT, "> abc", 2, true},
    {"Ctrl+T on one character rings", {}, "a" + CtrlT, "> a", 3, true},
    {"Alt+T at the end", {}, "one two" + AltT, "> two one", 9, false},
    {"Alt+T between words", {}, "one two three" + CtrlA + AltF + AltT, "> two one three", 9, false},
    {"Alt+T with one word rings", {}, "one" + AltT, "> one", 5, true},

    // Case: the word after the cursor, the cursor past it.
    {"Alt+U", {}, "hello world" + CtrlA + AltU, "> HELLO world", 7, false},
    {"Alt+L", {}, "HELLO World" + CtrlA + AltF + AltL, "> HELLO world", 13, false},
    {"Alt+C", {}, "hELLO wORLD" + CtrlA + AltC + AltC, "> Hello World", 13, false},
    {"Alt+C from a word's middle", {}, "hello" + CtrlA + CtrlF + CtrlF + AltC, "> heLlo", 7, false},
    {"Alt+U at the end", {}, "abc" + AltU, "> abc", 5, false},

    // The kill ring.
    {"Alt+Y after Ctrl+Y", {}, "aa" + CtrlW + "bb" + CtrlW + "cc" + CtrlW + CtrlY + AltY, "> bb", 4, false},
    {"Alt+Y round the ring", {}, "aa" + CtrlW + "bb" + CtrlW + CtrlY + AltY + AltY, "> bb", 4, false},
    {"Alt+Y after a kill of several keys",
     {},
     "x aa" + CtrlW + CtrlW + "bb" + CtrlW + CtrlY + AltY,
     "> x aa",
     6,
     false},
    {"Alt+Y without a yank rings", {}, "aa" + CtrlW + "b" + AltY, "> b", 3, true},
    {"Alt+Y after typing rings", {}, "aa" + CtrlW + "bb" + CtrlW + CtrlY + "z" + AltY, "> bbz", 5, true},
    {"Ctrl+Y after Alt+Y yanks the piece it showed",
     {},
     "aa" + CtrlW + "bb" + CtrlW + CtrlY + AltY + " " + CtrlY,
     "> aa aa",
     7,
     false},

    // The last argument.
    {"Alt+.", {"ls /tmp", "cat foo.txt  "}, "vi " + AltDot, "> vi foo.txt", 12, false},
    {"Alt+. twice", {"ls /tmp", "cat foo.txt"}, "vi " + AltDot + AltDot, "> vi /tmp", 9, false},
    {"Alt+. past the oldest rings", {"ls /tmp", "cat foo.txt"}, "vi " + AltDot + AltDot + AltDot, "> vi /tmp", 9, true},
    {"Alt+. with no history rings", {}, "vi " + AltDot, "> vi", 5, true},
    {"Alt+. after a move inserts again", {"a b"}, AltDot + CtrlA + AltDot, "> bb", 3, false},

    // Quoted insert: a control character goes in, drawn as the placeholder.
    {"Ctrl+V Ctrl+A", {}, "x" + CtrlV + CtrlA, "> x?", 4, false},
    {"Ctrl+V Ctrl+T", {}, "ab" + CtrlV + CtrlT, "> ab?", 5, false},
    {"Ctrl+V then a letter", {}, CtrlV + "q", "> q", 3, false},

    // The forward search, from the entry shown and from a reverse search.
    {"Ctrl+S from an entry",
     {"alpha", "beta", "alps"},
     Up + Up + Up + CtrlS + "al",
     "(i-search)'al': alpha",
     16,
     false},
    {"Ctrl+S again", {"alpha", "beta", "alps"}, Up + Up + Up + CtrlS + "al" + CtrlS, "(i-search)'al': alps", 16, false},
    {"Ctrl+S in a reverse search",
     {"alpha", "beta", "alps"},
     CtrlR + "al" + CtrlR + CtrlS,
     "(i-search)'al': alps",
     16,
     false},
    {"Ctrl+R in a forward search",
     {"alpha", "beta", "alps"},
     Up + CtrlS + "al" + CtrlR,
     "(search)'al': alpha",
     14,
     false},
    {"Ctrl+S from the line being typed", {"alpha"}, "x" + CtrlS + "a", "(failed i-search)'a': x", 23, true},
    {"Ctrl+G restores", {"alpha"}, "x" + CtrlR + "al" + CtrlG, "> x", 3, false},

    // An Alt+letter bound to nothing rings and inserts nothing.
    {"Alt+Q", {}, "a\x1bq", "> a", 3, true},
    {"Alt+Shift+Q", {}, "a\x1bQ", "> a", 3, true},
};

TEST(BoundKeys, AsATerminalShowsThem) {
  for (WidthRule rule : Rules) {
    for (const Case& c : cases) {
      Bound t(rule, c.history);
      t.feed(c.keys);
      std::string name = std::string(c.name) + (rule == WidthRule::Fixed ? " (fixed)" : " (terminal)");
      EXPECT_EQ(t.row(), c.row) << name;
      EXPECT_EQ(t.col(), c.col) << name;
      EXPECT_EQ(t.bytes.find('\a') != std::string::npos, c.rings) << name;
      EXPECT_EQ(t.bytes.find('\x1b'), std::string::npos) << name;
    }
  }
}

// Where the rules measure differently: an ambiguous-width letter, a wide
// character and a combining mark.
TEST(BoundKeys, UnderEachWidthRule) {
  const std::string E = "\u00e9";  // é: two columns under the fixed rule, one under the terminal rule, and É one
  struct {
    const char* name;
    std::string keys;
    std::string text;
    long fixedCol, terminalCol;
  } rows[] = {
      {"Alt+U on Latin-1", "abc d" + E + "f" + CtrlA + AltF + AltU, "abc D\u00c9F", 2 + 7, 2 + 7},
      {"Alt+L then Alt+C on Cyrillic and Greek", "\u041f\u0420\u0418 \u03b1\u03b2" + CtrlA + AltL + AltC,
       "\u043f\u0440\u0438 \u0391\u03b2", 2 + 11, 2 + 6},
      {"Ctrl+T over a wide character", "a" + W + CtrlT, W + "a", 2 + 3, 2 + 3},
      {"Ctrl+T takes a mark with its letter", "ae" + Acute + CtrlT, "e" + Acute + "a", 0, 2 + 2},
      {"undo over wide characters", W + W2 + CtrlB + Undo, "", 2, 2},
  };
  for (WidthRule rule : Rules) {
    for (const auto& c : rows) {
      if (rule == WidthRule::Fixed && c.fixedCol == 0)
        continue;  // marks join their letter only under the terminal rule
      Bound t(rule);
      t.feed(c.keys);
      std::string name = std::string(c.name) + (rule == WidthRule::Fixed ? " (fixed)" : " (terminal)");
      EXPECT_EQ(t.col(), rule == WidthRule::Fixed ? c.fixedCol : c.terminalCol) << name;
      EXPECT_EQ(t.text(), c.text) << name;
    }
  }
}

// Alt+T can move a mark to the line's start, where a terminal joins it to
// the prompt's last cell. Whatever takes it from there draws that cell
// again, so the prompt never keeps it.
TEST(BoundKeys, AMarkTheLineLosesFromItsStartLeavesThePrompt) {
  using testing::Key;
  const testing::Stroke markFirst[] = {"ab -" + Acute + "cd", testing::Alt('t')};  // the line: ́cd -ab
  struct {
    const char* name;
    std::vector<testing::Stroke> keys;
    std::string row;
    int col;
  } rows[] = {
      {"Delete", {Key::Home, Key::Delete}, "> cd -ab", 2},
      {"Backspace", {Key::Home, Key::Right, Key::Backspace}, "> cd -ab", 2},
      {"Alt+T again", {testing::Alt('t')}, "> ab -" + Acute + "cd", 8},
      {"a letter typed before it", {Key::Home, "x"}, "> x" + Acute + "cd -ab", 3},
      {"Ctrl+K", {Key::Home, Ctrl('K')}, ">", 2},
      {"Ctrl+U", {Ctrl('U')}, ">", 2},
      {"undo", {Ctrl('_')}, "> ab -" + Acute + "cd", 8},
      {"the view scrolled off it", {std::string(60, 'y')}, "> " + std::string(59, 'y'), 61},
  };
  for (const auto& r : rows) {
    testing::Terminal term;
    term.editor().SetWidthRule(WidthRule::Terminal);
    BindAll(term.editor());
    term.Start("> ");
    for (const testing::Stroke& k : markFirst) term.Type({k});
    ASSERT_EQ(term.Row(0), "> " + Acute + "cd -ab") << r.name;  // the mark on the prompt's space
    for (const testing::Stroke& k : r.keys) term.Type({k});
    EXPECT_EQ(term.Row(0), r.row) << r.name;
    EXPECT_EQ(term.Cursor().column, r.col) << r.name;
  }
}

TEST(BoundKeys, RedrawIsALineFeedThenThePromptAndLineAgain) {
  for (WidthRule rule : Rules) {
    Bound t(rule);
    t.feed("ab\u4E00\x02\x02\x0c");  // Ctrl+B twice, Ctrl+L
    EXPECT_EQ(t.bytes, "ab\u4E00\b\b\b\n> ab\u4E00\b\b\b");
  }
}

TEST(BoundKeys, QuotedInsertPutsInTheKeyAsItIsWhateverItIsBoundTo) {
  Bound t(WidthRule::Fixed);
  t.editor.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"never"}; });
  t.feed("a" + CtrlV + "\t" + "b" + CtrlV + "\x1b");
  t.feed("q" + CtrlV + "\r");
  EXPECT_EQ(t.row(), "> a?b?q?");
  EXPECT_EQ(t.text(), "a\tb\x1bq\r");
}

TEST(BoundKeys, EscapeInASearchKeepsTheMatchAndCtrlGRestoresTheLine) {
  Bound kept(WidthRule::Fixed, {"first", "second"});
  kept.feed("x" + CtrlR + "ir");
  kept.feed(EscKey);
  EXPECT_EQ(kept.row(), "> first");
  EXPECT_EQ(kept.col(), 2 + 1);  // at the match
  kept.feed("!");
  EXPECT_EQ(kept.text(), "f!irst");

  // With the default search table Esc still puts the line back.
  ScriptedEditor plain;
  BindHistoryKeys(plain.editor);
  plain.editor.GetKeyMap()[Ctrl('R')] = KeyFuncSearchBack;
  plain.editor.AddHistory("first");
  plain.editor.StartLine("> ");
  plain.editor.Feed("x" + CtrlR + "ir");
  plain.editor.Feed(std::span<const KeyPress>(&EscKey, 1));
  EXPECT_EQ(plain.editor.Feed("\r")->text, "x");
}

TEST(BoundKeys, AnAltLetterInsertsTheLetterWithTheSeedTablesAlone) {
  ScriptedEditor plain;
  plain.editor.StartLine("> ");
  plain.editor.Feed("a\x1bq");
  EXPECT_EQ(plain.editor.Feed("\r")->text, "aq");
}

TEST(BoundKeys, TheKillRingHoldsSixteenPieces) {
  std::string keys;
  for (int i = 0; i < 17; ++i) keys += "k" + std::to_string(i) + CtrlW;
  Bound t(WidthRule::Fixed);
  t.feed(keys + CtrlY + rep(AltY, 15));
  EXPECT_EQ(t.row(), "> k1");  // k0 went when k16 came
  t.feed(AltY);
  EXPECT_EQ(t.row(), "> k16");
}

TEST(BoundKeys, EachLineHasItsOwnUndoSteps) {
  Bound t(WidthRule::Fixed);
  t.feed("first");
  EXPECT_EQ(t.text(), "first");
  t.editor.StartLine("> ");
  t.output.clear();
  t.bytes.clear();
  t.feed(Undo);
  EXPECT_EQ(t.bytes, BEL);
}

TEST(BoundKeys, SuspendRingsWhereNothingCanStopTheProgram) {
  ScriptedEditor e;
  e.editor.GetKeyMap()[Ctrl('Z')] = KeyFuncSuspend;
  e.editor.StartLine("> ");
  e.output.clear();
  e.editor.Feed("a\x1a");
  EXPECT_EQ(e.output, "a" + BEL);
}

}  // namespace
}  // namespace tamro::test
