// The Windows console layer's joining of UTF-16 units into characters.
#include <gtest/gtest.h>

#include <vector>

#include "support.h"
#include "surrogate_joiner.h"

namespace tamro::test {
namespace {

// The Windows console's records hold UTF-16 units; its layer joins them.
TEST(SurrogateJoiner, PairsMakeOneCharacter) {
  // The expected character of a pair is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, while a unit
  // without its partner becomes 0xFFFD and keeps its own key code.
  struct {
    const char* name;
    Batches batches;
    std::vector<KeyPress> keys;
  } cases[] = {
      {"a pair", {{down(0xD83D, 0xE7), down(0xDE00, 0xE7)}}, {{0x1F600, 0xE7}}},
      {"a pair across two batches", {{down(0xD83D, 0), up(0xD83D, 0)}, {down(0xDE00, 0)}}, {{0x1F600, 0}}},
      {"a lone high unit", {{down(0xD83D, 0x41), down('b', 0x42)}}, {{0xFFFD, 0x41}, {'b', 0x42}}},
      {"a lone low unit", {{down(0xDE00, 0x41), down('b', 0x42)}}, {{0xFFFD, 0x41}, {'b', 0x42}}},
      {"two high units", {{down(0xD83D, 0), down(0xD83D, 0), down(0xDE00, 0)}}, {{0xFFFD, 0}, {0x1F600, 0}}},
      {"a high unit at the end of input", {{down(0xD83D, 0)}}, {{0xFFFD, 0}}},
  };
  for (auto& c : cases) {
    // One joiner serves all batches of a case, since a high unit ending one batch may find its low
    // unit in the next.
    detail::SurrogateJoiner joiner;
    std::vector<InputRecord> out;
    for (const auto& batch : c.batches) joiner.join(batch, out);
    // Must come after the last batch: only then is a high unit still waiting known to be alone.
    joiner.finish(out);
    std::vector<KeyPress> keys;
    for (const InputRecord& r : out) {
      // Key releases are left out of the comparison; the one between the two halves in the second
      // case must not part them.
      if (r.keyDown) keys.push_back({r.unicodeChar, r.virtualKeyCode});
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

}  // namespace
}  // namespace tamro::test
