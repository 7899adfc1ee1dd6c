// The reverse search on a line being edited: exact bytes, where it leaves
// the line, what a terminal shows, and the search's own keys.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "history_line.h"
#include "support.h"

namespace tamro::test {
namespace {

void runSteps(HistoryLine& line, std::initializer_list<SearchStep> steps) {
  int n = 0;
  for (const SearchStep& s : steps) {
    std::string bytes = line.step(s.keys);
    EXPECT_EQ(line.screen.row(), s.row) << "step " << n;
    EXPECT_EQ(line.screen.col, s.col) << "step " << n;
    EXPECT_EQ(bytes.find('\a') != std::string::npos, s.bell) << "step " << n;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "step " << n;
    ++n;
  }
}

TEST(HistorySearch, NarrowsSearchesAgainWidensAndRestores) {
  HistoryBindings keys;
  HistoryLine line({"hello world", "ls", "make all", "hello there"}, "> ");
  line.step(text("he"));
  EXPECT_EQ(line.step({CtrlR}), bs(4) + sp(4) + bs(4) + "(search)'': he");
  runSteps(line, {
                     {text("l"), "(search)'l': hello there", 13 + 3, false},  // the last l of the newest
                     {text("l"), "(search)'ll': hello there", 14 + 2, false},
                     {{CtrlR}, "(search)'ll': make all", 14 + 6, false},
                     {{CtrlR}, "(search)'ll': hello world", 14 + 2, false},
                     {{CtrlR}, "(search)'ll': hello world", 14 + 2, true},  // nothing older
                     {text("x"), "(failed search)'llx': hello world", 22 + 2, true},
                     {{BackspaceKey}, "(search)'ll': hello world", 14 + 2, false},
                     {{BackspaceKey}, "(search)'ll': make all", 14 + 6, false},
                     {{EscKey}, "> he", 4, false},
                 });
  EXPECT_EQ(line.b.String(), "he");
  EXPECT_EQ(line.line.search, nullptr);

  runSteps(line, {
                     {{CtrlR}, "(search)'': he", 14, false},
                     {text("ma"), "(search)'ma': make all", 14, false},
                     {{CtrlG}, "> he", 4, false},
                 });
}

TEST(HistorySearch, AMovementKeyTakesTheMatchIntoTheEditor) {
  HistoryBindings keys;
  HistoryLine line({"hello world", "ls", "make all", "hello there"}, "> ");
  line.step(text("typed"));
  runSteps(line, {
                     {{CtrlR}, "(search)'': typed", 17, false},
                     {text("all"), "(search)'all': make all", 15 + 5, false},
                     {{RightKey}, "> make all", 2 + 6, false},  // accepted at the match, then moved
                     {{DownKey}, "> hello there", 13, false},   // browsing goes on from the entry found
                     {{DownKey}, "> typed", 7, false},
                 });
  EXPECT_EQ(line.state(), (State{5, 5, 0, 60}));
}

TEST(HistorySearch, EnterAcceptsAndEndsTheLine) {
  HistoryBindings keys;
  FakeSession s;
  s.editor.history.add("ls -l");
  s.editor.history.add("make");
  s.batch(Keys{CtrlR} + text("l") + EnterKey);
  s.batch(Keys{CtrlR} + text("zz"));  // input ends during a search: the match (none) stays
  EXPECT_EQ(detail::readLine(s.editor, "$ "), (LineResult{"ls -l", LineEnd::Entered}));
  FixedScreen screen;
  std::string bytes = s.drawn();
  screen.feed(bytes.substr(0, bytes.size() - 1));
  EXPECT_EQ(screen.row(), "$ ls -l");  // the prompt is back before the line ends
  EXPECT_EQ(detail::readLine(s.editor, "$ "), (LineResult{"", LineEnd::InputEnded}));
  EXPECT_TRUE(s.editor.lines.empty());
}

TEST(HistorySearch, AScrolledMatchIsShownInTheView) {
  HistoryBindings keys;
  HistoryLine line({Long + "needle"});
  runSteps(line, {
                     {{CtrlR}, "(search)'':", 12, false},
                     {text("needle"), "(search)'needle': " + Long.substr(41), 18 + 59, false},
                     {{EscKey}, "", 0, false},
                 });
}

// Search text longer than every entry cannot match: it grows no further,
// and such a key sounds the bell and draws nothing else.
TEST(HistorySearch, TextLongerThanEveryEntryGoesNoFurther) {
  HistoryBindings keys;
  HistoryLine line({"ab", "abc"}, "> ");
  line.step({CtrlR});
  line.step(text("abcd"));  // one past the longest entry: shown failing
  EXPECT_EQ(line.screen.row(), "(failed search)'abcd': abc");
  for (int i = 0; i < 300; ++i) EXPECT_EQ(line.step(text("x")), BEL);
  EXPECT_EQ(line.screen.row(), "(failed search)'abcd': abc");
  line.step({BackspaceKey});  // the last character that counted goes
  EXPECT_EQ(line.screen.row(), "(search)'abc': abc");
}

// A search another thread ends (by changing the history) is drawn at once,
// not at the next key.
TEST(HistorySearch, ASearchEndedFromAnotherThreadIsDrawnAtOnce) {
  std::mutex m;
  std::string output;
  std::atomic<bool> typed{false};
  Editor e(
      [&typed](std::span<char> into, std::chrono::milliseconds timeout) -> std::ptrdiff_t {
        if (!typed.exchange(true)) {
          const std::string keys =
              "ab\x12"
              "b";  // "ab", Ctrl+R, b
          std::copy(keys.begin(), keys.end(), into.begin());
          return static_cast<std::ptrdiff_t>(keys.size());
        }
        std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(5)));
        return 0;
      },
      [&](std::string_view bytes) {
        std::lock_guard hold(m);
        output += bytes;
      });
  BindSearchKeys(e);
  e.AddHistory("abc");
  std::thread reader([&e] { e.GetLine("> "); });
  auto shows = [&](std::string_view what) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard hold(m);
        FixedScreen screen;
        screen.feed(output);
        if (screen.row() == what) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  EXPECT_TRUE(shows("(search)'b': abc"));
  e.AddHistory("another");  // puts the line back as it was before the search
  EXPECT_TRUE(shows("> ab"));
  e.Stop();
  reader.join();
}

// ---- The search's own keys ----

TEST(SearchKeys, ABackspaceOfTheCallersOwnStillWidensTheSearch) {
  ScopedBinding<Char> search(KeyMap, 0x12, KeyFuncSearchBack);
  int backspaces = 0;
  ScopedBinding<Char> wrapped(KeyMap, 0x08, [&backspaces](ReadLineBuffer& b) {
    ++backspaces;
    return KeyFuncBackSpace(b);
  });
  FakeSession s;
  s.editor.history.add("hello world");
  s.batch(Keys{CtrlR} + text("o w") + BackspaceKey + EnterKey);
  EXPECT_EQ(detail::readLine(s.editor, ""), (LineResult{"hello world", LineEnd::Entered}));
  EXPECT_EQ(backspaces, 0);  // the search's Backspace, not the binding
}

TEST(SearchKeys, TheSearchMapSaysWhatEachKeyDoes) {
  ScopedBinding<Char> search(KeyMap, 0x12, KeyFuncSearchBack);
  using MK = ModifiedKey;
  ScopedBinding<MK, SearchAction, SearchAction> tabRestores(SearchMap, MK::Character(Modifiers::None, 0x09),
                                                            SearchAction::Restore);
  ScopedBinding<MK, SearchAction, SearchAction> escAccepts(SearchMap, MK::Character(Modifiers::None, 0x1B),
                                                           SearchAction::Accept);
  FakeSession s;
  s.editor.history.add("make all");
  s.batch(text("typed") + CtrlR);  // a batch holds ten keys at most
  s.batch(text("all") + KeyPress{0x09, vk::Tab} + EnterKey);
  s.batch(Keys{CtrlR} + text("all") + EscKey + EnterKey);
  EXPECT_EQ(detail::readLine(s.editor).size(), 5u);   // "typed": Tab put it back
  EXPECT_EQ(detail::readLine(s.editor), "make all");  // Esc kept the match
}

}  // namespace
}  // namespace tamro::test
