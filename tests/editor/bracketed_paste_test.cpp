// Bracketed paste: a paste the terminal marks is text for the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "editor_settings.h"
#include "key_decoder.h"
#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// Bracketed paste, which the program turns on: the paste is text for the
// line, never keys that end it or complete.
struct Pasting : ScriptedEditor {
  explicit Pasting(BracketedPaste paste, bool shortDrawing = false) {
    editor.SetBracketedPaste(paste);
    editor.SetShortDrawing(shortDrawing);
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

// With short drawing a paste is drawn once, from the row before it to the
// row after it, its marks, line ends and tabs too: the same row as key by
// key in at most twice the view's width, a pasted ESC dropped, and still
// one undo step.
TEST(BracketedPaste, WithShortDrawingIsDrawnOnceAndIsOneUndoStep) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "ls\t-l\r\n";
  const std::string pasted = "x\x1b[200~" + lines + std::string(100, 'p') + "\r\nq\x1bz" + ThreeLines.substr(6);
  std::string drawn[2];
  testing::Screen screens[2]{testing::Screen(200, WidthRule::Fixed), testing::Screen(200, WidthRule::Fixed)};
  for (bool on : {false, true}) {
    Pasting p(BracketedPaste::LineEndsAsSpaces, on);
    p.output.clear();
    EXPECT_EQ(p.editor.Feed(pasted), std::nullopt);
    drawn[on] = p.output;
    screens[on].Feed("> " + drawn[on]);
    EXPECT_EQ(p.editor.Feed("\x1f\r")->text, "x");
  }
  EXPECT_EQ(screens[1].Row(0), screens[0].Row(0));
  EXPECT_EQ(screens[1].Cursor().column, screens[0].Cursor().column);
  EXPECT_LE(drawn[1].size(), 2 * static_cast<std::size_t>(detail::DefaultViewWidth));
}

// A slow link splits the end marker with a pause longer than a lone ESC
// waits: the marker still ends the paste, so Enter ends the line.
TEST(BracketedPaste, AnEndMarkerSplitByAPauseStillEndsThePaste) {
  const std::string marker = "\x1b[201~";
  for (std::size_t at = 1; at < marker.size(); ++at) {
    SCOPED_TRACE(::testing::Message() << "split at " << at);
    Pasting p(BracketedPaste::LineEndsAsSpaces);
    p.ends = false;  // the program's input has nothing more, but goes on
    EXPECT_EQ(p.editor.Feed("\x1b[200~ab" + marker.substr(0, at)), std::nullopt);
    EXPECT_EQ(p.editor.WakeIn(), std::nullopt);  // nothing to wait out
    std::this_thread::sleep_for(detail::KeyDecoder::EscapeTimeout + std::chrono::milliseconds(5));
    EXPECT_EQ(p.editor.Feed(), std::nullopt);
    EXPECT_EQ(p.editor.Feed(marker.substr(at)), std::nullopt);
    EXPECT_EQ(p.editor.Feed("\r"), (LineResult{"ab", LineEnd::Entered}));
  }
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
