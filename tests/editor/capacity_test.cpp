// Lines longer than 255 characters: an editor's line capacity, and the bell
// for a character that does not fit.
#include <gtest/gtest.h>

#include "support.h"
#include "view.h"

namespace tamro::test {
namespace {

// A line as ReadLine starts it on an editor with room for `capacity`
// characters, the bell on or off.
struct LongLine : LineSession {
  LongLine(std::size_t capacity, bool bell) {
    setting(editor, &detail::Settings::lineCapacity, capacity);
    setting(editor, &detail::Settings::bellWhenFull, bell);
    detail::startLine(line);
  }
};

std::size_t bells(const std::string& drawn) {
  return static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), '\a'));
}

TEST(LineCapacity, HoldsWhatItIsSetTo) {
  struct {
    std::size_t capacity;
    int typed;
    std::ptrdiff_t kept;
  } cases[] = {{255, 300, 255}, {300, 300, 300}, {4096, 4100, 4096}, {65535, 65535, 65535}, {1, 3, 1}};
  for (const auto& c : cases) {
    LongLine line(c.capacity, false);
    line.press(times(c.typed, text("x")));
    EXPECT_EQ(line.state().length, c.kept) << c.capacity;
    EXPECT_EQ(line.b.Capacity(), static_cast<std::ptrdiff_t>(c.capacity));
    EXPECT_EQ(bells(line.drawn()), 0U) << "silent unless asked";
  }
}

TEST(LineCapacity, TheSettingIsCheckedAndTakenWhenALineStarts) {
  Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; }, [](std::string_view) {});
  EXPECT_EQ(e.GetLineCapacity(), 255U);
  EXPECT_FALSE(e.SetLineCapacity(0));
  EXPECT_FALSE(e.SetLineCapacity(65536));
  EXPECT_TRUE(e.SetLineCapacity(65535));
  EXPECT_EQ(e.GetLineCapacity(), 65535U);
  EXPECT_FALSE(e.GetBellWhenFull());
  e.SetBellWhenFull(true);
  EXPECT_TRUE(e.GetBellWhenFull());
}

// The bell sounds once for each run of characters that do not fit; a key
// that fits or does something else ends the run.
TEST(LineCapacity, TheBellRingsOncePerRun) {
  struct {
    const char* name;
    Keys keys;
    std::size_t bells;
  } cases[] = {
      {"one too many", times(301, text("x")), 1},
      {"a run of fifty", times(350, text("x")), 1},
      {"two runs", times(302, text("x")) + LeftKey + text("yy"), 2},
      {"room made again", times(301, text("x")) + BackspaceKey + text("ab"), 2},
      {"just full", times(300, text("x")), 0},
  };
  for (const auto& c : cases) {
    LongLine line(300, true);
    line.press(c.keys);
    EXPECT_EQ(bells(line.drawn()), c.bells) << c.name;
    EXPECT_EQ(line.state().length, 300) << c.name;
  }
}

// A paste arrives as full batches of keys: 300 characters into a read, all kept.
TEST(LineCapacity, APasteIsKeptWhole) {
  FakeSession s;
  setting(s.editor, &detail::Settings::lineCapacity, 4096);
  std::string pasted = rep("0123456789", 30);
  Keys keys = text(pasted) + EnterKey;
  for (std::size_t i = 0; i < keys.size(); i += detail::InputBatch)
    s.batch(Keys(keys.begin() + static_cast<std::ptrdiff_t>(i),
                 keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + detail::InputBatch))));
  EXPECT_EQ(s.readLine(), pasted);
}

// The cells grow with the line: a short line costs the same whatever the
// capacity, a long one is held whole, and the next line starts small again.
TEST(LineCapacity, TheCellsGrowWithTheLine) {
  LongLine line(65535, false);
  line.press(text("short"));
  std::size_t small = line.access().storage.capacity();
  EXPECT_LE(small, detail::EditBuffer::DefaultCells);
  line.press(times(60000, text("x")));
  EXPECT_EQ(line.state().length, 60005);
  EXPECT_LE(line.access().storage.capacity(), 65536U);
  detail::startLine(line.line);
  EXPECT_EQ(line.access().storage.capacity(), small);
}

// Text of the line's own put back in it while the cells grow: the copy is
// taken before they move.
TEST(LineCapacity, TheLinesOwnTextGoesInWhileTheCellsGrow) {
  LongLine line(1000, false);
  line.press(times(200, text("ab")));
  detail::EditBuffer& b = line.access();
  ASSERT_LT(b.storage.size(), 801U);
  EXPECT_TRUE(line.b.Insert(0, b.text()));
  EXPECT_EQ(line.b.String(), rep("ab", 400));
  EXPECT_TRUE(detail::replaceRange(b, 0, 0, b.text().subspan(0, 200)));
  EXPECT_EQ(line.b.String(), rep("ab", 500));
}

}  // namespace
}  // namespace tamro::test
