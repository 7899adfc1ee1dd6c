// The read loop, the key tables' dispatch and character insertion.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

using detail::Editor;
using State = Editor::State;

// ReadLine over an in-memory console whose keys come in the given batches.
struct Session {
  // Must be declared before `session`, which is constructed from it: members are initialised in
  // declaration order.
  FakeConsole console;
  detail::Session session{console};

  // Turns the keys into key-down records that one readInput hands out together. Only the low 16
  // bits of the character and the key code are carried, not the modifiers. FakeConsole drops
  // whatever part of a batch exceeds the span it is given, so longer scripts must be split.
  void batch(const Keys& keys) {
    std::vector<InputRecord> b;
    for (const KeyPress& k : keys) b.push_back(down(static_cast<std::uint16_t>(k.unicode), k.keycode));
    console.batches.push_back(b);
  }
  std::string readLine() { return Editor::readLine(session); }
};

TEST(ReadLine, ReturnsTheTypedText) {
  Session s;
  s.batch(text("xyz") + EnterKey);
  EXPECT_EQ(s.readLine(), "xyz");
  EXPECT_EQ(s.console.output, "xyz\n");
  // Zero means the beginLine and endLine calls balanced.
  EXPECT_EQ(s.console.lines, 0);
}

TEST(ReadLine, EnterOnAnEmptyLine) {
  Session s;
  s.batch({EnterKey});
  EXPECT_EQ(s.readLine(), "");
  EXPECT_EQ(s.console.output, "\n");
}

TEST(ReadLine, TheLineFeedGoesWhereTheCursorStands) {
  Session s;
  s.batch(text("ab") + LeftKey + EnterKey);
  EXPECT_EQ(s.readLine(), "ab");
  // Left gives the one backspace. Enter then adds only the line feed, without first moving to the
  // end of the text.
  EXPECT_EQ(s.console.output, "ab\b\n");
}

TEST(ReadLine, OneWritePerBatch) {
  Session s;
  s.batch(text("abc"));
  s.batch(text("d"));
  s.batch({EnterKey});
  EXPECT_EQ(s.readLine(), "abcd");
  // Pending bytes go out before each read that would have to wait, so three batches give three
  // writes.
  EXPECT_EQ(s.console.writes, (std::vector<std::string>{"abc", "d", "\n"}));
}

TEST(ReadLine, KeysAlreadyThereAreOneWrite) {
  // A 200-character paste in batches of ten: the same bytes as typed batch by
  // batch, but written once, since no read in between would have waited.
  Keys paste = times(20, text("abcdefghij")) + EnterKey;
  // Only `queued` differs between the two runs: it makes inputPending report the batches still
  // left.
  auto run = [&paste](bool queued) {
    Session s;
    s.console.queued = queued;
    // 201 keys make 21 batches. The last holds Enter alone, and std::min keeps its end inside the
    // vector.
    for (std::size_t i = 0; i < paste.size(); i += 10) {
      s.batch(Keys(paste.begin() + static_cast<std::ptrdiff_t>(i),
                   paste.begin() + static_cast<std::ptrdiff_t>(std::min(i + 10, paste.size()))));
    }
    EXPECT_EQ(s.readLine().size(), 200u);
    return s.console.writes;
  };
  std::vector<std::string> typed = run(false);
  std::vector<std::string> pasted = run(true);
  EXPECT_EQ(typed.size(), 21u);  // one per batch, and the line feed
  // A single write also needs the whole drawing to stay below Output::FlushAt, where the buffer is
  // written out without waiting.
  ASSERT_EQ(pasted.size(), 1u);
  std::string all;
  for (const std::string& w : typed) all += w;
  EXPECT_EQ(pasted[0], all);
}

TEST(Output, WritesOutAFullBufferAtOnce) {
  FakeConsole console;
  detail::Output out(console);
  out.putRep('x', detail::Output::FlushAt - 1);
  EXPECT_TRUE(console.writes.empty());
  // Two more bytes take the buffer from FlushAt - 1 to FlushAt + 1. They go out whole, not cut at
  // the limit.
  out.putText("yz");
  ASSERT_EQ(console.writes.size(), 1u);
  EXPECT_EQ(console.writes[0].size(), detail::Output::FlushAt + 1);
}

TEST(ReadLine, KeysWithoutBindingsAreIgnored) {
  const KeyPress ignored[] = {
      {0x03, 0x43},   {0x1A, 0x5A},     {0x09, vk::Tab}, {0x1B, vk::Escape},  // Ctrl+C, Ctrl+Z, Tab, Escape
      {0, vk::Shift}, {0, vk::Control}, {0, vk::F1},     {0, vk::Prior},     {0, vk::Up}, {0, vk::Down},
  };
  for (const KeyPress& k : ignored) {
    Line line(text("ab"));
    // Discards the bytes drawn by the setup, so the next call returns only what the key drew.
    line.drawn();
    line.press({k});
    EXPECT_EQ(line.drawn(), "") << k.unicode << "/" << k.keycode;
    EXPECT_EQ(line.b.String(), "ab");
  }
}

TEST(ReadLine, TheCharacterDecidesTheTable) {
  // A key with a character is looked up by it, even when its key code is
  // bound in ZeroMap: this 'x' carries the Left key's code.
  Line line(text("ab"));
  line.drawn();
  line.press({{'x', vk::Left}});
  EXPECT_EQ(line.b.String(), "abx");
}

TEST(Insert, DrawsAndScrollsRight) {
  // The 60-column view keeps its last column free. With 59 characters the cursor is at column 59;
  // the 60th character would fill the view, so 59 backspaces return to its start, characters 1 to
  // 59 are redrawn, a space and a backspace follow, and viewstart becomes 1.
  const KeyCase cases[] = {
      {"at the end", text("ab"), text("c"), "c", {3, 3, 0, 60}},
      {"in the middle", text("abc") + LeftKey + LeftKey, text("X"), "Xbc" + bs(2), {4, 2, 0, 60}},
      {"59th at column 58", text(rep("x", 58)), text("y"), "y", {59, 59, 0, 60}},
      {"60th scrolls by one",
       text(rep("0123456789", 5) + "abcdefghi"),
       text("j"),
       bs(59) + "123456789" + rep("0123456789", 4) + "abcdefghij" + " \b",
       {60, 60, 1, 60}},
      {"wide at column 57", text(rep("x", 57)), text(W), W, {58, 58, 0, 60}},
      {"wide at column 58 scrolls by two",
       text(rep("x", 58)),
       text(W),
       bs(58) + rep("x", 56) + W + " \b",
       {59, 59, 2, 60}},
      {"wide at the front of a full view",
       text(rep(W, 29) + "x") + HomeKey,
       text(W),
       rep(W, 29) + bs(56),
       {31, 1, 0, 60}},
      {"wide before the last visible",
       text(rep(W, 29) + "y") + LeftKey,
       text(W),
       bs(58) + rep(W, 28) + W + " \b",
       {31, 30, 1, 60}},
      {"zero-width at the left edge",
       text("a" + Acute + Acute + rep(W, 29) + "y"),
       text(W),
       bs(59) + rep(W, 29) + "y" + W + " \b",
       {34, 34, 3, 60}},
      {"control character", text("ab"), Keys{{0x1F, 0xBD}}, "", {2, 2, 0, 60}},
  };
  for (const KeyCase& c : cases) expectKeyCase(c);
}

TEST(Insert, ZeroWidthAtTheLeftEdgePushesTheCursorPastTheView) {
  Line line;
  line.press(text("a" + Acute + Acute + rep(W, 29) + "y" + W));
  // The three characters scrolled out, an "a" and two accents, free just one column. What remains
  // in view is 29 wide characters, "y" and another wide one: 58 + 1 + 2 = 61 columns.
  EXPECT_EQ(column(line.drawn()), 61);
  EXPECT_EQ(line.state(), (State{34, 34, 3, 60}));
}

TEST(Insert, AFullLineTakesNothingMore) {
  Line line(text(std::string(255, 'a')));
  ASSERT_EQ(line.state().length, 255);
  line.drawn();
  line.press(text("bc") + HomeKey);
  // Throws away what Home drew, so that the check below covers only the two inserts refused at the
  // front.
  line.drawn();
  line.press(text("d" + W));
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), std::string(255, 'a'));
}

// Rebinding changes the default tables; each test puts them back.
class Rebinding : public ::testing::Test {
 protected:
  // Runs even when an assertion ends the test early. It restores these two KeyMap rows only; a
  // test that changes another row, or ZeroMap, has to undo that itself.
  void TearDown() override {
    KeyMap[0x0D] = KeyFuncEnter;
    KeyMap.erase('q');
  }
};

TEST_F(Rebinding, EnterCanBeMadeInertAndAnotherKeyCanEndTheLine) {
  KeyMap[0x0D] = KeyFuncPass;
  KeyMap['q'] = KeyFuncEnter;
  Session s;
  s.batch(text("ab") + EnterKey + text("cq"));
  // The inert Enter leaves no character in the text, and "q" ends the line instead of being
  // inserted.
  EXPECT_EQ(s.readLine(), "abc");
  EXPECT_EQ(s.console.output, "abc\n");
}

TEST_F(Rebinding, ANullBindingGetsTheDefault) {
  KeyMap['q'] = nullptr;
  ZeroMap[vk::Left] = nullptr;
  Line line(text("aq") + LeftKey);
  // Put back as soon as the constructor has pressed the keys. The null row made Left do nothing,
  // hence cursor 2 below.
  ZeroMap[vk::Left] = KeyFuncBackword;
  EXPECT_EQ(line.b.String(), "aq");
  EXPECT_EQ(line.state().cursor, 2);
}

TEST_F(Rebinding, AKeyFunctionOfTheCallersOwn) {
  // Ctrl+U: a caller's function that works through the public methods only.
  KeyMap[0x15] = [](ReadLineBuffer& b) -> KeyFuncResult {
    b.InsertString(0, ">");
    // Redraws from the start: ">ab", then three backspaces, since the cursor is still at 0 after
    // Home.
    b.Repaint(0, 0);
    return Continue;
  };
  Line line(text("ab") + HomeKey);
  line.drawn();
  line.press(Keys{{0x15, 0x55}});
  // TearDown does not cover this row.
  KeyMap.erase(0x15);
  EXPECT_EQ(line.b.String(), ">ab");
  EXPECT_EQ(line.drawn(), ">ab" + bs(3));
}

}  // namespace
}  // namespace tamro::test
