// Bracketed paste: a paste the terminal marks is text for the line.
#include <gtest/gtest.h>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// Bracketed paste, which the program turns on: the paste is text for the
// line, never keys that end it or complete.
struct Pasting : ScriptedEditor {
  explicit Pasting(BracketedPaste paste) {
    editor.SetBracketedPaste(paste);
    BindAll(editor);
    editor.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"completed"}; });
    editor.StartLine("> ");
  }
};

const std::string ThreeLines = "\x1b[200~ls -l\r\necho\tx\nthird\x1b[201~";

TEST(BracketedPaste, ThreeLinesBecomeOneWithNothingRun) {
  Pasting p(BracketedPaste::LineEndsAsSpaces);
  EXPECT_EQ(p.output, "\x1b[?2004h> ");
  p.output.clear();
  EXPECT_EQ(p.editor.Feed(ThreeLines), std::nullopt);
  EXPECT_EQ(p.output, "ls -l echo?x third");
  std::optional<LineResult> r = p.editor.Feed("\r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "ls -l echo\tx third");
  EXPECT_TRUE(p.output.ends_with("\x1b[?2004l\n"));
}

TEST(BracketedPaste, LineEndsKeptWhenTheProgramSaysSo) {
  Pasting p(BracketedPaste::LineEndsKept);
  p.editor.Feed(ThreeLines);
  EXPECT_EQ(p.editor.Feed("\r")->text, "ls -l\necho\tx\nthird");
}

TEST(BracketedPaste, IsOneUndoStep) {
  Pasting p(BracketedPaste::LineEndsAsSpaces);
  p.editor.Feed("x" + ThreeLines + "\x1f");
  EXPECT_EQ(p.editor.Feed("\r")->text, "x");
}

TEST(BracketedPaste, OffThePasteIsKeysAsToday) {
  Pasting p(BracketedPaste::Off);
  EXPECT_EQ(p.output, "> ");
  std::optional<LineResult> r = p.editor.Feed(ThreeLines);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "ls -l");
  EXPECT_EQ(p.output.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace tamro::test
