// The kill buffer: what a yank gives back after kills, alone or in a row.
#include "kill_buffer.h"

#include "key_chain.h"

#include <gtest/gtest.h>

#include "utf.h"

namespace tamro::detail {
namespace {

using Side = KillBuffer::Side;

std::string str(std::span<const Char> text) {
  std::string s;
  for (Char c : text) appendUtf8(s, c);
  return s;
}

TEST(KillBuffer, ConsecutiveKillsJoinOnTheirSide) {
  struct Kill {
    const char* text;
    Side side;
    bool afterOtherKey;  // a key that killed nothing came before this kill
  };
  struct {
    const char* name;
    std::vector<Kill> kills;
    const char* expected;
  } cases[] = {
      {"one kill", {{"abc", Side::After, false}}, "abc"},
      {"kills after the cursor append", {{"foo", Side::After, false}, {" bar", Side::After, false}}, "foo bar"},
      {"kills before the cursor prepend", {{"bar", Side::Before, false}, {"foo ", Side::Before, false}}, "foo bar"},
      {"mixed sides", {{"b", Side::After, false}, {"a", Side::Before, false}, {"c", Side::After, false}}, "abc"},
      {"an empty kill keeps the chain",
       {{"x", Side::After, false}, {"", Side::After, false}, {"y", Side::After, false}},
       "xy"},
      {"a key between kills starts afresh", {{"old", Side::After, false}, {"new", Side::After, true}}, "new"},
  };
  for (const auto& c : cases) {
    KillBuffer k;
    KeyChains chains;  // as a read keeps them, key by key
    for (const Kill& kill : c.kills) {
      if (kill.afterOtherKey) chains.keyDone();
      k.kill(decodeUtf8(kill.text), kill.side, chains.follows(Chain::Killed));
      chains.mark(Chain::Killed);
      chains.keyDone();
    }
    EXPECT_EQ(str(k.text()), c.expected) << c.name;
  }
}

TEST(KillBuffer, EmptyUntilAKill) {
  KillBuffer k;
  EXPECT_TRUE(k.text().empty());
}

TEST(KillBuffer, NeverHoldsMoreThanALine) {
  // Two kills joined that together are longer than the longest line.
  constexpr auto most = static_cast<std::size_t>(MaxLineCapacity);
  constexpr std::size_t half = most / 2 + 100;
  std::vector<Char> a(half, 'a'), b(half, 'b');
  KillBuffer after;
  after.kill(a, Side::After, false);
  after.kill(b, Side::After, true);
  ASSERT_EQ(after.text().size(), most);
  EXPECT_EQ(after.text().front(), 'a');
  EXPECT_EQ(after.text()[half], 'b');

  KillBuffer before;
  before.kill(a, Side::Before, false);
  before.kill(b, Side::Before, true);
  ASSERT_EQ(before.text().size(), most);
  EXPECT_EQ(before.text().front(), 'b');
  EXPECT_EQ(before.text()[half], 'a');
}

}  // namespace
}  // namespace tamro::detail
