// Tab completion in the editor: what Tab writes with none, one or several
// candidates, the list a second Tab shows, and what the completer is given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "support.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {

// The words of the word before the cursor's beginning, as a program's
// completer would find them.
std::vector<std::string> words(std::string_view line, std::size_t cursor) {
  // Text after the cursor plays no part in the match. In "say qu now" with the cursor after "qu"
  // the word is "qu", and " now" is not looked at.
  std::string_view before = line.substr(0, cursor);
  std::size_t space = before.find_last_of(' ');
  std::string_view word = space == std::string_view::npos ? before : before.substr(space + 1);
  std::vector<std::string> out;
  // "help" is here twice on purpose: the lists expected below show it once, so a repeat must be
  // dropped by the code under test. An empty word is a prefix of every entry, which is why Tab on
  // an empty line lists the four different words.
  for (const char* w : {"quit", "help", "history", "hello", "help"}) {
    if (std::string_view(w).starts_with(word)) out.emplace_back(w);
  }
  return out;
}

// A session with Tab bound and words() as its completer. The completer is set before the keys are
// pressed, so a Tab among those keys already completes.
struct Completing : LineSession {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  explicit Completing(const Keys& keys) {
    complete(words);
    press(keys);
  }
};

// A row holds a name, the keys pressed beforehand, the key under test, the exact bytes it writes,
// and the state after it: line length, cursor, first character in view, view width. In the
// scrolling row 56 x's and " quit" make 61 characters; the view then starts at 2, which puts the
// cursor in column 59, so 54 x's are drawn again. Where the word does not fit, "quit" would make
// 256 characters and the line stays at 254.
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
    // Takes away what the earlier keys wrote, so the comparison below sees the bytes of the tested
    // key and no others.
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
    // Starts with no keys, so that the screen is fed from the first byte. Keys given to the
    // constructor would have been drawn before the screen existed.
    Completing line({});
    FixedScreen screen;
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
  // Seven words of 8 columns with two spaces between them take 7 * 8 + 6 * 2 = 68 columns. That is
  // too wide for a view of 60 alone, so with no prompt the list becomes two rows, filled column by
  // column. A prompt of 20 columns makes room for 80, and one row is enough.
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
    // What is typed is already the common prefix, so the first Tab rings and the second lists.
    // Enter then ends the read and writes the last line feed.
    s.batch(text(c.typed) + Tab + Tab + EnterKey);
    detail::readLine(s.editor, c.prompt);
    EXPECT_EQ(s.drawn(), c.drawn) << c.prompt;
  }
}

TEST(TabCompletion, TheCompleterGetsTheLineAndTheCursorsByteOffset) {
  std::string seenLine;
  std::size_t seenCursor = 0;
  // The letter é is one character but two bytes. Two steps left of the end the cursor is after 5
  // characters, which is byte 6: two for é, one for the space and three for "hel".
  Completing line(text("\u00E9 hello") + LeftKey + LeftKey);
  line.complete([&](std::string_view l, std::size_t cursor) {
    // Copied, because the view need not stay valid once the completer has returned.
    seenLine = l;
    seenCursor = cursor;
    return std::vector<std::string>{"", "help", "help"};  // empty and repeated ones do not count
  });
  line.press(Tab);
  EXPECT_EQ(seenLine, "\u00E9 hello");
  EXPECT_EQ(seenCursor, 6u);
  // Just the part before the cursor, "hel", gives way to "help"; the "lo" after the cursor stays.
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
  // If the read had kept the lock, this thread would wait in lock() and join() would not return,
  // so that failure shows as a hang. join() also makes the plain bool safe to read afterwards.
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
  // The first Tab asks the old completer and gets "quit". The second, after the space, asks the
  // new one and gets "help", so the result shows both that the old one finished and that the new
  // one took over.
  s.input = {"q\t \t\r"};
  EXPECT_EQ(s.editor.GetLine(), (LineResult{"quit help", LineEnd::Entered}));
}

TEST(TabCompletion, WithoutACompleterTabDoesNothing) {
  Completing line(text("he"));
  line.complete(nullptr);
  line.drawn();
  line.press(Tab);
  // Not even the bell, which a completer without candidates would cause.
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), "he");
}

TEST(TabCompletion, SetCompletionBindsTabAndAnEmptyOneUnbindsIt) {
  ScopedBinding<Char> keep(KeyMap, 0x09, nullptr);
  // Tab must be missing from the shared table at this point, or the lookup below would succeed
  // without SetCompletion having bound anything.
  KeyMap.erase(0x09);
  SetCompletion(words);
  EXPECT_EQ(KeyMap.lookup(0x09), KeyFuncComplete);
  EXPECT_TRUE(detail::defaultCore().completers.plain);
  // The default core outlives this test, so this call also keeps words() from staying behind in
  // it.
  SetCompletion(nullptr);
  EXPECT_FALSE(KeyMap.contains(0x09));
  EXPECT_FALSE(detail::defaultCore().completers.plain);
}

}  // namespace
}  // namespace tamro::test

namespace tamro::test {
namespace {

using testing::Key;

// A completer of commands with descriptions, for the word before the cursor.
Completions commands(const CompletionRequest& r) {
  // The word is cut at the cursor, not at wordEnd, since the editor replaces that part alone.
  std::string_view word = r.line.substr(r.wordStart, r.cursor - r.wordStart);
  // The fields are the text inserted, the text listed and a description. Where the second is empty
  // the list shows the first.
  const Candidate all[] = {
      {"checkout", "", "switch branches or restore files"},
      {"cherry-pick", "", "apply the changes of some commits"},
      {"commit", "", "record changes"},
      {"src/main.cpp", "main.cpp", ""},
      {"src/makefile", "makefile", ""},
  };
  Completions out;
  for (const Candidate& c : all) {
    // Matched by the inserted text, not the listed one: "src/m" finds both files, "main" finds
    // neither.
    if (c.text.starts_with(word)) out.candidates.push_back(c);
  }
  return out;
}

TEST(CandidateCompletion, TheCompleterGetsTheWordsBoundsInBytes) {
  std::optional<CompletionRequest> seen;
  std::string line;
  testing::Terminal term;
  term.editor().SetCompletion([&](const CompletionRequest& r) {
    seen = r;
    // The text is copied during the call; the checks after it read nothing but offsets from the
    // saved request.
    line = r.line;
    return Completions{{{"cherry-pick", "", ""}}, false};
  });
  // In bytes, "é git " takes 7, so "checkout" runs from 7 to 15, and offset 10 is just after its
  // "che".
  const std::string start = "\u00E9 git checkout x";
  term.Start("> ", {start, 10});  // after "\u00E9 git che"
  term.Type(Key::Tab);
  ASSERT_TRUE(seen);
  EXPECT_EQ(line, start);
  EXPECT_EQ(seen->cursor, 10u);
  EXPECT_EQ(seen->wordStart, 7u);
  EXPECT_EQ(seen->wordEnd, 15u);
  // The candidate replaces the word's part before the cursor.
  EXPECT_EQ(term.Row(0), "> \u00E9 git cherry-pickckout x");
  // Column 19 is 2 for the prompt, 6 for "é git " and 11 for "cherry-pick".
  EXPECT_EQ(term.Cursor(), (testing::Position{0, 19}));
}

// The list shows display texts, and descriptions one a row cut to the
// terminal's width, in characters and spaces only.
TEST(CandidateCompletion, TheListShowsDisplayTextsAndDescriptions) {
  struct {
    const char* typed;
    std::vector<std::string> rows;
  } cases[] = {
      {"c",
       {"> c", "checkout     -- switch branches or res", "cherry-pick  -- apply the changes of s",
        "commit       -- record changes", "> c"}},
      {"src/m", {"> src/ma", "main.cpp  makefile", "> src/ma"}},
  };
  for (const auto& c : cases) {
    testing::Terminal term(40);
    term.editor().SetViewWidth(FitTerminal);
    term.editor().SetCompletion(commands);
    term.Start("> ");
    // "c" is already the common prefix of its three commands, so the first Tab adds nothing.
    // "src/m" first grows to "src/ma", taken from the inserted texts, while the list shows the
    // shorter display texts.
    term.Type(c.typed, Key::Tab, Key::Tab);
    EXPECT_EQ(term.Rows(), c.rows) << c.typed;
    EXPECT_EQ(term.Bytes().find('\x1b'), std::string::npos) << c.typed;
    // A row of 40 would fill the last column, where a terminal may wrap. The long rows stop at 38:
    // 11 for the widest name, 2 spaces, 3 for "-- " and 22 of description.
    for (const std::string& row : term.Rows()) EXPECT_LT(row.size(), 40u) << row;
  }
}

TEST(CandidateCompletion, TheSpaceAfterTheOneCandidate) {
  auto answer = [](const std::vector<std::string>& texts, bool noSpace) {
    // Both values are captured by copy, because the completer is called long after the vector
    // passed to answer() is gone.
    return [texts, noSpace](const CompletionRequest&) {
      Completions out{{}, noSpace};
      for (const std::string& t : texts) out.candidates.push_back({t, "", ""});
      return out;
    };
  };
  // The space needs four things together: the setting on, a completer that does not refuse it, a
  // single distinct candidate, and no '/' at its end. The last four rows change one of them or
  // repeat the candidate.
  struct {
    const char* name;
    CandidateCompleter complete;
    bool on;
    std::string text;
  } rows[] = {
      {"one candidate", answer({"history"}, false), true, "history "},
      {"the completer says no space", answer({"history"}, true), true, "history"},
      {"a candidate ending in '/'", answer({"src/"}, false), true, "src/"},
      {"a repeat is still one candidate", answer({"history", "history"}, false), true, "history "},
      {"the setting off", answer({"history"}, false), false, "history"},
  };
  for (auto& c : rows) {
    ScriptedEditor e;
    e.editor.SetCompletion(std::move(c.complete));
    e.editor.SetCompletionSpace(c.on);
    e.editor.StartLine("> ");
    // "hi" is replaced even by "src/", which does not begin with it: the editor does not filter
    // the completer's answer by what was typed.
    e.editor.Feed("hi\t");
    EXPECT_EQ(e.editor.Feed("\r")->text, c.text) << c.name;
  }
}

TEST(CandidateCompletion, EachFormReplacesTheOtherAndNullUnbindsTab) {
  ScriptedEditor e;
  e.editor.SetCompletion(commands);
  e.editor.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"quit"}; });
  // No command begins with "q", so "quit" can come from the plain completer alone. Likewise "com"
  // below becomes "commit" through the rich one.
  e.input = {"q\t\r"};
  EXPECT_EQ(e.editor.GetLine().text, "quit");
  e.editor.SetCompletion(commands);
  e.input = {"com\t\r"};
  EXPECT_EQ(e.editor.GetLine().text, "commit");
  e.editor.SetCompletion(nullptr);
  EXPECT_FALSE(e.editor.GetKeyMap().contains(0x09));
  EXPECT_FALSE(detail::EditorAccess::core(e.editor).completers.plain);
  EXPECT_FALSE(detail::EditorAccess::core(e.editor).completers.rich);
}

}  // namespace
}  // namespace tamro::test

namespace tamro::test {
namespace {

TEST(CompletionSpace, FollowsTheOneCandidateWhenTheProgramAsks) {
  auto complete = [](std::string_view line, std::size_t cursor) {
    std::string_view before = line.substr(0, cursor);
    // With no space in the line find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // text before the cursor is the word.
    std::string_view word = before.substr(before.find_last_of(' ') + 1);
    std::vector<std::string> out;
    for (std::string_view w : {"help", "hello", "history", "src/"}) {
      if (w.starts_with(word)) out.emplace_back(w);
    }
    return out;
  };
  struct {
    const char* name;
    std::string keys;
    bool on;
    std::string text;
  } rows[] = {
      {"one candidate", "hi\t", true, "history "},
      {"the word is the candidate already", "help\t", true, "help "},
      {"a candidate ending in '/'", "sr\t", true, "src/"},
      {"a space after the word already", "hi \x02\t", true, "history "},
      {"several: their common prefix only", "he\t", true, "hel"},
      {"off", "hi\t", false, "history"},
  };
  for (const auto& c : rows) {
    ScriptedEditor e;
    e.editor.SetCompletion(complete);
    e.editor.SetCompletionSpace(c.on);
    e.editor.StartLine("> ");
    // In the row with \x02, Ctrl+B steps back over the typed space before Tab. The space already
    // there serves, so the result is "history " with one space and not two.
    e.editor.Feed(c.keys);
    EXPECT_EQ(e.editor.Feed("\r")->text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace tamro::test
