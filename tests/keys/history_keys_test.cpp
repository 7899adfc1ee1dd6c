// The history keys and the reverse search on a line being edited: exact
// bytes, where they leave the line, and what a terminal shows.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "prompt.h"
#include "support.h"

namespace tamro::test {
namespace {

// The history keys bound as BindAll binds them, for one test.
struct HistoryBindings {
  ScopedBinding<KeyCode> up{ZeroMap, vk::Up, KeyFuncHistoryBack};
  ScopedBinding<KeyCode> down{ZeroMap, vk::Down, KeyFuncHistoryForward};
  ScopedBinding<Char> ctrlP{KeyMap, 0x10, KeyFuncHistoryBack};
  ScopedBinding<Char> ctrlN{KeyMap, 0x0E, KeyFuncHistoryForward};
  ScopedBinding<Char> ctrlR{KeyMap, 0x12, KeyFuncSearchBack};
};

// A line after `prompt` on a session with `entries` in its history; what
// it draws also goes to a screen.
struct HistoryLine : Line {
  Screen screen;
  HistoryLine(std::initializer_list<std::string_view> entries, std::string_view prompt = "") {
    for (std::string_view e : entries) editor.history.add(e);
    detail::startPrompt(line, prompt);
    screen.feed(drawn());
  }
  std::string step(const Keys& keys) {
    press(keys);
    std::string bytes = drawn();
    screen.feed(bytes);
    return bytes;
  }
};

TEST(HistoryKeys, UpAndDownReplaceTheLineWithTheCursorAtItsEnd) {
  HistoryBindings keys;
  const KeyCase cases[] = {
      {"Up shows the newest, scrolled as End", {}, {UpKey}, Long.substr(41), {100, 100, 41, 60}},
      {"Up again shows the one before", {UpKey}, {UpKey}, bs(59) + "two words" + sp(50) + bs(50), {9, 9, 0, 60}},
      {"Up at the oldest does nothing", times(3, UpKey), {UpKey}, "", {3, 3, 0, 60}},
      {"Down after the newest brings the typed line back",
       text("ab") + LeftKey + UpKey,
       {DownKey},
       bs(59) + "ab" + sp(57) + bs(57),
       {2, 2, 0, 60}},
      {"Down on the line being typed does nothing", text("ab"), {DownKey}, "", {2, 2, 0, 60}},
      {"Ctrl+P and Ctrl+N as Up and Down", {CtrlP, CtrlP}, {CtrlN}, bs(9) + Long.substr(41), {100, 100, 41, 60}},
  };
  for (const auto& c : cases) {
    HistoryLine line({"one", "two words", Long});
    line.step(c.before);
    EXPECT_EQ(line.step(c.key), c.drawn) << c.name;
    EXPECT_EQ(line.state(), c.after) << c.name;
    EXPECT_EQ(line.screen.row(), viewOf(line.b).text) << c.name;
    EXPECT_EQ(line.screen.col, line.access().widthBetween(line.state().viewstart, line.state().cursor)) << c.name;
  }
}

TEST(HistoryKeys, EditsToTheTypedLineSurviveBrowsing) {
  HistoryBindings keys;
  HistoryLine line({"one", "two"});
  line.step(text("draft") + UpKey + UpKey + text("!") + DownKey + DownKey);
  EXPECT_EQ(line.b.String(), "draft");
  line.step({UpKey});
  EXPECT_EQ(line.b.String(), "two");  // an edited entry is not kept
}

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
  Screen screen;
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

TEST(HistoryKeys, ControlCharactersInEntriesAndThePromptAreDrawnAsPlaceholders) {
  HistoryBindings keys;
  HistoryLine line({"\x1b[31mred\x07", "tab\there"}, "\x1b]0;x\x07> ");
  EXPECT_EQ(line.screen.row(), "?]0;x?>");
  std::string bytes;
  for (const Keys& k : {Keys{UpKey}, Keys{UpKey}, Keys{CtrlR}, text("red")}) bytes += line.step(k);
  EXPECT_EQ(bytes.find_first_of("\x1b\x09"), std::string::npos);
  EXPECT_EQ(line.screen.row(), "(search)'red': ?[31mred?");
  line.step({EscKey});
  EXPECT_EQ(line.screen.row(), "?]0;x?> ?[31mred?");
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
        Screen screen;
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

}  // namespace
}  // namespace tamro::test
