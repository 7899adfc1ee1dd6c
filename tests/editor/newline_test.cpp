// The newline setting: every line feed the editor draws is written as the
// editor's newline, and nothing else it writes changes; Print's text is
// written as it stands; each kind of editor starts with its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support.h"

namespace tamro::test {
namespace {

std::string crlfOf(std::string_view lf) {
  std::string s;
  for (char c : lf) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

// What one of the editor's line-end sites writes, run on a fresh editor
// whose newline is the one given.
struct NewlineCase {
  const char* name;
  int lineFeeds;  // written with LF: the site did draw its line ends
  std::function<std::string(Newline)> run;
};

// Keys fed to an editor over functions, read with `prompt`; `setup` binds
// what the keys need.
std::function<std::string(Newline)> scripted(const std::string& keys, const std::string& prompt = "> ",
                                             const std::function<void(Editor&)>& setup = nullptr) {
  return [=](Newline newline) {
    ScriptedEditor s;
    s.editor.SetNewline(newline);
    if (setup) setup(s.editor);
    s.input = {keys};
    s.editor.GetLine(prompt);
    return s.output;
  };
}

// The line drawn again on a row of its own after the terminal was resized.
std::string afterResize(Newline newline) {
  FakeSession s;
  s.console.width = 40;
  setting(s.editor, &detail::Settings::viewColumns, FitTerminal);
  setting(s.editor, &detail::Settings::redrawOnResize, true);
  setting(s.editor, &detail::Settings::newline, newline);
  s.batch(text("ab"));
  s.console.batches.push_back({resizedTo(30)});
  s.batch({EnterKey});
  s.getLine("> ");
  return s.drawn();
}

TEST(Newline, EveryLineFeedTheEditorDrawsIsTheNewlineAndNothingElseChanges) {
  auto ctrlP = [](Editor& e) {
    e.GetKeyMap()[Ctrl('P')] = [&e](ReadLineBuffer&) -> KeyFuncResult {
      e.PrintAbove("one\ntwo");
      return Continue;
    };
  };
  auto completions = [](Editor& e) {
    e.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"gist", "git"}; });
  };
  const NewlineCase cases[] = {
      {"Enter", 1, scripted("ab\r")},
      {"a completion list", 3, scripted("gi\t\t\r", "> ", completions)},
      {"PrintAbove of two lines while a line is read", 3, scripted("ab\x10\r", "> ", ctrlP)},
      {"PrintAbove with no line read", 2,
       [](Newline newline) {
         ScriptedEditor s;
         s.editor.SetNewline(newline);
         s.editor.PrintAbove("one\ntwo\n");
         return s.output;
       }},
      {"KeyFuncRedraw", 2, scripted("ab\x0c\r", "> ", [](Editor& e) { e.GetKeyMap()[Ctrl('L')] = KeyFuncRedraw; })},
      {"a prompt with line feeds", 3, scripted("ab\r", "one\ntwo\n> ")},
      {"the redraw after a resize", 2, afterResize},
  };
  for (const NewlineCase& c : cases) {
    std::string lf = c.run(Newline::LF);
    EXPECT_EQ(std::count(lf.begin(), lf.end(), '\n'), c.lineFeeds) << c.name << ": " << lf;
    EXPECT_EQ(lf.find("\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(c.run(Newline::CRLF), crlfOf(lf)) << c.name;
  }
}

// Print writes the program's text as it stands, whatever the newline; a
// raw peer's screen, which keeps a line feed's column, shows the editor's
// CR LF lines each from the first column.
TEST(Newline, PrintIsWrittenAsItStandsAndCrLfLinesStartAtTheFirstColumn) {
  ScriptedEditor s;
  s.editor.SetNewline(Newline::CRLF);
  s.editor.Print("raw\n");
  EXPECT_EQ(s.output, "raw\n");
  s.output.clear();
  s.editor.PrintAbove("first line\nsecond");
  s.input = {"typed\r"};
  s.editor.GetLine("> ");
  testing::Screen screen(40);
  screen.Feed(s.output);
  EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"first line", "second", "> typed", ""}));
  // The same bytes where a line feed only goes down a row: no staircase.
  int column = 0;
  std::vector<std::string> rows(1);
  for (char c : s.output) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back(static_cast<std::size_t>(column), ' ');
    } else {
      rows.back().resize(static_cast<std::size_t>(column));
      rows.back() += c;
      ++column;
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"first line", "second", "> typed", ""}));
}

// A read inside a key function may take another newline; the line it was
// read from goes on with the one it started with.
TEST(Newline, AnInnerReadsNewlineEndsWithIt) {
  ScriptedEditor s;
  s.editor.SetNewline(Newline::CRLF);
  s.editor.GetKeyMap()[Ctrl('O')] = [&s](ReadLineBuffer&) -> KeyFuncResult {
    s.editor.SetNewline(Newline::LF);
    s.editor.GetLine("? ");
    return Continue;
  };
  s.input = {"a\x0f", "in\r", "\r"};
  EXPECT_EQ(s.editor.GetLine("> ").text, "a");
  EXPECT_EQ(s.output, "> a? in\n> a\r\n");
}

TEST(Newline, EachKindOfEditorStartsWithItsOwn) {
  EXPECT_EQ(DefaultEditor().GetNewline(), Newline::LF);
  EXPECT_EQ(GetNewline(), Newline::LF);
  EXPECT_EQ(Editor().GetNewline(), Newline::LF);
  EXPECT_EQ(ScriptedEditor().editor.GetNewline(), Newline::LF);
  EXPECT_EQ(testing::Terminal().editor().GetNewline(), Newline::LF);
#ifndef _WIN32
  EXPECT_EQ(Editor(0, 1).GetNewline(), Newline::Automatic);
#endif
}

}  // namespace
}  // namespace tamro::test
