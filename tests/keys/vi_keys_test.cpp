// vi mode: rows of keys typed in insert mode, Esc, and command keys, with the
// line and cursor GNU Readline (bash 5.2, set -o vi) shows for the same keys;
// undo over a change, `.`, the history keys and search, and the mode mark.
#include <gtest/gtest.h>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// An editor of its own in vi mode with a line started after "> ".
struct Vi : ScriptedEditor {
  WidthRule rule;
  FixedScreen fixed;
  TerminalScreen terminal;

  explicit Vi(WidthRule r, std::initializer_list<const char*> history = {}, bool mark = false) : rule(r) {
    editor.SetWidthRule(r);
    editor.SetEditingMode(EditingMode::Vi);
    editor.SetShowModeInPrompt(mark);
    BindAll(editor);
    for (const char* h : history) editor.AddHistory(h);
    editor.StartLine("> ");
    draw();
  }
  // Each ESC in `keys` goes in as the Escape key, so that the key after it
  // is not read as an Alt key or the start of a sequence.
  void feed(std::string_view keys) {
    for (;;) {
      std::size_t esc = keys.find('\x1b');
      editor.Feed(keys.substr(0, esc));
      if (esc == std::string_view::npos) break;
      KeyPress escape{0x1B, 0x1B};
      editor.Feed(std::span<const KeyPress>(&escape, 1));
      keys.remove_prefix(esc + 1);
    }
    draw();
  }
  std::string row() { return rule == WidthRule::Fixed ? fixed.row() : terminal.row(); }
  long col() const { return rule == WidthRule::Fixed ? fixed.col : terminal.col; }
  std::string text() {
    std::optional<LineResult> r = editor.Feed("\r");
    return r ? r->text : "<still reading>";
  }

 private:
  void draw() {
    std::string out = std::exchange(output, {});
    fixed.feed(out);
    terminal.feed(out);
  }
};

const WidthRule Rules[] = {WidthRule::Fixed, WidthRule::Terminal};

struct Row {
  const char* typed;  // in insert mode, then Esc
  const char* keys;   // in command mode ("\x1b" is the Escape key)
  const char* line;   // what Readline shows
  long cursor;        // and its cursor, in characters
};

// Each row as bash 5.2 in vi mode showed it in tmux.
const Row Rows[] = {
    {"foo bar baz", "", "foo bar baz", 10},
    {"foo bar baz", "0", "foo bar baz", 0},
    {"foo bar baz", "0w", "foo bar baz", 4},
    {"foo bar baz", "0e", "foo bar baz", 2},
    {"foo bar baz", "02w", "foo bar baz", 8},
    {"foo bar baz", "020l", "foo bar baz", 10},
    {"foo bar baz", "03l", "foo bar baz", 3},
    {"foo bar baz", "2h", "foo bar baz", 8},
    {"foo bar baz", "0$", "foo bar baz", 10},
    {"  foo bar", "0^", "  foo bar", 2},
    {"a.b c-d", "0w", "a.b c-d", 1},
    {"a.b c-d", "0W", "a.b c-d", 4},
    {"a.b c-d", "$b", "a.b c-d", 5},
    {"a.b c-d", "$B", "a.b c-d", 4},
    {"a.b c-d", "0E", "a.b c-d", 2},
    {"foo bar baz", "0fa", "foo bar baz", 5},
    {"foo bar baz", "0fa;", "foo bar baz", 9},
    {"foo bar baz", "0fa;,", "foo bar baz", 5},
    {"foo bar baz", "0ta;", "foo bar baz", 4},
    {"foo bar baz", "02fa", "foo bar baz", 9},
    {"foo bar baz", "0dw", "bar baz", 0},
    {"foo bar baz", "0de", " bar baz", 0},
    {"foo bar baz", "02dw", "baz", 0},
    {"foo bar baz", "0d2w", "baz", 0},
    {"foo bar baz", "0dfa", "r baz", 0},
    {"foo bar baz", "0dta", "ar baz", 0},
    {"foo bar baz", "dFo", "foz", 2},
    {"foo bar baz", "dTo", "fooz", 3},
    {"foo bar baz", "db", "foo bar z", 8},
    {"foo bar baz", "0dfa;", "r baz", 3},
    {"foo bar baz", "0$d0", "z", 0},
    {"a.b c-d", "0dW", "c-d", 0},
    {"foo bar baz", "0dh", "foo bar baz", 0},
    {"foo bar baz", "0dl", "oo bar baz", 0},
    {"foo bar baz", "dl", "foo bar ba", 9},
    {"foo bar baz", "0dd", "", 0},
    {"foo bar baz", "02dd", "", 0},
    {"foo bar baz", "0wD", "foo ", 3},
    {"foo bar baz", "0cwX\x1b", "X bar baz", 0},
    {"foo bar baz", "0c2wQ\x1b", "Q baz", 0},
    {"foo bar baz", "0wCQ\x1b", "foo Q", 4},
    {"foo bar baz", "0sQ\x1b", "Qoo bar baz", 0},
    {"foo bar baz", "0SQ\x1b", "Q", 0},
    {"foo bar baz", "0x", "oo bar baz", 0},
    {"foo bar baz", "x", "foo bar ba", 9},
    {"foo bar baz", "X", "foo bar bz", 9},
    {"foo bar baz", "03x", " bar baz", 0},
    {"foo bar baz", "0rZ", "Zoo bar baz", 0},
    {"foo bar baz", "03~", "FOO bar baz", 3},
    {"foo bar baz", "0ywP", "foo foo bar baz", 3},
    {"foo bar baz", "0ywp", "ffoo oo bar baz", 4},
    {"foo bar baz", "0yyP", "foo bar bazfoo bar baz", 10},
    {"foo bar baz", "0wdwP", "foo bar baz", 7},
    {"foo bar", "0ywP.", "foofoo  foo bar", 6},
    {"foo bar baz", "0aQ\x1b", "fQoo bar baz", 1},
    {"foo bar baz", "IQ\x1b", "Qfoo bar baz", 0},
    {"foo bar baz", "0AQ\x1b", "foo bar bazQ", 11},
    {"foo bar baz", "03iab\x1b", "abfoo bar baz", 1},
    {"foo bar baz", "0dwu", "foo bar baz", 4},
    {"foo bar baz", "0d$u", "foo bar baz", 10},
    {"foo bar baz", "0iXY\x1bu", "foo bar baz", 0},
    {"foo bar baz", "0dw.", "baz", 0},
    {"foo bar baz", "0cwQ\x1bw.", "Q Q baz", 3},
    {"foo bar baz",
     "0iXY\x1b"
     "0.",
     "XYXYfoo bar baz", 1},
    {"foo bar baz", "0dw2.", "", 0},
};

TEST(ViKeys, EachRowShowsWhatReadlineShows) {
  for (WidthRule rule : Rules) {
    for (const Row& r : Rows) {
      Vi vi(rule);
      // Esc and a key after it, so the Esc is not left waiting for more.
      vi.feed(std::string(r.typed) + "\x1b" + r.keys);
      SCOPED_TRACE(std::string(r.typed) + " / " + r.keys);
      std::string shown = std::string("> ") + r.line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(vi.row(), shown);
      EXPECT_EQ(vi.col(), 2 + r.cursor);
      EXPECT_EQ(vi.text(), r.line);
    }
  }
}

TEST(ViKeys, AnInsertIsOneUndoStepAndTheReadStartsInOne) {
  Vi vi(WidthRule::Fixed);
  vi.feed(
      "one two\x1b"
      "0cwxyz\x1bu");
  EXPECT_EQ(vi.row(), "> one two");
  vi.feed("u");
  EXPECT_EQ(vi.row(), ">");
}

TEST(ViKeys, DotRepeatsTheInsertThatStartsTheRead) {
  Vi vi(WidthRule::Fixed);
  vi.feed("ab\x1b.");
  EXPECT_EQ(vi.row(), "> aabb");
  EXPECT_EQ(vi.col(), 2 + 2);
}

TEST(ViKeys, HistoryKeysPutTheCursorAtTheStart) {
  Vi vi(WidthRule::Fixed, {"echo alpha one", "grep beta two", "echo gamma three"});
  vi.feed("foo\x1bk");
  EXPECT_EQ(vi.row(), "> echo gamma three");
  EXPECT_EQ(vi.col(), 2);
  vi.feed("kj");
  EXPECT_EQ(vi.row(), "> echo gamma three");
  vi.feed("j");
  EXPECT_EQ(vi.row(), "> foo");
}

TEST(ViKeys, SearchTypesItsTextAfterTheMarkAndNRepeats) {
  Vi vi(WidthRule::Fixed, {"echo alpha one", "grep beta two", "echo alpha three"});
  vi.feed("x\x1b/");
  EXPECT_EQ(vi.row(), "> /");
  vi.feed("alp");
  EXPECT_EQ(vi.row(), "> /alp");
  vi.feed("\r");
  EXPECT_EQ(vi.row(), "> echo alpha three");
  EXPECT_EQ(vi.col(), 2);
  vi.feed("n");
  EXPECT_EQ(vi.row(), "> echo alpha one");
  vi.feed("N");
  EXPECT_EQ(vi.row(), "> echo alpha three");
  vi.feed("/zzz\r");  // nothing holds it: the bell, the line as it was
  EXPECT_EQ(vi.row(), "> echo alpha three");
  vi.feed("/q\x7f\x7f");  // Backspace over an empty text gives the line back
  EXPECT_EQ(vi.row(), "> echo alpha three");
  EXPECT_EQ(vi.text(), "echo alpha three");
}

TEST(ViKeys, TheModeMarkIsDrawnAgainAsTheModeChanges) {
  Vi vi(WidthRule::Fixed, {}, true);
  EXPECT_EQ(vi.row(), "(ins)>");
  vi.feed("ab\x1bh");
  EXPECT_EQ(vi.row(), "(cmd)> ab");
  EXPECT_EQ(vi.col(), 7);
  vi.feed("A");
  EXPECT_EQ(vi.row(), "(ins)> ab");
  EXPECT_EQ(vi.col(), 9);
  EXPECT_EQ(vi.text(), "ab");
}

TEST(ViKeys, AnAltKeyInInsertModeIsEscAndTheKey) {
  Vi vi(WidthRule::Fixed);
  vi.editor.Feed(
      "foo bar\x1b"
      "b");  // Alt+b as a terminal sends it
  vi.feed("");
  EXPECT_EQ(vi.col(), 2 + 4);
  KeyPress altX{'x', 'X', Modifiers::Alt};  // as a Windows console reports it
  vi.feed("A!");
  vi.editor.Feed(std::span<const KeyPress>(&altX, 1));
  EXPECT_EQ(vi.text(), "foo bar");
}

TEST(ViKeys, EmacsModeIsTheTablesAsTheyAre) {
  ScriptedEditor e;
  e.editor.SetEditingMode(EditingMode::Emacs);
  e.editor.StartLine("> ");
  std::optional<LineResult> r = e.editor.Feed("ab\x01x\r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "xab");
}

}  // namespace
}  // namespace tamro::test
