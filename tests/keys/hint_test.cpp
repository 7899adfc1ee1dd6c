// Hints after the line: drawn from the history or a program's hinter,
// kept while typing goes along them, accepted by Right, End, Ctrl+F and
// Alt+F, erased when the line leaves them, before PrintAbove and at the
// line's end, cut to the view, under both width rules.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>

#include "support.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {

using testing::Key;
using testing::Stroke;

// An in-memory terminal whose editor hints from a history of `entries`
// (oldest first), with the usual keys bound, reading a line after "> ".
void hintFrom(testing::Terminal& t, std::initializer_list<const char*> entries, int view = 60) {
  Editor& e = t.editor();
  BindAll(e);
  for (const char* entry : entries) e.AddHistory(entry);
  e.SetHistoryHints(true);
  e.SetViewWidth(view);
  t.Start("> ");
}

const std::string Hello = "hello world";

TEST(Hints, TheHistoryHintIsDrawnAfterTheLineAndTypingAlongItWritesOnlyTheKey) {
  testing::Terminal t;
  hintFrom(t, {"help", Hello.c_str(), "x"});
  t.Type("h");
  EXPECT_EQ(t.Writes().back(), "h" + Hello.substr(1) + bs(10));
  EXPECT_EQ(t.Row(0), "> " + Hello);
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 3}));
  t.Type("e", "l");  // still the newest entry that starts with the line: the hint stays
  EXPECT_EQ(t.Writes().back(), "l");
  EXPECT_EQ(t.Row(0), "> " + Hello);
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 5}));
  t.Type("p");  // only "help" starts so, and it is no longer than the line
  EXPECT_EQ(t.Writes().back(), sp(8) + bs(8) + "p");
  EXPECT_EQ(t.Row(0), "> help");
}

TEST(Hints, ALineThatLeavesTheHintErasesItAndAnotherEntryMayTakeItsPlace) {
  testing::Terminal t;
  hintFrom(t, {Hello.c_str(), "help me"});
  t.Type("hel");
  EXPECT_EQ(t.Row(0), "> help me");
  t.Type("l");
  EXPECT_EQ(t.Writes().back(), sp(4) + bs(4) + "l" + "o world" + bs(7));
  EXPECT_EQ(t.Row(0), "> " + Hello);
  t.Type(Key::Backspace, Key::Backspace, Key::Backspace);
  EXPECT_EQ(t.Row(0), "> help me");  // "he": the newest that starts so
  t.Type(Key::Backspace, Key::Backspace);
  EXPECT_EQ(t.Row(0), ">");  // no hint for an empty line
}

TEST(Hints, RightEndAndCtrlFAtTheLineEndTakeTheWholeHintAsTyped) {
  for (const Stroke& key : {Stroke(Key::Right), Stroke(Key::End), Stroke(Ctrl('F'))}) {
    testing::Terminal t;
    hintFrom(t, {Hello.c_str()});
    t.Type("he", key);
    EXPECT_EQ(t.Writes().back(), Hello.substr(2));  // drawn over the hint: the screen stays
    EXPECT_EQ(t.Row(0), "> " + Hello);
    EXPECT_EQ(t.Cursor(), (testing::Position{0, 13}));
    t.Type(Ctrl('_'));  // one undo step
    EXPECT_EQ(t.Row(0), "> " + Hello);
    EXPECT_EQ(t.Cursor(), (testing::Position{0, 4}));
    t.Type(key);
    std::optional<LineResult> r = t.Type(Key::Enter);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, Hello);
  }
}

TEST(Hints, AltFTakesOneWordOfTheHintAndTheRestStays) {
  testing::Terminal t;
  hintFrom(t, {"hello big world"});
  t.Type("he", testing::Alt('f'));
  EXPECT_EQ(t.Writes().back(), "llo");
  EXPECT_EQ(t.Row(0), "> hello big world");
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 7}));
  t.Type(testing::Alt('f'));
  EXPECT_EQ(t.Writes().back(), " big");
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 11}));
  std::optional<LineResult> r = t.Type(Key::Enter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "hello big");
}

TEST(Hints, EveryEndOfTheLineErasesTheHintBeforeTheLineFeed) {
  struct Ending {
    const char* name;
    std::function<std::optional<LineResult>(testing::Terminal&)> end;
    LineResult result;
  };
  const Ending endings[] = {
      {"Enter", [](testing::Terminal& t) { return t.Type(Key::Enter); }, {"he", LineEnd::Entered}},
      {"Ctrl+C", [](testing::Terminal& t) { return t.Type(Ctrl('C')); }, {"", LineEnd::Cancelled}},
      {"end of input", [](testing::Terminal& t) { return t.EndInput(); }, {"he", LineEnd::Entered}},
      {"Stop",
       [](testing::Terminal& t) {
         t.editor().Stop();
         return t.Type("z");  // the next Feed says how it ended
       },
       {"", LineEnd::Stopped}},
  };
  for (const Ending& e : endings) {
    testing::Terminal t;
    hintFrom(t, {Hello.c_str()});
    t.Type("he");
    std::optional<LineResult> r = e.end(t);
    ASSERT_TRUE(r) << e.name;
    EXPECT_EQ(r->text, e.result.text) << e.name;
    EXPECT_EQ(r->end, e.result.end) << e.name;
    EXPECT_EQ(t.Row(0), "> he") << e.name;
    EXPECT_NE(t.Bytes().find(sp(9) + bs(9) + "\n"), std::string::npos) << e.name;
  }
}

TEST(Hints, PrintAboveErasesTheHintFirstAndDrawsItAgainAfterTheLine) {
  testing::Terminal t;
  hintFrom(t, {Hello.c_str()});
  t.Type("he");
  t.editor().PrintAbove("out");
  EXPECT_EQ(t.Writes().back(), sp(9) + bs(9) + "\rout \n> he" + Hello.substr(2) + bs(9));
  EXPECT_EQ(t.Rows(), (std::vector<std::string>{"out", "> " + Hello}));
  EXPECT_EQ(t.Cursor(), (testing::Position{1, 4}));
}

TEST(Hints, ASearchOrAListingDrawsOnARowWithoutTheHint) {
  testing::Terminal t;
  t.editor().SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"hexa", "hexb"}; });
  hintFrom(t, {"hexagon"});
  t.Type("hex", Key::Tab, Key::Tab);  // a bell, then the listing
  EXPECT_EQ(t.Row(0), "> hex");
  EXPECT_EQ(t.Row(1), "hexa  hexb");
  EXPECT_EQ(t.Row(2), "> hexagon");  // drawn again after the line under the listing
  t.Type(Ctrl('R'));
  EXPECT_EQ(t.Row(2).find("agon"), std::string::npos);
  t.Type(Ctrl('G'));
  EXPECT_EQ(t.Row(2), "> hexagon");
}

TEST(Hints, APasteDrawnInOneWriteErasesTheHintFirst) {
  testing::Terminal t;
  hintFrom(t, {Hello.c_str(), "hexagon"});
  t.Type("he");
  EXPECT_EQ(t.Row(0), "> hexagon");
  t.Paste("ll");
  EXPECT_EQ(t.Row(0), "> " + Hello);
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 6}));
}

// The hint ends before the view's right edge, as the line's text does;
// taken whole it scrolls the view as typing would.
TEST(Hints, TheHintIsCutToTheViewAndTakenWhole) {
  testing::Terminal t;
  hintFrom(t, {"hello world and more"}, 10);
  t.Type("he");
  EXPECT_EQ(t.Row(0), "> hello wor");  // the view's 2 + 7 columns, the 10th the cursor's
  t.Type(Key::End);
  EXPECT_EQ(t.Row(0), ">  and more");  // scrolled as End scrolls
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 11}));
  std::optional<LineResult> r = t.Type(Key::Enter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "hello world and more");
}

TEST(Hints, AWordOfTheHintThatGoesPastTheViewScrollsItAsTypingWould) {
  testing::Terminal t;
  hintFrom(t, {"hello wonderful"}, 10);
  t.Type("he", testing::Alt('f'));
  EXPECT_EQ(t.Row(0), "> hello won");
  t.Type(testing::Alt('f'));
  EXPECT_EQ(t.Row(0), "> wonderful");
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 11}));
  std::optional<LineResult> r = t.Type(Key::Enter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "hello wonderful");
}

TEST(Hints, AWideCharacterOfTheHintIsCutWholeUnderBothWidthRules) {
  const std::string entry = "ab" + W + W2 + W;
  const std::string shown = "> ab" + W + W2;  // a third would end on the cursor's column
  for (WidthRule rule : {WidthRule::Fixed, WidthRule::Terminal}) {
    testing::Terminal t;
    t.editor().SetWidthRule(rule);
    hintFrom(t, {entry.c_str()}, 8);
    t.Type("ab");
    EXPECT_EQ(t.Row(0), shown) << static_cast<int>(rule);
    EXPECT_EQ(t.Cursor(), (testing::Position{0, 4}));
    t.Type(W);  // typed along the hint: only the key is written
    EXPECT_EQ(t.Writes().back(), W);
    EXPECT_EQ(t.Row(0), shown);
    t.Type(Key::Right);
    std::optional<LineResult> r = t.Type(Key::Enter);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, entry);
  }
}

TEST(Hints, AHintThatWouldJoinTheLinesLastCharacterIsNotShown) {
  const std::string entry = "cafe" + Acute + "s";
  for (WidthRule rule : {WidthRule::Fixed, WidthRule::Terminal}) {
    testing::Terminal t;
    t.editor().SetWidthRule(rule);
    hintFrom(t, {entry.c_str()});
    t.Type("cafe");
    EXPECT_EQ(t.Row(0), "> cafe");
    t.Type(Key::Right);  // no hint shown: nothing taken
    std::optional<LineResult> r = t.Type(Key::Enter);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "cafe");
  }
}

// A program's hinter is told the cursor and may hint with it inside the
// line: the rest of the line is drawn again before the hint.
TEST(Hints, AProgramsHinterHintsWithTheCursorInsideTheLine) {
  testing::Terminal t;
  t.editor().SetHinter([](std::string_view line, std::size_t cursor) {
    return line.empty() ? std::string() : "  #" + std::to_string(cursor);
  });
  t.Start("> ");
  t.Type("abc");
  EXPECT_EQ(t.Row(0), "> abc  #3");
  t.Type(Key::Left);
  EXPECT_EQ(t.Writes().back(), "\bc  #2" + bs(5));
  EXPECT_EQ(t.Row(0), "> abc  #2");
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 4}));
  t.Type(Key::Right, Key::Right);  // at the end: taken
  EXPECT_EQ(t.Row(0), "> abc  #3  #7");
  t.editor().SetHinter(nullptr);
  t.Type("d");
  EXPECT_EQ(t.Row(0), "> abc  #3d");
}

TEST(Hints, TheHistorysHintNeedsTheCursorAtTheLineEnd) {
  testing::Terminal t;
  hintFrom(t, {Hello.c_str()});
  t.Type("he", Key::Left);
  EXPECT_EQ(t.Row(0), "> he");
  EXPECT_EQ(t.Cursor(), (testing::Position{0, 3}));
  t.Type(Key::Right);
  EXPECT_EQ(t.Row(0), "> " + Hello);
}

TEST(Hints, AHintIsCutAtItsFirstControlCharacter) {
  testing::Terminal t;
  t.editor().SetHinter([](std::string_view, std::size_t) { return std::string("ab\ncd"); });
  t.Start("> ");
  t.Type("x", Key::End);
  std::optional<LineResult> r = t.Type(Key::Enter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "xab");
}

TEST(Hints, AHintTakenIntoAFullLineTakesWhatFitsAndRings) {
  testing::Terminal t;
  t.editor().SetLineCapacity(4);
  t.editor().SetBellWhenFull(true);
  hintFrom(t, {Hello.c_str()});
  t.Type("he", Key::End);
  EXPECT_EQ(t.Bells(), 1);
  std::optional<LineResult> r = t.Type(Key::Enter);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "hell");
}

TEST(Hints, TheDefaultEditorsKeysAreUntouchedWithoutAHintSource) {
  testing::Terminal plain;
  testing::Terminal off;
  for (testing::Terminal* t : {&plain, &off}) {
    BindAll(t->editor());
    t->editor().AddHistory(Hello);
    t->Start("> ");
  }
  off.editor().SetHistoryHints(true);
  off.editor().SetHistoryHints(false);
  for (testing::Terminal* t : {&plain, &off}) t->Type("he", Key::Right, Key::End, testing::Alt('f'), Key::Enter);
  EXPECT_EQ(plain.Bytes(), "> he\n");
  EXPECT_EQ(off.Bytes(), plain.Bytes());
}

TEST(Hints, TheRedrawAfterAResizeErasesTheHintFirstAndDrawsItOnTheNewRow) {
  FakeSession s;
  s.console.width = 40;
  setting(s.editor, &detail::Settings::viewColumns, FitTerminal);
  setting(s.editor, &detail::Settings::redrawOnResize, true);
  setting(s.editor, &detail::Settings::historyHints, true);
  s.editor.history.add(Hello);
  s.batch(text("he"));
  s.console.batches.push_back({resizedTo(30)});
  s.batch({EnterKey});
  EXPECT_EQ(s.readLine(), "he");
  std::string drawn = s.drawn();
  std::string erased = sp(9) + bs(9) + "\n" + sp(29) + "\rhe" + Hello.substr(2) + bs(9);
  EXPECT_NE(drawn.find(erased), std::string::npos) << drawn;
}

TEST(Hints, AHinterThatThrowsLeavesTheReadAndTheConsoleAsItWas) {
  FakeSession s;
  s.editor.hinter = std::make_shared<const Hinter>([](std::string_view line, std::size_t) -> std::string {
    if (line.size() > 1) throw std::runtime_error("no hint");
    return line.empty() ? "" : "bc";
  });
  s.batch(text("a"));
  s.batch(text("b"));
  s.batch({EnterKey});
  EXPECT_THROW(s.readLine(), std::runtime_error);
  EXPECT_EQ(s.drawn(), "abc" + bs(2) + "b" + " \b");  // the hint erased before the read is left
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

}  // namespace
}  // namespace tamro::test
