// Completion that cycles and pages: menu-complete forward, backward and
// round, the listing's question and its pager, list-at-once, and matching
// that ignores case.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {

// The words that start with the word before the cursor.
Completer from(std::vector<std::string> list) {
  // The list is moved into the lambda, so the completer owns its words and can outlive this call.
  return [list = std::move(list)](std::string_view line, std::size_t cursor) {
    std::string_view before = line.substr(0, cursor);
    // With no space before the cursor, find_last_of gives npos and adding 1 wraps to 0, so the
    // whole text is the word. In "ab h" the last space is at 2 and the word is "h". An empty word
    // matches the whole list.
    std::string_view word = before.substr(before.find_last_of(' ') + 1);
    std::vector<std::string> out;
    for (const std::string& w : list) {
      if (w.starts_with(word)) out.push_back(w);
    }
    return out;
  };
}

// The order is not alphabetical on purpose of the checks below, which expect hello, help, history,
// quit. Three words share "h", two of them share "hel", and "q" has a single match.
const std::vector<std::string> Four = {"quit", "help", "history", "hello"};

// An editor with Tab on menu-complete and Shift+Tab on menu-complete-backward.
struct Menu : ScriptedEditor {
  // Everything is set before StartLine, since a read works on its own copy of the settings.
  explicit Menu(const std::vector<std::string>& words = Four, bool space = true, bool showAll = false) {
    editor.SetCompletion(from(words));
    editor.SetShowAllIfAmbiguous(showAll);
    editor.GetKeyMap()[Ctrl('I')] = KeyFuncMenuComplete;
    // The terminal's Shift+Tab carries no character, so it is looked up by key code in ZeroMap,
    // while Tab is found by its character in KeyMap.
    editor.GetZeroMap()[vk::Tab] = KeyFuncMenuCompleteBackward;
    BindUndoKeys(editor);
    editor.SetCompletionSpace(space);
    editor.StartLine("> ");
  }
  // The line after `keys` and Enter.
  std::string line(std::string_view keys) {
    editor.Feed(keys);
    // The result is dereferenced unchecked, so `keys` must leave the editor in a state where Enter
    // ends the line.
    return editor.Feed("\r")->text;
  }
};

const std::string ShiftTab = "\x1b[Z";

TEST(MenuComplete, StepsThroughTheCandidatesAndRound) {
  // A cycle has one step more than there are candidates: "h" goes to hello, help, history, then
  // back to "h", and the fifth Tab gives hello again. For "he" the extra step is "hel", the prefix
  // hello and help share. With "q" the first Tab completes "quit " and ends the cycle, so the
  // second completes an empty word and takes the first of all four, hello.
  struct {
    const char* name;
    std::string keys;
    std::string line;
    bool space = true;
  } rows[] = {
      {"the first, with a space", "h\t", "hello "},
      {"the next", "h\t\t", "help "},
      {"the last", "h\t\t\t", "history "},
      {"past the last, the word as typed", "h\t\t\t\t", "h"},
      {"and round again", "h\t\t\t\t\t", "hello "},
      {"past the last, the common prefix", "he\t\t\t", "hel"},
      {"backward starts at the last", "h" + ShiftTab, "history "},
      {"backward round", "h" + ShiftTab + ShiftTab + ShiftTab + ShiftTab, "h"},
      {"forward then back", "h\t\t" + ShiftTab, "hello "},
      {"back from the first to the prefix", "he\t" + ShiftTab, "hel"},
      {"a space whatever SetCompletionSpace says", "h\t\t", "help ", false},
      {"one candidate goes in whole and ends the cycle", "q\t\t", "quit hello "},
      {"another key ends the cycle", "h\t\x7f\t", "hello "},
      {"one undo takes the whole cycle back", "h\t\t\t\x1f", "h"},
      {"undo past the typed word", "ab h\t\t\x1f", "ab h"},
      {"no candidate: the word stays", "z\t", "z"},
      {"mid-line, no space before a space", "h x\x02\x02\t\t", "help x"},
  };
  for (const auto& r : rows) {
    Menu m(Four, r.space);
    EXPECT_EQ(m.line(r.keys), r.line) << r.name;
  }
}

TEST(MenuComplete, DrawsTheWordAgainEachStep) {
  Menu m;
  m.editor.Feed("he");
  m.output.clear();
  m.editor.Feed("\t");
  // Each step backs up over the word, writes the new one, and blanks what is left of the old.
  // "hello " fills six cells and "help " five, so the next step writes one extra blank and backs
  // over it; going on to "hel" leaves two cells to clear.
  EXPECT_EQ(m.output, "\b\bhello ");
  m.output.clear();
  m.editor.Feed("\t");
  EXPECT_EQ(m.output, "\b\b\b\b\b\bhelp  \b");  // the last cell cleared
  m.output.clear();
  m.editor.Feed("\t");
  EXPECT_EQ(m.output, BEL + "\b\b\b\b\bhel  \b\b");  // round: the bell
  m.output.clear();
  // The typed z ends the cycle and makes the word "helz", which nothing matches, so Tab only
  // rings.
  m.editor.Feed("z\t");
  EXPECT_EQ(m.output, "z\a");
}

TEST(MenuComplete, ShowAllIfAmbiguousListsOnTheFirstKey) {
  // menu-complete lists and puts the first in; complete puts the common
  // prefix in and lists, or lists where it would ring.
  Menu m(Four, true, true);
  m.output.clear();
  m.editor.Feed("h\t");
  // The first candidate goes in before the list is drawn, so the line under the list already shows
  // it.
  EXPECT_EQ(m.output, "h\bhello \nhello    help     history\n> hello ");
  m.output.clear();
  m.editor.Feed("\t");
  EXPECT_EQ(m.editor.Feed("\r")->text, "help ") << "the cycle goes on after the list";

  ScriptedEditor c;
  c.editor.SetCompletion(from(Four));
  c.editor.SetShowAllIfAmbiguous(true);
  c.editor.StartLine("> ");
  c.editor.Feed("h\t");
  // The three matches share no more than the typed "h", so there is nothing to insert and the
  // first Tab lists at once. After the e, hello and help share "hel", and the same key both
  // inserts and lists.
  EXPECT_EQ(c.output, "> h\nhello    help     history\n> h");
  c.output.clear();
  c.editor.Feed("e\t");
  // The prefix shows on the line under the list; the row above keeps "he",
  // as Readline's screen does.
  EXPECT_EQ(c.output, "e\nhello  help\n> hel");
}

TEST(MenuComplete, ShiftTabIsZeroMapsTabRow) {
  // A terminal's ESC [ Z is a key without a character; the Windows
  // console's Shift+Tab has Tab's, and goes as Tab unless ZeroMap binds it.
  const KeyPress consoleShiftTab{0x09, vk::Tab, Modifiers::Shift};
  // The two presses differ only in the character, 0 here and Tab's 0x09 above. That decides
  // whether KeyMap can find the key when ZeroMap has no row for it.
  const KeyPress terminalShiftTab{0, vk::Tab, Modifiers::Shift};
  {
    LineSession s;
    s.complete(from(Four));
    ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
    s.press(text("qu") + terminalShiftTab);
    EXPECT_EQ(s.drawn(), "qu") << "unbound, the terminal's key does nothing";
    s.press(consoleShiftTab);
    EXPECT_EQ(s.drawn(), "\b\bquit") << "unbound, the console's key is Tab";
  }
  // With the row bound, both presses must run the same function: the key code is tried in ZeroMap
  // even for the press that has a character.
  for (KeyPress k : {consoleShiftTab, terminalShiftTab}) {
    LineSession s;
    s.complete(from(Four));
    ScopedBinding<KeyCode> back{ZeroMap, vk::Tab, KeyFuncMenuCompleteBackward};
    s.press(text("h") + k);
    EXPECT_EQ(s.drawn(), "h\bhistory ");  // menu-complete's space, as Readline's
  }
}

// Six words, one a row below a 60-column view: long enough for a pager.
std::vector<std::string> longWords(int n) {
  std::vector<std::string> out;
  // A word is at least 42 columns wide, so two never fit side by side in 60 and each takes a row
  // of its own.
  for (int i = 0; i < n; ++i) out.push_back("w" + std::to_string(i) + rep("x", 40));
  return out;
}

TEST(CompletionListing, AsksAtTheQueryThreshold) {
  // The threshold is inclusive: four candidates ask at 4 but not at 5. In the waiting row x, q and
  // Enter ring once each, so Enter does not count as an answer.
  struct {
    const char* name;
    int query;
    std::string answer;
    std::string drawn;  // after the two Tabs' bell and line feed
    bool waits;         // still asking
  } rows[] = {
      {"y lists", 4, "y", "Display all 4 possibilities? (y or n)\nhello    help     history  quit\n> ", false},
      {"Space lists", 4, " ", "Display all 4 possibilities? (y or n)\nhello    help     history  quit\n> ", false},
      {"n does not", 4, "n", "Display all 4 possibilities? (y or n)\n> ", false},
      {"Backspace does not", 4, "\x7f", "Display all 4 possibilities? (y or n)\n> ", false},
      {"Ctrl+G rings and does not", 4, "\x07", "Display all 4 possibilities? (y or n)\a\n> ", false},
      {"another key rings and waits", 4, "xq\r", "Display all 4 possibilities? (y or n)\a\a\a", true},
      {"below the threshold, no question", 5, "", "hello    help     history  quit\n> ", false},
      {"0 never asks", 0, "", "hello    help     history  quit\n> ", false},
      {"nor does a negative one", -1, "", "hello    help     history  quit\n> ", false},
  };
  for (const auto& r : rows) {
    ScriptedEditor e;
    e.editor.SetCompletion(from(Four));
    e.editor.SetCompletionQueryItems(r.query);
    e.editor.StartLine("> ");
    // The words have no prefix in common on an empty line, so the first Tab rings and the second
    // lists or asks.
    e.editor.Feed("\t\t" + r.answer);
    EXPECT_EQ(e.output, "> \a\n" + r.drawn) << r.name;
    // Once it is answered, keys edit the line again.
    std::optional<LineResult> done = e.editor.Feed("h\r");
    // While the question still waits, h and Enter are two more wrong answers and no line comes
    // back; otherwise h is typed and Enter returns it.
    EXPECT_EQ(done.has_value(), !r.waits) << r.name;
  }
}

TEST(CompletionListing, StopsEachScreenfulAtMore) {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  // "--More--" is eight columns wide: go back to column 0, blank it, and return, so the next row
  // is drawn over it.
  const std::string wipe = "\r" + sp(8) + "\r";
  auto row = [](int i) { return "w" + std::to_string(i) + rep("x", 40) + "\n"; };
  // The range leaves out `to`: rowsFrom(3, 6) is rows 3, 4 and 5, one screenful.
  auto rowsFrom = [&](int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += row(i);
    return s;
  };
  // Seven rows in screenfuls of three make 3, 3 and 1, so two Spaces reach the end and the pager
  // stops twice. The answers are used up by the pager, and the Enter added after them ends the
  // line.
  struct {
    const char* name;
    bool paged;
    Keys answers;
    std::string drawn;
  } cases[] = {
      {"q stops", true, text("q"), rowsFrom(0, 3) + "--More--" + wipe + "> w"},
      {"Space: a screenful more", true, text(" q"),
       rowsFrom(0, 3) + "--More--" + wipe + rowsFrom(3, 6) + "--More--" + wipe + "> w"},
      {"Enter: one row more", true, Keys{EnterKey} + text("n"),
       rowsFrom(0, 3) + "--More--" + wipe + row(3) + "--More--" + wipe + "> w"},
      {"to the end, no --More-- after the last row", true, text("  "),
       rowsFrom(0, 3) + "--More--" + wipe + rowsFrom(3, 6) + "--More--" + wipe + rowsFrom(6, 7) + "> w"},
      {"Backspace stops", true, Keys{testing::Press(testing::Key::Backspace)},
       rowsFrom(0, 3) + "--More--" + wipe + "> w"},
      {"another key rings", true, text("xq"), rowsFrom(0, 3) + "--More--" + BEL + wipe + "> w"},
      {"not paged, all of it", false, {}, rowsFrom(0, 7) + "> w"},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.console.height = 4;  // a screenful: three rows and --More--
    s.complete(from(longWords(7)));
    setting(s.editor, &detail::Settings::pageCompletions, c.paged);
    s.batch(text("w") + Tab + Tab + c.answers + EnterKey);
    detail::readLine(s.editor, "> ");
    std::string drawn = s.drawn();
    std::string head = "> w" + BEL + "\n";
    // An ASSERT, because the substr below would throw if the output were shorter than the head.
    ASSERT_EQ(drawn.substr(0, head.size()), head) << c.name;
    EXPECT_EQ(drawn.substr(head.size()), c.drawn + "\n") << c.name;
  }
}

TEST(CompletionListing, PrintAboveWhileItWaitsAsksAgainBelowTheText) {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  LineSession s;
  s.complete(from(Four));
  s.line.settings.completionQuery = 2;  // the read's own copy
  s.press(Keys{Tab, Tab});
  const std::string question = "Display all 4 possibilities? (y or n)";
  // This session draws no prompt, so only the bell and the question appear.
  EXPECT_EQ(s.drawn(), BEL + "\n" + question);
  s.reading(true);
  detail::printAbove(s.editor, "note");
  // The text is written over the question from column 0. The question has 37 characters and "note"
  // 4, so 33 blanks wipe the rest before it is asked again on the next row. The y that follows
  // must still answer it.
  EXPECT_EQ(s.drawn(), "\rnote" + sp(static_cast<int>(question.size()) - 4) + "\n" + question);
  s.reading(false);
  s.press(text("y"));
  EXPECT_EQ(s.drawn(), "\nhello    help     history  quit\n");
}

TEST(CompletionListing, UnknownRowsAreTwentyFour) {
  FakeSession s;
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  // Thirty rows are more than a screen of 24 holds, so the pager has to stop.
  s.complete(from(longWords(30)));
  setting(s.editor, &detail::Settings::pageCompletions, true);
  s.batch(text("w") + Tab + Tab + text("q") + EnterKey);
  detail::readLine(s.editor, "> ");
  std::string drawn = s.drawn();
  std::size_t more = drawn.find("--More--");
  // Without a match, npos would send the iterator below far past the end of the string.
  ASSERT_NE(more, std::string::npos);
  // One line feed comes after the second Tab, then 23 rows, which leaves the 24th for --More--.
  EXPECT_EQ(std::count(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(more), '\n'), 1 + 23);
}

TEST(CompletionIgnoreCase, TheCommonPrefixIgnoresCase) {
  // Hello and help agree on three letters once case is ignored. For "he" the word help has the
  // typed case, so the prefix is "hel"; neither word begins with "HE", so there it is taken from
  // Hello.
  struct {
    const char* name;
    std::string keys;
    bool fold;
    std::string line;
  } rows[] = {
      {"off: the case differs, nothing in common", "H\t", false, "H"},
      {"on: the typed case where a candidate has it", "he\t", true, "hel"},
      {"on: else the first candidate's", "HE\t", true, "Hel"},
      {"on: menu-complete's last is the common prefix", "HE\t\t\t", true, "Hel"},
  };
  for (const auto& r : rows) {
    ScriptedEditor e;
    // A completer that matches ignoring case, as a program's may.
    e.editor.SetCompletion([](std::string_view line, std::size_t) {
      std::vector<std::string> out;
      for (std::string w : {"Hello", "help"}) {
        std::string lw = w;
        // tolower is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char first.
        for (char& ch : lw) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string typed(line);
        for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lw.starts_with(typed)) out.push_back(w);
      }
      return out;
    });
    // Two Tabs in a row mark the menu-complete case; the other rows keep the default binding of
    // Tab.
    if (r.keys.find("\t\t") != std::string::npos) e.editor.GetKeyMap()[Ctrl('I')] = KeyFuncMenuComplete;
    e.editor.SetCompletionIgnoreCase(r.fold);
    e.editor.StartLine("> ");
    e.editor.Feed(r.keys);
    EXPECT_EQ(e.editor.Feed("\r")->text, r.line) << r.name;
  }
}

}  // namespace
}  // namespace tamro::test
