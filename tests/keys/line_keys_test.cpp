// The line keys BindAll adds: the character searches, revert, deleting the
// blanks around the cursor, listing the completions, the bell for an Alt key
// bound to nothing, and the bells of edit-and-execute where no program can
// run. Typed on the testing kit's terminal and checked by what it shows.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tamro/keys.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {

using testing::Key;
using testing::Stroke;

// A terminal with everything BindAll binds, `history` added and a line
// started after "> " with `start` in it.
struct Bound {
  testing::Terminal term;
  // The width rule, the bindings and the history are all in place before Start opens the line. The
  // prompt takes two columns, so the cursor columns the tests expect are 2 plus the width of the
  // text before the cursor.
  explicit Bound(std::initializer_list<const char*> history = {}, std::string_view start = {},
                 WidthRule rule = WidthRule::Fixed) {
    Editor& e = term.editor();
    e.SetWidthRule(rule);
    BindAll(e);
    for (const char* h : history) e.AddHistory(h);
    term.Start("> ", LineStart{start});
  }
  // A stroke may hold several characters, as "abc" does. The result of each Type call is dropped,
  // so a key that ends the line belongs in enter(), which returns the text.
  void type(const std::vector<Stroke>& keys) {
    for (const Stroke& k : keys) term.Type({k});
  }
  // The placeholder stands in for an empty optional, so a line that did not end fails the
  // comparison with a readable value.
  std::string enter() {
    std::optional<LineResult> r = term.Type(Key::Enter);
    return r ? r->text : "<still reading>";
  }
};

// 0x1d is the character of Ctrl+]; an ESC before it makes it the Alt key.
const std::string CtrlBracket = "\x1d", AltCtrlBracket = "\x1b\x1d";

TEST(CharSearch, CtrlBracketMovesToTheKeysCharacterAfterTheCursorAndAltCtrlBracketBefore) {
  // With the prompt, "abcabc" has its letters at columns 2 to 7 and the line's end at 8. From Home
  // a search for c stops at 4 and a second one at 7; backward from the end, a is found at 5 and
  // then at 2. In the Ctrl+A row the column would be 2 even if the key ran, so it is the bell that
  // shows it was taken as the character to look for.
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    int col;
    int bells;
  } cases[] = {
      {"forward, to the next one", {Key::Home, CtrlBracket, "c"}, 4, 0},
      {"forward again, past the one under the cursor", {Key::Home, CtrlBracket, "c", CtrlBracket, "c"}, 7, 0},
      {"forward, none after: a bell", {Key::Left, CtrlBracket, "a"}, 7, 1},
      {"forward at the end: a bell", {CtrlBracket, "a"}, 8, 1},
      {"back, to the one before", {AltCtrlBracket, "a"}, 5, 0},
      {"back twice", {AltCtrlBracket, "a", AltCtrlBracket, "a"}, 2, 0},
      {"back at the start: a bell", {Key::Home, AltCtrlBracket, "a"}, 2, 1},
      {"a key with no character: a bell", {Key::Home, CtrlBracket, Key::Left}, 2, 1},
      {"the key is looked for, not run", {Key::Home, CtrlBracket, Ctrl('A')}, 2, 1},
  };
  for (const Case& c : cases) {
    Bound b({}, "abcabc");
    b.type(c.keys);
    EXPECT_EQ(b.term.Row(0), "> abcabc") << c.name;
    EXPECT_EQ(b.term.Cursor().column, c.col) << c.name;
    EXPECT_EQ(b.term.Bells(), c.bells) << c.name;
  }
}

TEST(CharSearch, AClusterIsFoundByItsFirstCharacterAndPassedWhole) {
  Bound b({}, "xe\u0301e!", WidthRule::Terminal);
  b.type({Key::Home, CtrlBracket, "e", CtrlBracket, "e"});
  // The x and the accented e take one column each, so the second search stops at 4, on the plain
  // e. The bar typed next shows that the cursor stands after the whole cluster, not between the e
  // and its accent.
  EXPECT_EQ(b.term.Cursor().column, 2 + 2);
  b.type({"|"});
  EXPECT_EQ(b.enter(), "xe\u0301|e!");
}

TEST(RevertLine, AltRPutsBackTheLineAsTheReadStartedOrAsTheEntryIs) {
  // In the last row the line starts as "s" and becomes "st"; Up shows the entry, which is edited,
  // and Down comes back to "st". Revert then gives "s", the text at the start of the read, not the
  // text that stood there before browsing.
  struct Case {
    const char* name;
    const char* start;
    std::vector<Stroke> keys;
    std::string row;
  } cases[] = {
      {"a line typed", "", {"abc", Key::Left, "x", "\x1br"}, ">"},
      {"the line the program started with", "start", {Ctrl('U'), "other", "\x1br"}, "> start"},
      {"a history entry edited", "", {Key::Up, "!!", "\x1br"}, "> old entry"},
      {"the line typed, after browsing", "s", {"t", Key::Up, "!", Key::Down, "\x1br"}, "> s"},
  };
  for (const Case& c : cases) {
    Bound b({"old entry"}, c.start);
    b.type(c.keys);
    EXPECT_EQ(b.term.Row(0), c.row) << c.name;
    // Row drops the prompt's trailing blank, so an empty line reads ">" with length 1 while the
    // cursor stands at column 2; the max covers that case.
    EXPECT_EQ(b.term.Cursor().column, static_cast<int>(std::max<std::size_t>(c.row.size(), 2))) << c.name;
    EXPECT_EQ(b.term.Bells(), 0) << c.name;
  }
  // One undo step takes it back.
  Bound b({}, "ab");
  // "abcd" goes back to "ab", and a single undo must restore "abcd", without taking the typed "cd"
  // away as well.
  b.type({"cd", "\x1br", Ctrl('_')});
  EXPECT_EQ(b.term.Row(0), "> abcd");
}

TEST(DeleteHorizontalSpace, AltBackslashDeletesTheSpacesAndTabsOnBothSidesOfTheCursor) {
  // The line has six characters and its end is expected at column 8, so the tab counts as one
  // column here. Three Lefts from the end put the cursor before the tab, with blanks on both
  // sides; deleting them leaves "ab" with the cursor after the a, at 3.
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    std::string line;
    int col;
  } cases[] = {
      {"between blanks", {Key::Left, Key::Left, Key::Left}, "ab", 3},
      {"after blanks", {Key::Left}, "ab", 3},
      {"before blanks", {Key::Home, Key::Right}, "ab", 3},
      {"no blank beside the cursor: nothing", {Key::Home}, "a  \t b", 2},
      {"at the end after a letter: nothing", {}, "a  \t b", 8},
  };
  for (const Case& c : cases) {
    Bound b({}, "a  \t b");
    b.type(c.keys);
    b.type({"\x1b\\"});
    EXPECT_EQ(b.term.Cursor().column, c.col) << c.name;
    EXPECT_EQ(b.term.Bells(), 0) << c.name;
    EXPECT_EQ(b.enter(), c.line) << c.name;
  }
}

TEST(ListCompletions, AltQuestionMarkListsTheCandidatesBelowTheLineAndDrawsItAgain) {
  Bound b;
  // The candidates are matched against the whole line and the cursor is ignored, which works
  // because this test types only at the end of a one-word line.
  b.term.editor().SetCompletion([](std::string_view line, std::size_t) {
    std::vector<std::string> all{"apple", "apricot", "banana"}, found;
    for (const std::string& w : all)
      if (w.starts_with(line)) found.push_back(w);
    return found;
  });
  b.type({"ap", "\x1b?"});
  // The typed row stays above the list and the line is drawn again under it. Columns are as wide
  // as the longest candidate plus two: "apricot" has 7, so "apple" is padded to 9.
  EXPECT_EQ(b.term.Rows(), (std::vector<std::string>{"> ap", "apple    apricot", "> ap"}));
  EXPECT_EQ(b.term.Bells(), 0);
  b.type({"p", "\x1b?"});  // one candidate: listed too, not completed
  EXPECT_EQ(b.term.Rows(), (std::vector<std::string>{"> ap", "apple    apricot", "> app", "apple", "> app"}));
  // Nothing starts with "appx", so the key rings and leaves the text as it is.
  b.type({"x", "\x1b?"});
  EXPECT_EQ(b.term.Bells(), 1);
  EXPECT_EQ(b.enter(), "appx");

  Bound none;  // no completer
  none.type({"a", "\x1b?"});
  EXPECT_EQ(none.term.Bells(), 1);
  EXPECT_EQ(none.term.Rows(), (std::vector<std::string>{"> a"}));
}

TEST(UnboundAltKeys, RingUnderBindAllWhateverTheirCharacterUnlessBoundSince) {
  // Alt+digits are numeric arguments under BindAll: punctuation and letters ring.
  for (const char* key : {"\x1b"
                          "!",
                          "\x1b"
                          "~",
                          "\x1b"
                          "q",
                          "\x1b"
                          "Q",
                          "\x1b"
                          "/",
                          "\x1b"
                          "="}) {
    Bound b;
    b.type({"a", key});
    // The message skips the ESC at the front of the key and names the character after it.
    EXPECT_EQ(b.term.Bells(), 1) << key + 1;
    EXPECT_EQ(b.enter(), "a") << key + 1;
  }
  Bound b;
  // Set after BindAll, this entry takes the place of the numeric argument for Alt+1. From Home the
  // key must reach the end of "ab", column 4. The literals below are split because a hex escape
  // would otherwise swallow the digit 1.
  b.term.editor().GetModifiedMap()[ModifiedKey::Character(Modifiers::Alt, '1')] = KeyFuncTail;
  b.type({"ab", Key::Home,
          "\x1b"
          "1"});
  EXPECT_EQ(b.term.Bells(), 0);
  EXPECT_EQ(b.term.Cursor().column, 4);

  testing::Terminal plain;  // without BindAll the Alt key goes on to insert its character
  plain.Start("> ");
  plain.Type("a",
             "\x1b"
             "1",
             "\x1b"
             "<");
  EXPECT_EQ(plain.Type(Key::Enter)->text, "a1<");
}

// Sets an environment variable for one test, then takes it away.
struct ScopedVariable {
  // Only the pointer is kept, so the name must outlive the object; the destructor needs it again.
  const char* name;
  ScopedVariable(const char* n, const char* value) : name(n) { set(value); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { set(nullptr); }
  void set(const char* value) const {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so null is passed on as "".
    _putenv_s(name, value ? value : "");
#else
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }
};

TEST(EditAndExecute, RingsWhereNoProgramCanRun) {
  // The testing kit's terminal is no terminal of the process's (and on
  // Windows no program is run at all).
  ScopedVariable visual("VISUAL", "true");
  // The key pair must ring once, not once for each key, and the read must go on with the line
  // unchanged, as the Enter at the end shows.
  Bound b({}, "line");
  b.type({Ctrl('X'), Ctrl('E')});
  EXPECT_EQ(b.term.Bells(), 1);
  EXPECT_EQ(b.term.Rows(), (std::vector<std::string>{"> line"}));
  EXPECT_EQ(b.enter(), "line");
}

}  // namespace
}  // namespace tamro::test
