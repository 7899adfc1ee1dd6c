// A line read after a prompt; how a line ends (Enter, cancel, end of
// input); and the prompt and line drawn again in place.
#include <gtest/gtest.h>

#include "prompt.h"
#include "support.h"

namespace tamro::test {
namespace {

detail::Text chars(std::string_view s) { return detail::decodeUtf8(s); }

TEST(Prompt, IsWrittenAndFlushedBeforeTheFirstRead) {
  FakeSession s;
  s.batch(text("hi") + EnterKey);
  LineResult r = detail::readLine(s.editor, "> ");
  EXPECT_EQ(r.text, "hi");
  EXPECT_EQ(s.console.output, "> hi\n");
  ASSERT_GE(s.console.calls.size(), 2u);
  EXPECT_EQ(s.console.calls[0], "write > ");  // before the console is read
  EXPECT_TRUE(s.editor.lines.empty());        // the line, prompt and all, went with its read
}

TEST(Prompt, ItsWidthIsTheLinesAndAnEmptyOneKeepsIt) {
  LineSession line;
  line.line.prompt.width = 7;
  detail::startPrompt(line.line, "");
  EXPECT_EQ(line.line.prompt.width, 7);
  detail::startPrompt(line.line, "two\nlines " + W + ">");
  EXPECT_EQ(line.drawn(), "two\nlines " + W + ">");
  EXPECT_EQ(line.line.prompt.text, chars("lines " + W + ">"));
  EXPECT_EQ(line.line.prompt.width, 9);

  FakeSession s;
  setting(s.editor, &detail::Settings::printedPromptWidth, 7);  // as a caller says for a prompt it wrote itself
  s.batch({EnterKey});
  detail::readLine(s.editor, "> ");
  EXPECT_EQ(s.editor.settings.get().printedPromptWidth, 7);  // a read's own prompt does not change it
}

TEST(Prompt, AnEmptyOneWritesNothing) {
  FakeSession empty;  // no prompt: exactly the bytes of ReadLine()
  empty.batch(text("a") + EnterKey);
  EXPECT_EQ(detail::readLine(empty.editor, ""), (LineResult{"a", LineEnd::Entered}));
  EXPECT_EQ(empty.console.output, "a\n");
}

// How a line ends, with Ctrl+C and Ctrl+D bound to the functions made for them.
TEST(LineEnd, EnterCancelAndEndOfInput) {
  ScopedBinding<Char> cancel(KeyMap, 0x03, KeyFuncCancel);
  ScopedBinding<Char> eof(KeyMap, 0x04, KeyFuncEndOfInput);
  struct {
    const char* name;
    Keys keys;  // then input ends
    LineResult result;
    std::string drawn;
  } cases[] = {
      {"Enter", text("ab") + EnterKey, {"ab", LineEnd::Entered}, "ab\n"},
      {"Ctrl+C drops the line", text("ab") + LeftKey + CtrlC, {"", LineEnd::Cancelled}, "ab\b\n"},
      {"Ctrl+C on an empty line", {CtrlC}, {"", LineEnd::Cancelled}, "\n"},
      {"Ctrl+D on an empty line", {CtrlD}, {"", LineEnd::InputEnded}, "\n"},
      {"Ctrl+D deletes on a line with text",
       text("ab") + LeftKey + CtrlD + EnterKey,
       {"a", LineEnd::Entered},
       "ab\b \b\n"},
      {"Ctrl+D at the end of a line with text", text("ab") + CtrlD + EnterKey, {"ab", LineEnd::Entered}, "ab\n"},
      {"Ctrl+D once the line is emptied", text("a") + BackspaceKey + CtrlD, {"", LineEnd::InputEnded}, "a\b \b\n"},
      {"input ends on an empty line", {}, {"", LineEnd::InputEnded}, "\n"},
      {"input ends after text: a last line", text("ab"), {"ab", LineEnd::Entered}, "ab\n"},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.batch(c.keys);
    EXPECT_EQ(detail::readLine(s.editor, ""), c.result) << c.name;
    EXPECT_EQ(s.drawn(), c.drawn) << c.name;
  }
}

TEST(LineEnd, EndedInputStaysEndedAndReadLineKeepsItsContract) {
  ScopedBinding<Char> cancel(KeyMap, 0x03, KeyFuncCancel);
  FakeSession s;
  s.batch(text("one") + EnterKey);
  s.batch(text("two") + CtrlC);
  s.batch(text("three"));
  EXPECT_EQ(detail::readLine(s.editor), "one");
  EXPECT_EQ(detail::readLine(s.editor), "");  // cancelled: nothing of it comes back
  EXPECT_EQ(detail::readLine(s.editor, "> "), (LineResult{"three", LineEnd::Entered}));
  EXPECT_EQ(detail::readLine(s.editor, "> "), (LineResult{"", LineEnd::InputEnded}));
  EXPECT_EQ(detail::readLine(s.editor), "");
  EXPECT_EQ(s.drawn(), "one\ntwo\n> three\n> \n\n");
}

// ---- Drawing the prompt and line again ----

struct RedrawCase {
  const char* name;
  std::string prompt;
  Keys keys;
};

const RedrawCase redraws[] = {
    {"cursor inside a short line", "> ", text("hello world") + times(3, LeftKey)},
    {"empty line", "> ", {}},
    {"no prompt", "", text("abc") + LeftKey},
    {"wide characters and a wide prompt", W + ": ", text("a" + W + "b" + W2) + times(2, LeftKey)},
    {"scrolled view", "$ ", text(rep("0123456789", 10)) + times(5, LeftKey)},
    {"scrolled view at the left edge", "$ ", text(rep("0123456789", 10)) + HomeKey + EndKey + times(58, LeftKey)},
};

// A line as GetLine starts it, with the keys pressed and everything drawn fed to a screen.
struct PromptedLine : LineSession {
  FixedScreen screen;
  explicit PromptedLine(const RedrawCase& c) {
    detail::startPrompt(line, c.prompt);
    screen.feed(drawn());
    for (const KeyPress& k : c.keys) {
      press(k);
      screen.feed(drawn());
    }
  }
};

TEST(Redraw, ThePromptAndLineComeBackWithTheCursorWhereItWas) {
  for (const RedrawCase& c : redraws) {
    PromptedLine line(c);
    State before = line.state();
    std::string rowBefore = line.screen.row();
    long colBefore = line.screen.col;

    detail::redrawPromptAndLine(line.access());
    line.screen.feed(line.drawn());
    EXPECT_EQ(line.state(), before) << c.name;
    EXPECT_EQ(line.screen.row(), rowBefore) << c.name;
    EXPECT_EQ(line.screen.col, colBefore) << c.name;
    std::string shown = c.prompt + viewOf(line.b).text;
    EXPECT_EQ(line.screen.row(), shown.substr(0, shown.find_last_not_of(' ') + 1)) << c.name;
  }
}

TEST(Redraw, WipesWithSpacesAndDrawsAgainExactly) {
  PromptedLine line(redraws[0]);  // "> hello world", cursor before "rld"
  detail::redrawPromptAndLine(line.access());
  EXPECT_EQ(line.drawn(), bs(10) + sp(13) + bs(13) + "> hello world" + bs(3));

  // A longer text in the prompt's place wipes what the old one covered.
  detail::wipePromptAndLine(line.access());
  line.line.prompt.shown = chars("(search)'': ");
  detail::drawPromptAndLine(line.access());
  line.screen.feed(line.drawn());
  EXPECT_EQ(line.screen.row(), "(search)'': hello world");
  EXPECT_EQ(line.screen.col, 12 + 8);
  detail::wipePromptAndLine(line.access());
  line.line.prompt.shown.clear();
  detail::drawPromptAndLine(line.access());
  line.screen.feed(line.drawn());
  EXPECT_EQ(line.screen.row(), "hello world");
  EXPECT_EQ(line.screen.col, 8);
}

TEST(PrintAbove, WipesWritesAndDrawsThePromptAndLineAgain) {
  PromptedLine line(redraws[0]);  // "> hello world", cursor before "rld"
  line.reading(true);
  detail::printAbove(line.editor, "note\x07 two\nlines\n");
  EXPECT_EQ(line.drawn(), bs(10) + sp(13) + bs(13) + "note? two\nlines\n" + "> hello world" + bs(3));
  line.reading(false);  // no line being read: the text and a line feed
  detail::printAbove(line.editor, "plain");
  EXPECT_EQ(line.drawn(), "plain\n");
}

// Short drawing: a carriage return, the text over the row, spaces for what
// its first line leaves of the row, and the prompt and line under it as the
// default drawing has them; never more bytes than the default drawing.
TEST(PrintAbove, ShortDrawingWritesOverTheRowFromItsStart) {
  struct Case {
    const char* name;
    std::string printed;  // written by the program before a read with no prompt
    RedrawCase line;
    std::string text;
    std::string firstRow;  // the row the text's first line leaves
  };
  const std::string row30 = rep("abcdefghij", 3);
  const std::string text38 = rep("0123456789", 3) + "01234567";
  const Case cases[] = {
      {"a longer text covers the row", "", {"", "> ", text(row30)}, text38, text38},
      {"a shorter one is padded", "", redraws[0], "note", "note"},
      {"the first line of several", "", redraws[0], "ab\ncdefghijklmnopq", "ab"},
      {"wide characters", "", redraws[3], W + W, W + W},
      {"a scrolled view", "", redraws[4], "x", "x"},
      {"the program's own prompt", "tam> ", {"", "", text("abc")}, "xy", "xy"},
  };
  for (const Case& c : cases) {
    std::string bytes[2];
    for (bool on : {false, true}) {
      PromptedLine line(c.line);
      setting(line.editor, &detail::Settings::printedPromptWidth, static_cast<int>(c.printed.size()));
      line.line.settings.printedPromptWidth = static_cast<int>(c.printed.size());  // and the read started already
      line.line.settings.shortDrawing = on;
      line.reading(true);
      FixedScreen row;  // the row before: the program's prompt, then what the line drew
      row.feed(c.printed + line.screen.row());
      row.col = line.screen.col + static_cast<long>(c.printed.size());
      detail::printAbove(line.editor, c.text);
      bytes[on] = line.drawn();
      line.reading(false);
      std::string& out = bytes[on];
      if (!on) continue;
      ASSERT_EQ(out.substr(0, 1), "\r") << c.name;
      row.feed(out.substr(0, out.find('\n')));
      EXPECT_EQ(row.row(), c.firstRow) << c.name;
    }
    // Below the text, both drawings are the same; the short one is shorter.
    EXPECT_EQ(bytes[1].substr(bytes[1].rfind('\n')), bytes[0].substr(bytes[0].rfind('\n'))) << c.name;
    EXPECT_LT(bytes[1].size(), bytes[0].size()) << c.name;
  }
  // A 38-character line over a 30-character one: the row is not wiped first.
  PromptedLine line({"", "> ", text(row30)});
  line.line.settings.shortDrawing = true;
  line.reading(true);
  detail::printAbove(line.editor, text38);
  EXPECT_EQ(line.drawn(), "\r" + text38 + "\n> " + row30);
  line.reading(false);
}

// Under short drawing the blanks after PrintAbove's text cover the row as
// the read measures it: clusters by the width profile, in the prompt, the
// line and the text alike.
TEST(PrintAbove, ShortDrawingBlanksTheRowAsTheProfileMeasuresIt) {
  const std::string family =
      "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 2 columns in tmux, 6 a code point at a time
  const struct {
    const char* name;
    std::string prompt, typed, text;
    std::string expected;  // from the carriage return to the first line feed
  } cases[] = {
      {"a cluster-heavy prompt and line", family + family + "> ", family + "ab", "x", "\rx" + sp(9) + "\n"},
      {"a cluster-heavy text", "> ", "abcdef", family, "\r" + family + sp(6) + "\n"},
      {"a text as wide as the row", "> ", family, family + "xx", "\r" + family + "xx\n"},
  };
  for (const auto& c : cases) {
    ScriptedEditor e;
    e.editor.SetShortDrawing(true);
    e.editor.SetWidthRule(WidthRule::Terminal);
    e.editor.SetWidthProfile(TmuxProfile);
    ASSERT_TRUE(e.editor.StartLine(c.prompt)) << c.name;
    e.editor.Feed(c.typed);
    e.output.clear();
    e.editor.PrintAbove(c.text);
    EXPECT_EQ(e.output.substr(0, e.output.find('\n') + 1), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tamro::test
