// Positions, counts and key function results are as wide as a pointer: on a
// 64-bit build they hold values whose low 32 bits alone would mean something
// else. The library must take them whole, never cut to `int` (or to `long`
// or DWORD, which stay 32-bit on 64-bit Windows).
#include <gtest/gtest.h>

#include <cstdint>

#include "support.h"

namespace tamro::test {
namespace {

static_assert(sizeof(std::ptrdiff_t) == sizeof(void*));
static_assert(sizeof(KeyFuncResult) == sizeof(void*), "a key function may return a pointer-sized value");

// Far outside any line; on a 64-bit build 2^32 + low, which cut to 32 bits
// is `low`. A 32-bit build has no such value and gets a large one instead.
constexpr std::ptrdiff_t wide(std::ptrdiff_t low) {
  if constexpr (sizeof(std::ptrdiff_t) > 4) {
    return (std::ptrdiff_t{1} << 32) + low;
  } else {
    return (std::ptrdiff_t{1} << 30) + low;
  }
}

constexpr Char X[] = {'x'};

TEST(WordSize, WideArgumentsAreNotCutShort) {
  using Call = void (*)(ReadLineBuffer&);
  struct {
    const char* name;
    Call call;
    std::string drawn;
  } cases[] = {
      {"Insert far right", [](ReadLineBuffer& b) { EXPECT_FALSE(b.Insert(wide(1), X)); }, ""},
      {"Insert far left", [](ReadLineBuffer& b) { EXPECT_FALSE(b.Insert(1 - wide(0), X)); }, ""},
      {"InsertString far right", [](ReadLineBuffer& b) { EXPECT_EQ(b.InsertString(wide(0), "x"), -1); }, ""},
      {"Delete a wide count", [](ReadLineBuffer& b) { EXPECT_EQ(b.Delete(0, wide(1)), 0); }, ""},
      {"Delete far right", [](ReadLineBuffer& b) { EXPECT_EQ(b.Delete(wide(0), 1), 0); }, ""},
      {"Delete far left", [](ReadLineBuffer& b) { EXPECT_EQ(b.Delete(1 - wide(0), 1), 0); }, ""},
      {"Repaint far right", [](ReadLineBuffer& b) { b.Repaint(wide(0), 0); }, ""},
      // Erasing stops at 512 columns, as for any huge count.
      {"Repaint a wide erase", [](ReadLineBuffer& b) { b.Repaint(0, wide(2)); }, "abc" + sp(512) + bs(515)},
  };
  for (const auto& c : cases) {
    LineSession line;
    line.b.InsertString(0, "abc");
    c.call(line.b);
    EXPECT_EQ(line.drawn(), c.drawn) << c.name;
    EXPECT_EQ(line.b.String(), "abc") << c.name;
  }
}

// Only Enter itself ends the line; a result whose low bits are Enter's keeps
// the loop going.
TEST(WordSize, AKeyFunctionResultIsComparedWhole) {
  ScopedBinding<Char> q(KeyMap, 'q', [](ReadLineBuffer&) -> KeyFuncResult { return wide(Enter); });
  FakeSession s;
  s.batch(text("aqb") + EnterKey);
  EXPECT_EQ(s.readLine(), "ab");
}

}  // namespace
}  // namespace tamro::test
