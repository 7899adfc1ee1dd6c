// Tab completion in the editor: what Tab writes with none, one or several
// candidates, the list a second Tab shows, and what the completer is given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// It carries a character, so it is looked up in KeyMap under 0x09, where these tests bind it, and
// not in ZeroMap by its key code.
const KeyPress Tab{0x09, vk::Tab};

// The words of the word before the cursor's beginning, as a program's
// completer would find them.
std::vector<std::string> words(std::string_view line, std::size_t cursor) {
  // Text after the cursor plays no part: in "say qu now" with the cursor after "qu", the word is
  // "qu".
  std::string_view before = line.substr(0, cursor);
  std::size_t space = before.find_last_of(' ');
  // Without a space the word starts the line. Right after a space, or on an empty line, the word
  // is empty and every entry matches it.
  std::string_view word = space == std::string_view::npos ? before : before.substr(space + 1);
  std::vector<std::string> out;
  // Unsorted, and with "help" twice, on purpose: the lists expected below are sorted and name it
  // once, so the editor has to do both.
  for (const char* w : {"quit", "help", "history", "hello", "help"}) {
    if (std::string_view(w).starts_with(word)) out.emplace_back(w);
  }
  return out;
}

struct Completing : Line {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  explicit Completing(const Keys& keys) {
    complete(words);
    press(keys);
  }
};

// `before` may end in a Tab, which makes the tested one the second in a row. "he" matches "hello"
// and "help", so the first Tab writes "hel"; the next has nothing to add and lists. List columns
// are as wide as the longest word plus two: 9 with "history", 7 with "hello". The candidate that
// does not fit would make 254 - 2 + 4 = 256 characters, one over the limit of 255, so the line
// stays as it was. On the scrolled line the 74 characters show from index 15, which leaves 59
// columns of text.
const KeyCase tabCases[] = {
    {"one candidate replaces the word", text("qu"), {Tab}, bs(2) + "quit", {4, 4, 0, 60}},
    {"several put their common prefix in", text("he"), {Tab}, bs(2) + "hel", {3, 3, 0, 60}},
    {"a common prefix that adds nothing rings", text("hel"), {Tab}, BEL, {3, 3, 0, 60}},
    {"no candidate rings", text("x"), {Tab}, BEL, {1, 1, 0, 60}},
    {"the one candidate is the word already", text("quit"), {Tab}, "", {4, 4, 0, 60}},
    {"the word before the cursor, mid-line",
     text("say qu now") + times(4, LeftKey),
     {Tab},
     bs(2) + "quit now" + bs(4),
     {12, 8, 0, 60}},
    {"a candidate that does not fit rings", text(rep("x", 251) + " qu"), {Tab}, BEL, {254, 254, 195, 60}},
    {"past the view's edge the view scrolls",
     text(rep("x", 56) + " qu"),
     {Tab},
     bs(59) + rep("x", 54) + " quit \b",
     {61, 61, 2, 60}},

    // A second Tab lists the candidates below the line and draws it again.
    {"Tab again lists", text("hel") + Tab, {Tab}, "\nhello  help\nhel", {3, 3, 0, 60}},
    {"and again", text("hel") + Tab + Tab, {Tab}, "\nhello  help\nhel", {3, 3, 0, 60}},
    {"Tab after a common prefix lists", text("he") + Tab, {Tab}, "\nhello  help\nhel", {3, 3, 0, 60}},
    {"another key between rings again", text("hel") + Tab + LeftKey + RightKey, {Tab}, BEL, {3, 3, 0, 60}},
    {"on an empty line, every word", Keys{Tab}, {Tab}, "\nhello    help     history  quit\n", {0, 0, 0, 60}},
    {"on a scrolled line, the view again",
     text(rep("x", 70) + " hel") + Tab,
     {Tab},
     "\nhello  help\n" + rep("x", 55) + " hel",
     {74, 74, 15, 60}},
    {"with the cursor mid-line, back to it",
     text("hel x") + LeftKey + LeftKey + Tab,
     {Tab},
     "\nhello  help\nhel x" + bs(2),
     {5, 3, 0, 60}},
};

TEST(TabCompletion, EachTabWritesExactlyItsBytes) {
  for (const KeyCase& c : tabCases) {
    Completing line(c.before);
    line.drawn();
    line.press(c.key);
    EXPECT_EQ(line.drawn(), c.drawn) << c.name;
    EXPECT_EQ(line.state(), c.after) << c.name;
  }
}

// Without a list, a terminal shows the view with the cursor at its column.
TEST(TabCompletion, TheScreenShowsTheView) {
  for (const KeyCase& c : tabCases) {
    if (c.drawn.find('\n') != std::string::npos) continue;
    // Starts empty, so that all keys go through pressOnScreen. Keys given to the constructor would
    // be drawn without the screen being fed.
    Completing line({});
    Screen screen;
    pressOnScreen(line, screen, c.before + c.key);
    expectScreenShowsView(line, screen, c.name);
  }
}

// After the list the prompt comes again, and the list may be as wide as
// the prompt and the view together.
TEST(TabCompletion, TheListAndThePrompt) {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  auto seven = [](std::string_view, std::size_t) {
    return std::vector<std::string>{"cand000a", "cand000b", "cand000c", "cand000d", "cand000e", "cand000f", "cand000g"};
  };
  const std::string oneRow = "cand000a  cand000b  cand000c  cand000d  cand000e  cand000f  cand000g";
  struct {
    std::string prompt;
    Completer complete;
    const char* typed;
    std::string drawn;
  } cases[] = {
      {"> ", words, "hel", "> hel" + BEL + "\nhello  help\n> hel\n"},
      {"first line\n> ", words, "hel",
       "first line\n> hel" + BEL + "\nhello  help\n> hel\n"},  // only the last line again
      {"", seven, "cand000",
       "cand000" + BEL + "\ncand000a  cand000c  cand000e  cand000g\ncand000b  cand000d  cand000f\ncand000\n"},
      {rep("p", 20), seven, "cand000",
       rep("p", 20) + "cand000" + BEL + "\n" + oneRow + "\n" + rep("p", 20) + "cand000\n"},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.complete(c.complete);
    s.batch(text(c.typed) + Tab + Tab + EnterKey);
    detail::readLine(s.editor, c.prompt);
    EXPECT_EQ(s.drawn(), c.drawn) << c.prompt;
  }
}

TEST(TabCompletion, TheCompleterGetsTheLineAndTheCursorsByteOffset) {
  std::string seenLine;
  std::size_t seenCursor = 0;
  Completing line(text("\u00E9 hello") + LeftKey + LeftKey);
  line.complete([&](std::string_view l, std::size_t cursor) {
    seenLine = l;
    seenCursor = cursor;
    return std::vector<std::string>{"", "help", "help"};  // empty and repeated ones do not count
  });
  line.press(Tab);
  EXPECT_EQ(seenLine, "\u00E9 hello");
  EXPECT_EQ(seenCursor, 6u);
  EXPECT_EQ(line.b.String(), "\u00E9 helplo");
}

TEST(TabCompletion, AnExceptionFromTheCompleterLeavesTheReadAndTheConsoleAsItWas) {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  FakeSession s;
  s.complete([](std::string_view, std::size_t) -> std::vector<std::string> { throw std::runtime_error("no words"); });
  s.batch(text("ab") + Tab + EnterKey);
  EXPECT_THROW(s.readLine(), std::runtime_error);
  EXPECT_EQ(s.console.lines, 0);
  EXPECT_TRUE(s.editor.lines.empty());
  bool free = false;  // another thread can take the console
  std::thread([&] {
    s.editor.lock.lock();
    free = true;
    s.editor.lock.unlock();
  }).join();
  EXPECT_TRUE(free);
}

// The completer may replace itself while it runs (the sanitizer build
// catches a completer freed under it).
TEST(TabCompletion, ACompleterThatReplacesItselfRunsToItsEnd) {
  ScriptedEditor s;
  s.editor.SetCompletion([&s, words = std::vector<std::string>{"quit"}](std::string_view, std::size_t) {
    s.editor.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"help"}; });
    return words;  // a capture of the completer being replaced
  });
  s.input = {"q\t \t\r"};
  EXPECT_EQ(s.editor.GetLine(), (LineResult{"quit help", LineEnd::Entered}));
}

TEST(TabCompletion, WithoutACompleterTabDoesNothing) {
  Completing line(text("he"));
  line.complete(nullptr);
  line.drawn();
  line.press(Tab);
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), "he");
}

TEST(TabCompletion, SetCompletionBindsTabAndAnEmptyOneUnbindsIt) {
  ScopedBinding<Char> keep(KeyMap, 0x09, nullptr);
  KeyMap.erase(0x09);
  SetCompletion(words);
  EXPECT_EQ(KeyMap.lookup(0x09), KeyFuncComplete);
  EXPECT_TRUE(detail::defaultCore().completer);
  SetCompletion(nullptr);
  EXPECT_FALSE(KeyMap.contains(0x09));
  EXPECT_FALSE(detail::defaultCore().completer);
}

}  // namespace
}  // namespace tamro::test
