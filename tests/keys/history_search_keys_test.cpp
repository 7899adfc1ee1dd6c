// The history keys BindAll adds to Up and Down, and the searches by prefix
// and substring a program binds: typed on the testing kit's terminal and
// checked by its row, cursor, bells and the line returned.
#include <gtest/gtest.h>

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

// A terminal with everything BindAll binds, Page Up and Page Down bound to
// the prefix searches and F1 and F2 to the substring ones, `history` added
// and a line started after "> ".
struct Searching {
  testing::Terminal term;
  explicit Searching(std::initializer_list<const char*> history) {
    Editor& e = term.editor();
    BindAll(e);
    e.GetZeroMap()[vk::Prior] = KeyFuncHistorySearchBack;
    e.GetZeroMap()[vk::Next] = KeyFuncHistorySearchForward;
    e.GetZeroMap()[vk::F1] = KeyFuncHistorySubstringSearchBack;
    e.GetZeroMap()[vk::F1 + 1] = KeyFuncHistorySubstringSearchForward;
    for (const char* h : history) e.AddHistory(h);
    term.Start("> ");
  }
  void type(const std::vector<Stroke>& keys) {
    for (const Stroke& k : keys) term.Type({k});
  }
  std::string enter() {
    std::optional<LineResult> r = term.Type(Key::Enter);
    return r ? r->text : "<still reading>";
  }
};

const Stroke Back = Key::PageUp, Forward = Key::PageDown, SubBack = Key::F1, SubForward = Key::F2;

TEST(HistorySearchKeys, PrefixAndSubstringSearches) {
  const std::initializer_list<const char*> history = {"echo one", "ls echo", "echo two", "cat", "echo two", "ls"};
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    std::string row;
    int col;
    int bells;
  } cases[] = {
      {"back by the prefix, the cursor kept", {"ec", Back}, "> echo two", 4, 0},
      {"again: an entry the same as the one shown is passed over", {"ec", Back, Back}, "> echo one", 4, 0},
      {"past the oldest match: a bell, the line kept", {"ec", Back, Back, Back}, "> echo one", 4, 1},
      {"forward again", {"ec", Back, Back, Forward}, "> echo two", 4, 0},
      {"forward past the newest match: a bell", {"ec", Back, Forward}, "> echo two", 4, 1},
      {"the prefix is what stands before the cursor", {"ecXY", Key::Left, Key::Left, Back}, "> echo two", 4, 0},
      {"a key between: a new search by what stands before the cursor",
       {"e", Back, Key::Right, Back},
       "> echo two",
       4,
       0},
      {"no match: a bell, nothing changed", {"zz", Back}, "> zz", 4, 1},
      {"forward from the line typed: a bell", {"ec", Forward}, "> ec", 4, 1},
      {"an empty prefix is Up", {Back, Back}, "> echo two", 10, 0},
      {"an empty prefix forward is Down", {"x", Key::Home, Back, Back, Forward}, "> ls", 4, 0},
      {"substring back, cursor at the end", {"ech", SubBack, SubBack}, "> ls echo", 9, 0},
      {"substring again, the needle kept", {"ech", SubBack, SubBack, SubBack}, "> echo one", 10, 0},
      {"substring forward", {"ech", SubBack, SubBack, SubForward}, "> echo two", 10, 0},
      {"substring with no match", {"q", SubBack}, "> q", 3, 1},
  };
  for (const Case& c : cases) {
    Searching s(history);
    s.type(c.keys);
    EXPECT_EQ(s.term.Row(0), c.row) << c.name;
    EXPECT_EQ(s.term.Cursor().column, c.col) << c.name;
    EXPECT_EQ(s.term.Bells(), c.bells) << c.name;
  }
}

TEST(HistorySearchKeys, TheyBrowseAsUpAndDownDo) {
  // Down past the newest brings back the line typed, as it was left.
  Searching s({"make all", "ls", "make test"});
  s.type({"mak", Back, Back});
  EXPECT_EQ(s.term.Row(0), "> make all");
  s.type({Key::Down, Key::Down});
  EXPECT_EQ(s.term.Row(0), "> make test");
  s.type({Key::Down});
  EXPECT_EQ(s.term.Row(0), "> mak");
  // An entry edited and left comes back as left.
  s.type({Back, Key::End, "!", Key::Down, Back});
  EXPECT_EQ(s.term.Row(0), "> make test!");
  EXPECT_EQ(s.enter(), "make test!");
}

TEST(HistorySearchKeys, UndoTakesASearchBackInOneStep) {
  Searching s({"echo one"});
  s.type({"ec", Back, Ctrl('_')});
  EXPECT_EQ(s.term.Row(0), "> ec");
  EXPECT_EQ(s.enter(), "ec");
}

TEST(HistoryEnds, AltLessAndGreaterGoToTheOldestEntryAndBackToTheLineTyped) {
  Searching s({"first", "second", "third"});
  s.type({"typed", "\x1b<"});
  EXPECT_EQ(s.term.Row(0), "> first");
  EXPECT_EQ(s.term.Cursor().column, 7);
  s.type({"!", Key::Down});
  EXPECT_EQ(s.term.Row(0), "> second");
  s.type({"\x1b>"});
  EXPECT_EQ(s.term.Row(0), "> typed");
  s.type({Key::Up, Key::Up, Key::Up});
  EXPECT_EQ(s.term.Row(0), "> first!");  // left edited, back as left
  s.type({"\x1b<", "\x1b>", "\x1b>"});   // at either end already: nothing, no bell
  EXPECT_EQ(s.term.Row(0), "> typed");
  EXPECT_EQ(s.term.Bells(), 0);

  Searching none({});
  none.type({"x", "\x1b<", "\x1b>"});
  EXPECT_EQ(none.term.Row(0), "> x");
  EXPECT_EQ(none.term.Bells(), 0);
}

TEST(FirstArgument, AltCtrlYInsertsTheSecondWordOfTheEntryBeforeTheOneShown) {
  const std::string AltCtrlY = "\x1b\x19";
  struct Case {
    const char* name;
    std::vector<Stroke> keys;
    std::string row;
    int col;
    int bells;
  } cases[] = {
      {"from the newest, at the cursor", {"ab", Key::Left, AltCtrlY}, "> aoneb", 6, 0},
      {"from the entry before the one shown", {Key::Up, Key::Home, AltCtrlY}, "> -lcp  one  two", 4, 0},
      {"an entry of one word: a bell", {Key::Up, Key::Up, AltCtrlY}, "> ls -l /tmp", 12, 1},
      {"before the oldest: a bell", {Key::Up, Key::Up, Key::Up, AltCtrlY}, "> pwd", 5, 1},
  };
  for (const Case& c : cases) {
    Searching s({"pwd", "ls -l /tmp", "cp  one  two"});
    s.type(c.keys);
    EXPECT_EQ(s.term.Row(0), c.row) << c.name;
    EXPECT_EQ(s.term.Cursor().column, c.col) << c.name;
    EXPECT_EQ(s.term.Bells(), c.bells) << c.name;
  }
}

TEST(OperateAndGetNext, CtrlOEntersTheLineAndTheNextReadStartsWithTheEntryAfterIt) {
  Searching s({"one", "two", "three"});
  s.type({Key::Up, Key::Up, Key::Up, "!"});
  std::optional<LineResult> r = s.term.Type(Ctrl('O'));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (LineResult{"one!", LineEnd::Entered}));
  s.term.editor().AddHistory(r->text);
  s.term.Start("> ");
  EXPECT_EQ(s.term.Row(1), "> two");
  EXPECT_EQ(s.term.Cursor(), (testing::Position{1, 5}));
  // The read stands on that entry: Up and Down go on from it.
  s.type({Key::Up});
  EXPECT_EQ(s.term.Row(1), "> one");
  s.type({Key::Down, Key::Down, Ctrl('O')});  // on "three"
  s.term.editor().AddHistory("three");        // added after "one!": the entry after "three" is "one!"
  s.term.Start("> ");
  EXPECT_EQ(s.term.Row(2), "> one!");
  EXPECT_EQ(s.enter(), "one!");

  // From the line typed, or the newest with nothing added: nothing offered.
  Searching t({"a"});
  t.type({"typed", Ctrl('O')});
  t.term.Start("> ");
  EXPECT_EQ(t.term.Row(1), ">");
  t.type({Key::Up, Ctrl('O')});
  t.term.Start("> ");
  EXPECT_EQ(t.term.Row(2), ">");
  // A line the program starts with wins over the offer.
  t.type({Key::Up, Key::Up, Ctrl('O')});
  t.term.editor().AddHistory("b");
  t.term.Start("> ", LineStart{"mine"});
  EXPECT_EQ(t.term.Row(3), "> mine");
}

}  // namespace
}  // namespace tamro::test
