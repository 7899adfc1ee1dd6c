// The testing kit, used as a program's own tests would use it: only
// tamro/testing.h and the library, linked as a program links it.
#include "tamro/testing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tamro::Ctrl;
using tamro::LineEnd;
using tamro::LineResult;
using tamro::testing::Key;
using tamro::testing::Position;
using tamro::testing::Screen;
using tamro::testing::Terminal;
using Rows = std::vector<std::string>;

// A program's setup: its commands completed, the conventional keys bound
// and a history of its own.
void setUp(tamro::Editor& editor) {
  editor.SetCompletion([](std::string_view line, std::size_t cursor) {
    std::size_t start = line.substr(0, cursor).find_last_of(' ');
    std::string_view word = line.substr(start == std::string_view::npos ? 0 : start + 1, cursor);
    std::vector<std::string> found;
    for (std::string_view c : {"git", "gist", "grep", "make"}) {
      if (c.starts_with(word)) found.emplace_back(c);
    }
    return found;
  });
  tamro::BindAll(editor);
  for (const char* entry : {"make test", "git status", "make install"}) editor.AddHistory(entry);
}

TEST(TestingKit, CompleterListing) {
  Terminal term(40);
  setUp(term.editor());
  term.Start("> ");
  EXPECT_FALSE(term.Type("g", Key::Tab));
  EXPECT_EQ(term.Rows(), Rows{"> g"});
  EXPECT_EQ(term.Bells(), 1);  // three candidates with nothing more in common

  term.Type(Key::Tab);  // the second Tab lists them, and the line again below
  EXPECT_EQ(term.Rows(), (Rows{"> g", "gist  git   grep", "> g"}));
  EXPECT_EQ(term.Cursor(), (Position{2, 3}));

  term.Type("r", Key::Tab);  // one candidate left: it replaces the word
  EXPECT_EQ(term.Row(2), "> grep");
  EXPECT_EQ(term.Type(Key::Enter), (LineResult{"grep", LineEnd::Entered}));
  EXPECT_EQ(term.Cursor(), (Position{3, 0}));
}

TEST(TestingKit, HistorySearch) {
  Terminal term(40);
  setUp(term.editor());
  term.Start("$ ");
  term.Type(Ctrl('R'), "ma");  // the newest entry holding "ma", in the prompt's place
  EXPECT_EQ(term.Rows(), Rows{"(search)'ma': make install"});
  EXPECT_EQ(term.Cursor(), (Position{0, 14}));

  term.Type(Ctrl('R'));  // the one before it
  EXPECT_EQ(term.Rows(), Rows{"(search)'ma': make test"});

  term.Type("x");  // no entry holds "max": the bell, and the match stays
  EXPECT_EQ(term.Bells(), 1);
  EXPECT_EQ(term.Row(0), "(failed search)'max': make test");

  term.Type(Key::Backspace, Key::End);  // a key the search does not take ends it, and then acts
  EXPECT_EQ(term.Rows(), Rows{"$ make test"});
  EXPECT_EQ(term.Cursor(), (Position{0, 11}));
  EXPECT_EQ(term.Type(Key::Enter), (LineResult{"make test", LineEnd::Entered}));
}

// Keys by name, by character and as text reach the editor as a console
// gives them; the program's own binding runs with what it bound.
TEST(TestingKit, KeysAndBindings) {
  Terminal term;
  tamro::Editor& editor = term.editor();
  tamro::BindAll(editor);
  editor.GetKeyMap()[Ctrl('T')] = [](tamro::ReadLineBuffer& line) {
    line.GetEditor().PrintAbove("cursor at " + std::to_string(line.Cursor()));
    return tamro::Continue;
  };
  term.Start("> ");
  term.Type("ac", Key::Left, 'b', Key::End, "!", Ctrl('T'));
  EXPECT_EQ(term.Rows(), (Rows{"cursor at 4", "> abc!"}));
  term.Type(tamro::testing::Press(Key::Left, tamro::Modifiers::Ctrl), Ctrl('K'));  // a word back, then kill
  EXPECT_EQ(term.Row(1), ">");
  term.Type(Ctrl('Y'), "\x1b[D", "\x7f");  // yank; a terminal's Left and Backspace as bytes
  EXPECT_EQ(term.Row(1), "> ab!");
  EXPECT_EQ(term.Cursor(), (Position{1, 4}));
  EXPECT_EQ(term.Type(Ctrl('C')), (LineResult{"", LineEnd::Cancelled}));
}

// A paste is one batch and one write; typed, each key is written before the
// next comes. What is shown and the bytes are the same.
TEST(TestingKit, PasteIsOneWrite) {
  Terminal typed;
  Terminal pasted;
  for (Terminal* t : {&typed, &pasted}) {
    t->editor().SetWidthRule(tamro::WidthRule::Terminal);  // é as the screen draws it
    t->Start("> ");
  }
  std::size_t before = typed.Writes().size();
  ASSERT_EQ(before, pasted.Writes().size());
  typed.Type("h\xC3\xA9llo", Key::Home, "\xE4\xB8\x80");
  pasted.Paste("h\xC3\xA9llo", Key::Home, "\xE4\xB8\x80");
  EXPECT_EQ(typed.Writes().size(), before + 7);
  EXPECT_EQ(pasted.Writes().size(), before + 1);
  EXPECT_EQ(typed.Bytes(), pasted.Bytes());
  EXPECT_EQ(pasted.Rows(), Rows{"> \xE4\xB8\x80h\xC3\xA9llo"});
  EXPECT_EQ(pasted.Cursor(), (Position{0, 4}));
}

// Keys after the one that ends a line wait for the next; a read that would
// wait finds input ended instead of blocking, so a program's own loop of
// blocking reads runs to its end.
TEST(TestingKit, LinesAndTheEndOfInput) {
  Terminal term;
  term.Start("> ");
  EXPECT_EQ(term.Type("one", Key::Enter, "tw"), (LineResult{"one", LineEnd::Entered}));
  EXPECT_FALSE(term.editor().Reading());
  EXPECT_TRUE(term.Start("> "));
  EXPECT_FALSE(term.Start("> "));
  EXPECT_EQ(term.Rows(), (Rows{"> one", "> tw"}));
  EXPECT_EQ(term.EndInput(), (LineResult{"tw", LineEnd::Entered}));

  Terminal repl;
  repl.Type("1+1", Key::Enter, "2*3", Key::Enter);
  tamro::Editor& editor = repl.editor();
  for (LineResult r; (r = editor.GetLine("> ")).end == LineEnd::Entered;) editor.Print("= " + r.text + "\n");
  EXPECT_EQ(repl.Rows(), (Rows{"> 1+1", "= 1+1", "> 2*3", "= 2*3", ">", ""}));
  EXPECT_TRUE(editor.InputEnded());
  EXPECT_TRUE(repl.Start());  // and a line started after it ends at once
  EXPECT_FALSE(editor.Reading());
  EXPECT_EQ(repl.Result(), (LineResult{"", LineEnd::InputEnded}));
}

TEST(TestingKit, EmptyLineAtEndOfInputEndsIt) {
  Terminal term;
  term.Start("> ");
  EXPECT_EQ(term.EndInput(), (LineResult{"", LineEnd::InputEnded}));
}

// The editor knows the terminal's width: a view set to fit it leaves out
// the prompt and the last column, so the line never wraps.
TEST(TestingKit, ViewFitsTheTerminal) {
  Terminal term(20);
  ASSERT_TRUE(term.editor().SetViewWidth(tamro::FitTerminal));
  term.Start("> ");
  term.Type("abcdefghijklmnopqrstuvwxyz");
  Rows rows = term.Rows();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_LT(rows[0].size(), 20U);
  EXPECT_TRUE(rows[0].ends_with("xyz")) << rows[0];
  EXPECT_LT(term.Cursor().column, 19);
}

// What a person sees depends on how the terminal measures characters: the
// editor's fixed rule counts é as two columns, a current terminal draws it
// in one, so Backspace after it leaves the screen wrong until the program
// sets the terminal rule.
TEST(TestingKit, WidthRuleDecidesWhatIsSeen) {
  for (tamro::WidthRule rule : {tamro::WidthRule::Fixed, tamro::WidthRule::Terminal}) {
    Terminal term;
    term.editor().SetWidthRule(rule);
    term.Start("> ");
    term.Type("caf\xC3\xA9", Key::Backspace, "e");
    EXPECT_EQ(term.Row(0), rule == tamro::WidthRule::Terminal ? "> cafe" : "> cae");
  }
}

TEST(TestingKit, PrintAboveFromAnotherThread) {
  Terminal term;
  term.Start("> ");
  term.Type("ab");
  std::thread printer([&] { term.editor().PrintAbove("news"); });
  printer.join();
  EXPECT_EQ(term.Rows(), (Rows{"news", "> ab"}));
  EXPECT_EQ(term.Cursor(), (Position{1, 4}));
}

// ---- The screen model ----

struct ScreenCase {
  const char* name;
  int columns;
  std::vector<std::string> feeds;  // written one after the other
  Rows rows;
  Position cursor;
};

// A case prints as its name, in a failure's message.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenModel : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenModel, ShowsWhatATerminalShows) {
  const ScreenCase& c = GetParam();
  Screen screen(c.columns);
  for (const std::string& bytes : c.feeds) screen.Feed(bytes);
  EXPECT_EQ(screen.Rows(), c.rows);
  EXPECT_EQ(screen.Cursor(), c.cursor);
}

// 一 and 二 take two columns, é (U+0065 U+0301) one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModel,
    ::testing::Values(
        ScreenCase{"BackspaceOverwrites", 80, {"abc\b\bX"}, {"aXc"}, {0, 2}},
        ScreenCase{"BackspaceStopsAtTheFirstColumn", 80, {"a\b\b\bZ"}, {"Z"}, {0, 1}},
        ScreenCase{"CarriageReturn", 80, {"abc\rX"}, {"Xbc"}, {0, 1}},
        ScreenCase{"LineFeedStartsARow", 80, {"ab\ncd\n"}, {"ab", "cd", ""}, {2, 0}},
        ScreenCase{"BellIsNotShown", 80, {"a\a\ab"}, {"ab"}, {0, 2}},
        ScreenCase{"Tab", 80, {"a\tb"}, {"a       b"}, {0, 9}},
        ScreenCase{"WideTakesTwoCells", 80, {"\xE4\xB8\x80x"}, {"\xE4\xB8\x80x"}, {0, 3}},
        // Over the right half of 一: both of its cells go.
        ScreenCase{"HalfAWideIsBlanked", 80, {"\xE4\xB8\x80\xE4\xBA\x8C\b\b\bX"}, {" X\xE4\xBA\x8C"}, {0, 2}},
        ScreenCase{"MarkJoinsItsCharacter", 80, {"e\xCC\x81!"}, {"e\xCC\x81!"}, {0, 2}},
        ScreenCase{"SplitCharacter",
                   80,
                   {"a\xE4", "\xB8",
                    "\x80"
                    "b"},
                   {"a\xE4\xB8\x80"
                    "b"},
                   {0, 4}},
        ScreenCase{"Malformed",
                   80,
                   {"a\xFF"
                    "b"},
                   {"a\xEF\xBF\xBD"
                    "b"},
                   {0, 3}},
        ScreenCase{"WrapsPastTheLastColumn", 4, {"abcdef"}, {"abcd", "ef"}, {1, 2}},
        // The cursor stays in the last column until a character comes.
        ScreenCase{"LastColumnWaits", 4, {"abcd"}, {"abcd"}, {0, 3}},
        ScreenCase{"BackspaceInTheLastColumn", 4, {"abcd\bX"}, {"abXd"}, {0, 3}},
        ScreenCase{"WideDoesNotFitTheLastColumn", 4, {"abc\xE4\xB8\x80"}, {"abc", "\xE4\xB8\x80"}, {1, 2}}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) { return param.param.name; });

TEST(ScreenModel, RuleMeasuresAmbiguousCharacters) {
  Screen terminal(80, tamro::WidthRule::Terminal);
  Screen fixed(80, tamro::WidthRule::Fixed);
  terminal.Feed("\xC3\xA9!");  // é, U+00E9
  fixed.Feed("\xC3\xA9!");
  EXPECT_EQ(terminal.Cursor(), (Position{0, 2}));
  EXPECT_EQ(fixed.Cursor(), (Position{0, 3}));
  EXPECT_EQ(fixed.Row(0), "\xC3\xA9!");
  EXPECT_EQ(fixed.Bells(), 0);
}

}  // namespace
