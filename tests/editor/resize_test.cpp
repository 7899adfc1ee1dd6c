// Redraw on resize: a fitted view drawn again on a row of its own when the
// terminal changes size, and nothing drawn when the setting is off.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

struct ResizeSession : FakeSession {
  explicit ResizeSession(bool redraw, int width = 80) {
    console.width = width;
    setting(editor, &detail::Settings::viewColumns, FitTerminal);
    setting(editor, &detail::Settings::redrawOnResize, redraw);
  }
  void resize(int columns) { console.batches.push_back({resizedTo(columns)}); }
  // `keys` in as many batches as they need.
  void type(const Keys& keys) {
    for (std::size_t i = 0; i < keys.size(); i += detail::InputBatch)
      batch(Keys(keys.begin() + static_cast<std::ptrdiff_t>(i),
                 keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + detail::InputBatch))));
  }
};

// A fresh row: blanked to the terminal's last column, then the prompt and
// the view fitted to `columns`.
std::string freshRow(int columns) { return "\n" + sp(columns - 1) + "\r> "; }

TEST(RedrawOnResize, DrawsTheLineAgainFittedToEachNewWidth) {
  ResizeSession s(true);
  s.type(text(LongLetters));
  s.resize(50);
  s.resize(100);
  s.type(times(10, LeftKey) + EnterKey);
  EXPECT_EQ(s.getLine("> ").text, LongLetters);
  std::string drawn = s.drawn();
  // 80 columns: a view of 77, 76 characters shown before the cursor at the end.
  // 50: 47 and 46; 100: 97 and 96, every character from the 25th on.
  std::string at50 = freshRow(50) + LongLetters.substr(120 - 46);
  std::string at100 = freshRow(100) + LongLetters.substr(120 - 96);
  EXPECT_NE(drawn.find(at50 + at100 + bs(10)), std::string::npos) << drawn;
  EXPECT_EQ(s.console.watching, 0) << "watched only while the line is read";
}

TEST(RedrawOnResize, TheCursorStaysWhereItWas) {
  ResizeSession s(true);
  s.type(text("hello world") + times(6, LeftKey));
  s.resize(60);
  s.type({EnterKey});
  s.getLine("> ");
  std::string drawn = s.drawn();
  EXPECT_EQ(drawn.substr(drawn.rfind('\r')), "\r> hello world" + bs(6) + "\n");
}

TEST(RedrawOnResize, OffOrInAViewOfFixedWidthNothingIsDrawn) {
  for (bool fitted : {true, false}) {
    ResizeSession s(!fitted);  // fitted and off, or on in a view of 60
    if (!fitted) setting(s.editor, &detail::Settings::viewColumns, 60);
    s.type(text("abc"));
    s.resize(50);
    s.type({EnterKey});
    s.getLine("> ");
    EXPECT_EQ(s.drawn(), "> abc\n") << fitted;
    EXPECT_EQ(s.console.watching, 0);
  }
}

TEST(RedrawOnResize, DuringASearch) {
  ScopedBinding search(KeyMap, Ctrl('R'), KeyFuncSearchBack);
  ResizeSession s(true);
  s.editor.history.add("make all");
  s.type(text("\x12") + text("ma"));
  s.resize(40);
  s.type({EnterKey});
  EXPECT_EQ(s.getLine("> ").text, "make all");
  std::string drawn = s.drawn();
  std::size_t row = drawn.find(freshRow(40).substr(0, 41));
  ASSERT_NE(row, std::string::npos) << drawn;
  EXPECT_NE(drawn.find("(search)'ma': make all", row), std::string::npos) << drawn;
}

}  // namespace
}  // namespace tamro::test
