// Control characters never reach the console: typing a C0 or C1 control
// inserts nothing, and a cell holding a control (an unbound DEL typed, or
// one a program put in with Insert or InsertString) is drawn as the
// one-column placeholder '?', wherever a cell is drawn.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

// True when `bytes` hold nothing a terminal would act on but backspace and BEL.
bool onlyPlainControls(std::string_view bytes) {
  for (Char c : detail::decodeUtf8(bytes)) {
    if ((c < 0x20 && c != '\b' && c != '\a') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
  }
  return true;
}

TEST(Controls, UnboundDelIsInsertedAndDrawnAsThePlaceholder) {
  ScopedBinding del(KeyMap, 0x7F, nullptr);
  LineSession line(text("ab"));
  line.drawn();
  line.press(Keys{{0x7F, 0}});
  EXPECT_EQ(line.drawn(), "?");
  EXPECT_EQ(line.b.String(), "ab\x7f");
}

TEST(Controls, ACellHoldingOneIsDrawnAsThePlaceholder) {
  // ESC [ 2 J would erase the screen, BEL ring, DEL and BS move, U+009B
  // (CSI) start a sequence; each cell counts one column.
  const std::string Hostile = "a\x1b[2Jb\a\x7f\u009b\b";
  const std::string Escs = rep("\x1b", 70);
  struct {
    const char* name;
    std::string line;  // put in by InsertString, cursor at its start
    Keys keys;
    std::string drawn;
  } cases[] = {
      {"End", Hostile, {EndKey}, "a?[2Jb????"},
      {"Right", Hostile, {RightKey, RightKey}, "a?"},
      {"Home repaints", Hostile, {HomeKey}, "a?[2Jb???? " + bs(11)},
      {"Delete repaints the rest", Hostile, {DeleteKey}, "?[2Jb???? " + bs(10)},
      {"NUL takes no column and is not sent", std::string("a\0b", 3), {EndKey}, "ab"},
      {"End scrolls", Escs, {EndKey}, BEL + rep("?", 59)},
      {"Right scrolls", Escs, times(60, RightKey), rep("?", 59) + bs(59) + rep("?", 59) + " \b"},
      {"Left at the left edge scrolls", Escs, EndKey + times(60, LeftKey),
       BEL + rep("?", 59) + bs(59) + rep("?", 59) + " " + bs(60)},
  };
  for (const auto& c : cases) {
    LineSession line;
    ASSERT_GE(line.b.InsertString(0, c.line), 0) << c.name;
    line.press(c.keys);
    std::string drawn = line.drawn();
    EXPECT_EQ(drawn, c.drawn) << c.name;
    EXPECT_TRUE(onlyPlainControls(drawn)) << c.name;
    EXPECT_EQ(column(drawn), line.access().widthBetween(line.state().viewstart, line.state().cursor)) << c.name;
  }
}

TEST(Controls, RepaintDrawsThePlaceholder) {
  LineSession line;
  line.b.InsertString(0, "x\x1b]0;title\a\u009d");
  line.b.Repaint(0, 0);
  EXPECT_EQ(line.drawn(), "x?]0;title??" + bs(12));
}

}  // namespace
}  // namespace tamro::test
