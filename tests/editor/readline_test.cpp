// The read loop, the key tables' dispatch and character insertion.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

using Session = FakeSession;

// The line feed is written without first moving to the end of the line. In the last case the
// cursor stands before 'b', so the bytes are "ab", one backspace and the line feed, while the
// returned line still holds both characters.
TEST(ReadLine, ReturnsTheLineAndEndsItWhereTheCursorStands) {
  struct {
    const char* name;
    Keys keys;
    std::string line;
    std::string output;
  } cases[] = {
      {"typed text", text("xyz") + EnterKey, "xyz", "xyz\n"},
      {"Enter on an empty line", {EnterKey}, "", "\n"},
      {"the line feed goes where the cursor stands", text("ab") + LeftKey + EnterKey, "ab", "ab\b\n"},
  };
  for (const auto& c : cases) {
    Session s;
    s.batch(c.keys);
    EXPECT_EQ(s.readLine(), c.line) << c.name;
    EXPECT_EQ(s.console.output, c.output) << c.name;
    EXPECT_EQ(s.console.lines, 0) << c.name;
  }
}

TEST(ReadLine, ACharacterBeyondTheBmpArrivesWhole) {
  Session s;
  s.batch(text("a\U0001F600") + EnterKey);
  // U+1F600 takes two UTF-16 units, so a key press per unit would make four here. Three shows that
  // the character is one press.
  EXPECT_EQ(s.console.batches[0].size(), 3u);  // a, the character, Enter
  EXPECT_EQ(s.readLine(), "a\U0001F600");
}

// What a batch draws is written before the next one is read, so a typist sees it while the console
// waits. Enter's line feed is a write of its own because it came as a batch of its own.
TEST(ReadLine, OneWritePerBatch) {
  Session s;
  s.batch(text("abc"));
  s.batch(text("d"));
  s.batch({EnterKey});
  EXPECT_EQ(s.readLine(), "abcd");
  EXPECT_EQ(s.console.writes, (std::vector<std::string>{"abc", "d", "\n"}));
}

TEST(ReadLine, KeysAlreadyThereAreOneWrite) {
  // A 200-character paste in batches of ten: the same bytes as typed batch by
  // batch, but written once, since no read in between would have waited.
  Keys paste = times(20, text("abcdefghij")) + EnterKey;
  // Plays the same keys with or without later batches counting as already there, and gives back
  // the separate writes.
  auto run = [&paste](bool queued) {
    Session s;
    s.console.queued = queued;
    // 201 keys in steps of ten make 21 batches. The last starts at 200 and holds Enter alone, so
    // its end must be clamped to 201.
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
  // Fatal on failure, because pasted[0] is read below.
  ASSERT_EQ(pasted.size(), 1u);
  std::string all;
  for (const std::string& w : typed) all += w;
  EXPECT_EQ(pasted[0], all);
}

TEST(Output, WritesOutAFullBufferAtOnce) {
  FakeConsole console;
  detail::Output out(console);
  // One byte short of the limit stays in the buffer. Two more make FlushAt + 1, and they go out in
  // one write, not split at the limit, with no flush asked for.
  out.putRep('x', detail::Output::FlushAt - 1);
  EXPECT_TRUE(console.writes.empty());
  out.putText("yz");
  ASSERT_EQ(console.writes.size(), 1u);
  EXPECT_EQ(console.writes[0].size(), detail::Output::FlushAt + 1);
}

TEST(ReadLine, KeysWithoutBindingsAreIgnored) {
  // Each pair is character, then key code. The first four carry a control character and the rest
  // have 0, so both ways of looking up a key are tried.
  const KeyPress ignored[] = {
      {0x03, 0x43},   {0x1A, 0x5A},     {0x09, vk::Tab}, {0x1B, vk::Escape},  // Ctrl+C, Ctrl+Z, Tab, Escape
      {0, vk::Shift}, {0, vk::Control}, {0, vk::F1},     {0, vk::Prior},     {0, vk::Up}, {0, vk::Down},
  };
  for (const KeyPress& k : ignored) {
    LineSession line(text("ab"));
    line.drawn();
    line.press({k});
    EXPECT_EQ(line.drawn(), "") << k.unicode << "/" << k.keycode;
    EXPECT_EQ(line.b.String(), "ab");
  }
}

TEST(ReadLine, TheCharacterDecidesTheTable) {
  // A key with a character is looked up by it, even when its key code is
  // bound in ZeroMap: this 'x' carries the Left key's code.
  LineSession line(text("ab"));
  line.drawn();
  line.press({{'x', vk::Left}});
  // Looked up by key code, the press would have moved the cursor and left "ab".
  EXPECT_EQ(line.b.String(), "abx");
}

// The expected state is length, cursor, index of the first character in view, and 60. With 59
// characters the cursor stands at column 59; a 60th would take it to 60, so the view starts at
// index 1 and the row is drawn again from there. A final " \b" blanks the column after the redrawn
// text and steps back.
TEST(Insert, DrawsAndScrollsRight) {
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
      {"C0 control", text("ab"), Keys{{0x1F, 0xBD}}, "", {2, 2, 0, 60}},
      {"first C1 control", text("ab"), Keys{{0x80, 0}}, "", {2, 2, 0, 60}},
      {"CSI, a C1 control", text("ab"), Keys{{0x9B, 0}}, "", {2, 2, 0, 60}},
      {"last C1 control", text("ab"), Keys{{0x9F, 0}}, "", {2, 2, 0, 60}},
      {"no-break space after the C1 range", text("ab"), Keys{{0xA0, 0}}, "\u00A0", {3, 3, 0, 60}},
  };
  for (const KeyCase& c : cases) expectKeyCase(c);
}

// The view starts at index 3, past the 'a' and both accents, but the accents free no columns. What
// remains is 29 * 2 + 1 + 2 = 61 columns, which puts the cursor at 61.
TEST(Insert, ZeroWidthAtTheLeftEdgePushesTheCursorPastTheView) {
  LineSession line;
  line.press(text("a" + Acute + Acute + rep(W, 29) + "y" + W));
  EXPECT_EQ(column(line.drawn()), 61);
  EXPECT_EQ(line.state(), (State{34, 34, 3, 60}));
}

TEST(Insert, AFullLineTakesNothingMore) {
  LineSession line(text(std::string(255, 'a')));
  ASSERT_EQ(line.state().length, 255);
  line.drawn();
  line.press(text("bc") + HomeKey);
  // Home draws too, so its output is taken away before the check below.
  line.drawn();
  // Inserting at the front of a full line is refused as well; no character is pushed off the end
  // to make room.
  line.press(text("d" + W));
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), std::string(255, 'a'));
}

// Each test binds for its own length only: ScopedBinding puts the tables back.
TEST(Rebinding, EnterCanBeMadeInertAndAnotherKeyCanEndTheLine) {
  // The inert Enter neither ends the line nor adds to it, and 'q' ends it without being inserted.
  // The single line feed in the output is the one from 'q'.
  ScopedBinding enter(KeyMap, 0x0D, KeyFuncPass);
  ScopedBinding q(KeyMap, 'q', KeyFuncEnter);
  Session s;
  s.batch(text("ab") + EnterKey + text("cq"));
  EXPECT_EQ(s.readLine(), "abc");
  EXPECT_EQ(s.console.output, "abc\n");
}

TEST(Rebinding, ANullBindingGetsTheDefault) {
  LineSession line;
  {
    // Without a function, a key with a character inserts it and a key without one does nothing, so
    // 'q' is typed and the cursor stays at 2.
    ScopedBinding q(KeyMap, 'q', nullptr);
    ScopedBinding left(ZeroMap, vk::Left, nullptr);
    line.press(text("aq") + LeftKey);
  }
  EXPECT_EQ(line.b.String(), "aq");
  EXPECT_EQ(line.state().cursor, 2);
}

TEST(Rebinding, AKeyFunctionOfTheCallersOwn) {
  // Ctrl+U: a caller's function that works through the public methods only.
  ScopedBinding ctrlU(KeyMap, 0x15, [](ReadLineBuffer& b) -> KeyFuncResult {
    // Inserting at 0 leaves the cursor at 0, so the repaint draws all three characters and goes
    // back three columns.
    b.InsertString(0, ">");
    b.Repaint(0, 0);
    return Continue;
  });
  LineSession line(text("ab") + HomeKey);
  line.drawn();
  line.press(Keys{{0x15, 0x55}});
  EXPECT_EQ(line.b.String(), ">ab");
  EXPECT_EQ(line.drawn(), ">ab" + bs(3));
}

}  // namespace
}  // namespace tamro::test
