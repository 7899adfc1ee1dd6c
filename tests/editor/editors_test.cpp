// Editors as objects: each with tables, history and settings of its own; a
// read that is fed its input instead of waiting for it; a line read inside
// a key function kept apart from the line it was read from; a line that
// starts with text in it; a read function that fails mid-line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support.h"

namespace tamro::test {
namespace {

TEST(Editors, EachHasTablesHistoryAndSettingsOfItsOwn) {
  ScriptedEditor a, b;
  BindHistoryKeys(a.editor);  // first: it binds Ctrl+O too
  a.editor.GetKeyMap()[Ctrl('O')] = [](ReadLineBuffer& line) -> KeyFuncResult {
    line.InsertString(line.Cursor(), "[a]");
    line.Repaint(line.Cursor(), 0);
    return Continue;
  };
  a.editor.AddHistory("only in a");
  b.editor.AddHistory("only in b");
  a.editor.SetViewWidth(10);
  a.input = {"\x1b[A", "\x0f", "\r"};  // Up, Ctrl+O, Enter
  b.input = {"\x1b[A", "\x0f", "x\r"};
  EXPECT_EQ(a.editor.GetLine(), (LineResult{"only in a[a]", LineEnd::Entered}));
  EXPECT_EQ(b.editor.GetLine(), (LineResult{"x", LineEnd::Entered}));  // Up and Ctrl+O unbound here
  EXPECT_EQ(b.output, "x\n");
  EXPECT_EQ(a.editor.GetHistorySize(), 1u);
  EXPECT_EQ(b.editor.GetHistoryEntry(0), "only in b");
  EXPECT_EQ(b.editor.GetViewWidth(), 60);
  // The default editor's tables are the process's, untouched by either.
  EXPECT_FALSE(KeyMap.contains(Ctrl('O')));
  EXPECT_FALSE(ZeroMap.contains(vk::Up));
}

// StartLine and Feed give the bytes and the result GetLine gives for the
// same keys, however the keys are cut into pieces.
TEST(Editors, AFedReadDrawsAndEndsAsAWaitingOne) {
  const std::string keys =
      "hello\x1b[D\x1b[DXY\x7f\x01>\r"
      "next\r";
  ScriptedEditor waiting;
  waiting.input = {keys};
  LineResult first = waiting.editor.GetLine("$ ");
  LineResult second = waiting.editor.GetLine("$ ");

  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, keys.size()}) {
    ScriptedEditor fed;
    std::vector<LineResult> results;
    ASSERT_TRUE(fed.editor.StartLine("$ "));
    EXPECT_FALSE(fed.editor.StartLine("$ "));  // one line at a time
    for (std::size_t at = 0; at < keys.size(); at += piece) {
      // Keys handed in after a line's end go to the next line.
      for (auto r = fed.editor.Feed(std::string_view(keys).substr(at, piece)); r; r = fed.editor.Feed("")) {
        results.push_back(*r);
        fed.editor.StartLine("$ ");
      }
    }
    EXPECT_EQ(results, (std::vector<LineResult>{first, second})) << piece;
    EXPECT_EQ(fed.output, waiting.output + "$ ") << piece;
  }
}

TEST(Editors, AFedLoneEscapeWaitsItsTimeAndKeysCanBeFedToo) {
  ScriptedEditor fed;
  fed.ends = false;
  fed.editor.GetKeyMap()[0x1B] = KeyFuncHead;
  fed.editor.StartLine();
  EXPECT_FALSE(fed.editor.Feed("ab\x1b"));
  std::optional<std::chrono::milliseconds> wait = fed.editor.WakeIn();
  ASSERT_TRUE(wait);
  EXPECT_LE(wait->count(), 50);
  std::this_thread::sleep_for(*wait + std::chrono::milliseconds(5));
  EXPECT_FALSE(fed.editor.Feed());  // the ESC became Escape: Home
  EXPECT_FALSE(fed.editor.WakeIn());
  const KeyPress keys[] = {{'c', 'C'}, EnterKey};
  EXPECT_EQ(fed.editor.Feed(keys), (LineResult{"cab", LineEnd::Entered}));
}

TEST(Editors, StopEndsAFedLineAtOnce) {
  ScriptedEditor fed;
  EXPECT_FALSE(fed.editor.Stop());  // no line being read
  fed.editor.StartLine("> ");
  fed.editor.Feed("abc");
  EXPECT_TRUE(fed.editor.Stop());
  EXPECT_FALSE(fed.editor.Reading());
  EXPECT_EQ(fed.output, "> abc\n");
  EXPECT_EQ(fed.editor.Feed(), (LineResult{"", LineEnd::Stopped}));
  EXPECT_FALSE(fed.editor.Feed());
}

TEST(Editors, AWaitingReadStoppedFromAnotherThreadReturnsAtOnce) {
  std::atomic<bool> done{false};
  Editor e(
      [&done](std::span<char>, std::chrono::milliseconds timeout) -> std::ptrdiff_t {
        std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(20)));
        return done ? -1 : 0;  // nothing typed
      },
      [](std::string_view) {});
  LineResult r{"unset", LineEnd::Entered};
  std::thread reader([&] { r = e.GetLine("> "); });
  while (!e.Reading()) std::this_thread::yield();
  EXPECT_TRUE(e.Stop());
  reader.join();
  done = true;
  EXPECT_EQ(r, (LineResult{"", LineEnd::Stopped}));
}

// The program's read function fails in the middle of a line (its
// connection dropped): the half line ends as InputEnded with its text,
// never entered, and every read after it ends at once the same way.
TEST(Editors, AReadFunctionThatFailsMidLineEndsItNeverEntered) {
  std::string input = "ls -l";
  Editor e(
      [&input](std::span<char> bytes, std::chrono::milliseconds) -> std::ptrdiff_t {
        if (input.empty()) return -1;
        std::size_t n = std::min(bytes.size(), input.size());
        input.copy(bytes.data(), n);
        input.erase(0, n);
        return static_cast<std::ptrdiff_t>(n);
      },
      [](std::string_view) {});
  EXPECT_EQ(e.GetLine("> "), (LineResult{"ls -l", LineEnd::InputEnded}));
  EXPECT_TRUE(e.InputEnded());
  EXPECT_EQ(e.GetLine("> "), (LineResult{"", LineEnd::InputEnded}));
}

TEST(Editors, ALineStartsWithTheCallersTextAndCursor) {
  FakeSession s;
  s.batch(text("X") + EnterKey);
  EXPECT_EQ(detail::readLine(s.editor, "> ", {"h\u00E9llo", 3}), (LineResult{"h\u00E9Xllo", LineEnd::Entered}));
  EXPECT_EQ(s.console.output, "> h\u00E9llo" + bs(3) + "X" + "llo" + bs(3) + "\n");
}

// ---- A line read inside a key function ----

// Ctrl+O reads a line of its own, and says what it got above the outer one.
struct Nested : FakeSession {
  LineResult inner{"", LineEnd::Entered};
  ScopedBinding<Char> ctrlO{KeyMap, 0x0F, [this](ReadLineBuffer&) -> KeyFuncResult {
                              inner = detail::readLine(editor, "inner> ");
                              detail::printAbove(editor, "got " + inner.text);
                              return Continue;
                            }};
};

TEST(NestedRead, PrintAboveDrawsTheOuterLineOnceTheInnerEnds) {
  Nested s;
  s.batch(text("ab") + CtrlO + text("xy") + EnterKey + text("c") + EnterKey);
  EXPECT_EQ(detail::readLine(s.editor, "outer> "), (LineResult{"abc", LineEnd::Entered}));
  EXPECT_EQ(s.inner, (LineResult{"xy", LineEnd::Entered}));
  // The inner prompt and line, the outer ones again under them, then the
  // message in their place and the outer prompt and line under it.
  EXPECT_EQ(s.console.output, "outer> abinner> xy\nouter> ab" + bs(9) + sp(9) + bs(9) + "got xy\nouter> abc\n");
}

TEST(NestedRead, AnInnerCancelOrEndDoesNotEndTheOuterLine) {
  ScopedBinding<Char> cancel(KeyMap, 0x03, KeyFuncCancel);
  ScopedBinding<Char> eof(KeyMap, 0x04, KeyFuncEndOfInput);
  for (KeyPress end : {CtrlC, KeyPress{0x04, 'D'}}) {
    Nested s;
    s.batch(Keys{CtrlO, end} + text("abc") + EnterKey);
    EXPECT_EQ(detail::readLine(s.editor, "> "), (LineResult{"abc", LineEnd::Entered}));
    EXPECT_NE(s.inner.end, LineEnd::Entered);
  }
}

TEST(NestedRead, ASearchAfterItRedrawsTheOuterPrompt) {
  ScopedBinding<Char> search(KeyMap, 0x12, KeyFuncSearchBack);
  Nested s;
  s.editor.history.add("ab");
  s.batch(text("ab") + CtrlO + EnterKey + CtrlR + EscKey + EnterKey);
  EXPECT_EQ(detail::readLine(s.editor, "outer> "), (LineResult{"ab", LineEnd::Entered}));
  FixedScreen screen;
  std::string out = s.console.output;
  screen.feed(out.substr(out.rfind("got \n") + 5, out.size() - out.rfind("got \n") - 6));
  EXPECT_EQ(screen.row(), "outer> ab");  // never "inner> ab"
}

}  // namespace
}  // namespace tamro::test
