// Key input: batches, key-down filtering, held keys, read-ahead and the end
// of input.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

using detail::KeyEventType;
using Input = FakeSession;

constexpr std::uint16_t MouseEvent = 2;
constexpr std::uint16_t FocusEvent = 0x10;

// Presses and releases arrive in one batch; the two releases are dropped, and the second press
// comes from what the first read left over, so the count stays at 1.
TEST(GetKey, KeepsKeyPressesAndDropsTheRest) {
  Input in;
  in.console.batches = {{down('a', 0x41), up('a', 0x41), down('b', 0x42), up('b', 0x42)}};
  EXPECT_EQ(in.key(), (KeyPress{0x61, 0x41}));
  EXPECT_EQ(in.key(), (KeyPress{0x62, 0x42}));
  EXPECT_EQ(in.console.reads, 1);
}

TEST(GetKey, EachReadSetsKeyModeAndRestoresTheMode) {
  Input in;
  in.console.batches = {{down('a', 0x41)}};
  in.key();
  EXPECT_EQ(in.console.calls, (std::vector<std::string>{"get", "set 0", "read", "set 503"}));
}

TEST(GetKey, ABatchWithoutKeyPressesIsReadAgain) {
  Input in;
  // Its second field is true and it carries 'm', so it looks like a press in all but its type: the
  // type alone has to rule it out.
  InputRecord mouse{MouseEvent, true, 'm', 0};
  InputRecord focus{FocusEvent, false, 0, 0};
  in.console.batches = {{up('a', 0x41), mouse, focus, up(0, vk::Shift)}, {down(0, vk::Shift)}};
  // Nothing in the first batch counts, so key() reads on instead of returning. Pressing Shift
  // alone does count, though it has no character.
  EXPECT_EQ(in.key(), (KeyPress{0, vk::Shift}));
  EXPECT_EQ(in.console.reads, 2);
}

TEST(GetKey, TenKeysFillOneBatch) {
  Input in;
  std::vector<InputRecord> ten;
  for (char c = 'a'; c < 'a' + 10; ++c) ten.push_back(down(static_cast<std::uint16_t>(c), codeOf(c)));
  in.console.batches = {ten, {down('k', 0x4B)}};
  for (char c = 'a'; c < 'a' + 10; ++c) EXPECT_EQ(in.key().unicode, c);
  EXPECT_EQ(in.console.reads, 1);
  EXPECT_EQ(in.key().unicode, 'k');
  EXPECT_EQ(in.console.reads, 2);
}

TEST(GetKey, KeysWithoutACharacter) {
  Input in;
  in.console.batches = {{down(0, vk::Left), down(0x03, 0x43)}};
  EXPECT_EQ(in.key(), (KeyPress{0, vk::Left}));
  EXPECT_EQ(in.key(), (KeyPress{0x03, 0x43}));  // Ctrl+C arrives as a character
}

// A held key as one record with a repeat count: the key that many times.
TEST(GetKey, ARepeatCountGivesTheKeyThatManyTimes) {
  Input in;
  InputRecord held = down('x', 'X');
  held.repeatCount = 3;
  in.console.batches = {{held, down('\r', 0x0D)}};
  EXPECT_EQ(in.readLine(), "xxx");
  EXPECT_EQ(in.console.reads, 1);
}

TEST(GetKey, ReadAheadServesTheNextLine) {
  Input in;
  in.console.batches = {{down('a', 0x41), down('\r', 0x0D), down('b', 0x42), down('\r', 0x0D)}};
  EXPECT_EQ(in.readLine(), "a");
  EXPECT_EQ(in.readLine(), "b");
  EXPECT_EQ(in.console.reads, 1);
  EXPECT_EQ(in.console.output, "a\nb\n");
}

TEST(GetKey, FlushesWhatWasDrawnBeforeEachRead) {
  Input in;
  in.console.batches = {{down('a', 0x41)}, {down('\r', 0x0D)}};
  in.readLine();
  // Nothing is drawn before the first read, so no write precedes it. The 'a' must be written
  // before the second read, or the user would wait without seeing it.
  EXPECT_EQ(in.console.calls, (std::vector<std::string>{"get", "set 0", "read", "set 503", "write a", "get", "set 0",
                                                        "read", "set 503", "write \n"}));
}

TEST(EndOfInput, GetKeyReturnsEnterWithoutReadingAgain) {
  Input in;
  // No batches are given, so the first read meets the end. That is remembered: the second key()
  // gives Enter again and the count stays at 1.
  EXPECT_EQ(in.key(), (KeyPress{0x0D, 0x0D}));
  EXPECT_TRUE(in.editor.keys.ended());
  EXPECT_EQ(in.key(), (KeyPress{0x0D, 0x0D}));
  EXPECT_EQ(in.console.reads, 1);
}

TEST(EndOfInput, ReadLineReturnsWhatWasTypedWhateverEnterIsBoundTo) {
  Input in;
  in.console.batches = {{down('a', 0x41), down('\r', 0x0D), down('b', 0x42)}};
  std::string first;
  {
    // With Enter bound to KeyFuncPass the typed 0x0D does not finish the line, so 'b' joins 'a'.
    // Only the end of input, met by the second read, returns "ab".
    ScopedBinding enter(KeyMap, 0x0D, KeyFuncPass);
    first = in.readLine();
  }
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(in.console.output, "ab\n");
  // The binding is gone by now, and the remembered end gives an empty line without a third read.
  EXPECT_EQ(in.readLine(), "");
  EXPECT_EQ(in.console.reads, 2);
}

}  // namespace
}  // namespace tamro::test
