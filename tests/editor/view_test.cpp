// The cursor primitives: moving by any number of characters and replacing
// the whole line, with the exact bytes, where they leave the cursor and the
// view, and what a terminal then shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <variant>

#include "support.h"
#include "view.h"

namespace tamro::test {
namespace {

struct MoveTo {
  std::ptrdiff_t to;
};
struct Replace {
  std::string chars;
  std::ptrdiff_t to;
};

struct PrimitiveCase {
  const char* name;
  Keys before;
  std::variant<MoveTo, Replace> op;
  std::string drawn;
  State after;
};

const PrimitiveCase cases[] = {
    // Moves inside the view draw or backspace over what they pass.
    {"left inside the view", text("abcdef"), MoveTo{2}, bs(4), {6, 2, 0, 60}},
    {"right inside the view", text("abcdef") + HomeKey + RightKey, MoveTo{5}, "bcde", {6, 5, 0, 60}},
    {"over wide characters", text("a" + W + W2 + "b"), MoveTo{1}, bs(5), {4, 1, 0, 60}},
    {"to where it stands", text("abc"), MoveTo{3}, "", {3, 3, 0, 60}},
    {"clamped to the end", text("abc") + HomeKey, MoveTo{1000}, "abc", {3, 3, 0, 60}},
    {"clamped to the start", text("abc"), MoveTo{-5}, bs(3), {3, 0, 0, 60}},
    {"right to column 59", text(Long) + HomeKey, MoveTo{59}, Long.substr(0, 59), {100, 59, 0, 60}},

    // Left of the view, the view starts at the target.
    {"left of the view",
     text(Long) + HomeKey + EndKey,
     MoveTo{10},
     bs(59) + Long.substr(10, 59) + " " + bs(60),
     {100, 10, 10, 60}},
    // Right of it, the view ends just after the target.
    {"right of the view", text(Long) + HomeKey, MoveTo{80}, Long.substr(21, 59) + " \b", {100, 80, 21, 60}},
    {"right of the view over wide characters",
     text(rep(W, 40)) + HomeKey,
     MoveTo{35},
     rep(W, 29) + " \b",
     {40, 35, 6, 60}},

    // Replacing the line redraws the view and erases what is left over.
    {"a shorter line", text("abc"), Replace{"xy", 2}, bs(3) + "xy \b", {2, 2, 0, 60}},
    {"a longer line, cursor at the start", text("ab"), Replace{"hello", 0}, bs(2) + "hello" + bs(5), {5, 0, 0, 60}},
    {"cursor clamped to the new end", text("ab"), Replace{"xyz", 10}, bs(2) + "xyz", {3, 3, 0, 60}},
    {"an empty line", text("abc") + LeftKey, Replace{"", 0}, bs(2) + sp(3) + bs(3), {0, 0, 0, 60}},
    {"past the view scrolls as End does", text("ab"), Replace{Long, 100}, bs(2) + Long.substr(41), {100, 100, 41, 60}},
    {"from a scrolled view to a short line",
     text(Long) + HomeKey + EndKey,
     Replace{"xyz", 3},
     bs(59) + "xyz" + sp(56) + bs(56),
     {3, 3, 0, 60}},
    {"wide over narrow", text("abcd"), Replace{W + W2, 1}, bs(4) + W + W2 + bs(2), {2, 1, 0, 60}},
};

void apply(LineSession& line, const std::variant<MoveTo, Replace>& op) {
  if (const auto* m = std::get_if<MoveTo>(&op)) {
    detail::moveCursor(line.access(), m->to);
  } else {
    const auto& r = std::get<Replace>(op);
    std::vector<Char> chars = detail::decodeUtf8(r.chars);
    ASSERT_TRUE(detail::replaceLine(line.access(), chars, r.to));
  }
}

TEST(Cursor, EachPrimitiveWritesExactlyItsBytes) {
  for (const PrimitiveCase& c : cases) {
    LineSession line(c.before);
    line.drawn();
    apply(line, c.op);
    EXPECT_EQ(line.drawn(), c.drawn) << c.name;
    EXPECT_EQ(line.state(), c.after) << c.name;
  }
}

// On a terminal, the cursor ends at the view column of `cursor` and the row
// shows the view.
TEST(Cursor, TheScreenShowsTheView) {
  for (const PrimitiveCase& c : cases) {
    LineSession line;
    FixedScreen screen;
    pressOnScreen(line, screen, c.before);
    apply(line, c.op);
    screen.feed(line.drawn());
    expectScreenShowsView(line, screen, c.name);
  }
}

// Short drawing: Home on a line whose view starts at its beginning only
// backspaces; a scrolled view is drawn again as without it.
TEST(Cursor, HomeWithShortDrawingOnlyBackspacesWhenNothingScrolls) {
  struct Case {
    const char* name;
    Keys before;
    std::optional<std::string> drawn;  // with short drawing; nothing: as without it
  };
  const Case homes[] = {
      {"a line that fits", text("hello world"), bs(11)},
      {"wide characters", text("a" + W + "b") + LeftKey, bs(3)},
      {"at the start already", text("abc") + HomeKey, ""},
      {"a scrolled view", text(Long), std::nullopt},
      {"the view's start, scrolled", text(Long) + times(45, LeftKey), std::nullopt},
  };
  for (const Case& c : homes) {
    std::string drawn[2];
    for (bool on : {false, true}) {
      LineSession line;
      line.line.settings.shortDrawing = on;
      FixedScreen screen;
      pressOnScreen(line, screen, c.before);
      line.press(HomeKey);
      drawn[on] = line.drawn();
      screen.feed(drawn[on]);
      expectScreenShowsView(line, screen, c.name);
      EXPECT_EQ(line.state().cursor, 0) << c.name;
    }
    EXPECT_EQ(drawn[1], c.drawn.value_or(drawn[0])) << c.name;
  }
}

// Short drawing: keys that insert and come together are drawn once, from
// what the row showed before them to what it shows after; the row and the
// cursor end as key-by-key drawing leaves them, in fewer bytes, and a line
// that fills rings once.
TEST(Paste, WithShortDrawingIsDrawnOnceFromBeforeToAfter) {
  struct Case {
    const char* name;
    LineStart start;
    std::string pasted;
  };
  const std::string two = rep("abcdefghij", 20);
  const Case pastes[] = {
      {"at the end, scrolling", {}, two},
      {"in the middle", {"hello world", 6}, "XY"},
      {"the same as after the cursor", {"hello", 3}, "lo"},
      {"wide characters into a scrolled view", {Long, 70}, rep(W + "a", 10)},
      {"more than the line holds", {Long, 100}, two},
  };
  for (const Case& c : pastes) {
    std::string drawn[2];
    FixedScreen screens[2];
    for (bool on : {false, true}) {
      FakeSession s;
      setting(s.editor, &detail::Settings::shortDrawing, on);
      s.console.queued = true;  // every batch is there at once
      Keys keys = text(c.pasted);
      for (std::size_t k = 0; k < keys.size(); k += detail::InputBatch) {
        s.batch(Keys(keys.begin() + static_cast<std::ptrdiff_t>(k),
                     keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), k + detail::InputBatch))));
      }
      s.batch({LeftKey});  // a key after them, drawn as always
      detail::readLine(s.editor, "> ", c.start);
      std::string out = s.console.output;
      ASSERT_EQ(out.back(), '\n');
      out.pop_back();
      drawn[on] = out;
      screens[on].feed(out);
    }
    EXPECT_EQ(screens[1].row(), screens[0].row()) << c.name;
    EXPECT_EQ(screens[1].col, screens[0].col) << c.name;
    EXPECT_LT(drawn[1].size(), drawn[0].size()) << c.name;
    EXPECT_EQ(std::count(drawn[1].begin(), drawn[1].end(), '\a'),
              std::min<std::ptrdiff_t>(1, std::count(drawn[0].begin(), drawn[0].end(), '\a')))
        << c.name;
  }
}

// ---- Jump scrolling ----

// A key script on a line with jump scrolling, under either width rule: after
// every key the row shows the view and the cursor stands inside it, at its
// column; a scroll puts the cursor in the view's middle. Returns the bytes
// the keys drew.
template <typename Line, typename Screen>
std::size_t jumpScrolled(const Keys& keys, std::string (*viewText)(ReadLineBuffer&), const char* name) {
  Line line;
  setting(line.editor, &detail::Settings::jumpScroll, true);
  detail::startLine(line.line);
  Screen screen;
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    State before = line.state();
    line.press(keys[k]);
    std::string drawn = line.drawn();
    bytes += drawn.size();
    screen.feed(drawn);
    State s = line.state();
    std::ptrdiff_t column = line.access().widthBetween(s.viewstart, s.cursor);
    EXPECT_EQ(screen.row(), viewText(line.b)) << name << ", key " << k;
    EXPECT_EQ(screen.col, column) << name << ", key " << k;
    EXPECT_LT(column, s.viewwidth) << name << ", key " << k;
    if (s.viewstart != before.viewstart && s.viewstart > 0) {  // scrolled: to the middle, or as near as fits
      EXPECT_LE(column, s.viewwidth / 2) << name << ", key " << k;
      EXPECT_GE(column, s.viewwidth / 2 - 2) << name << ", key " << k;
    }
    if (::testing::Test::HasFailure()) return bytes;
  }
  return bytes;
}

std::string fixedViewText(ReadLineBuffer& b) { return viewOf(b).text; }

TEST(JumpScroll, TheViewScrollsByHalfAndTheScreenShowsItUnderBothRules) {
  const std::string ascii = rep("abcdefghijklmnopqrstuvwxy", 8);  // 200 characters
  const std::string wide = rep("a" + W + "bc" + W2, 40);
  struct Case {
    const char* name;
    Keys keys;
  };
  const Case scripts[] = {
      {"typing at the end", text(ascii)},
      {"Left then Right over the line", text(ascii) + times(200, LeftKey) + times(200, RightKey)},
      {"Home, End and back", text(ascii) + HomeKey + EndKey + times(3, Keys{HomeKey, EndKey})},
      {"wide characters", text(wide) + times(200, LeftKey) + times(150, RightKey) + EndKey},
      {"typing and deleting in the middle", text(ascii) + HomeKey + times(70, RightKey) + text(rep(W + "x", 20)) +
                                                times(30, DeleteKey) + times(80, BackspaceKey)},
      {"backspacing from the end", text(ascii) + times(150, BackspaceKey)},
  };
  for (const Case& c : scripts) {
    jumpScrolled<LineSession, FixedScreen>(c.keys, fixedViewText, c.name);
    jumpScrolled<TerminalLine, TerminalScreen>(c.keys, terminalViewOf, c.name);
  }
}

// Typing a long line, and moving over it, costs a few bytes a key: the view
// is drawn again once every half view, not at every column.
TEST(JumpScroll, ALongLineCostsAFewBytesAKey) {
  const std::string ascii = rep("abcdefghijklmnopqrstuvwxy", 8);  // 200 characters
  struct Case {
    const char* name;
    Keys before;
    Keys keys;
  };
  const Case keys[] = {
      {"typing 200 characters", {}, text(ascii)},
      {"Left over them", text(ascii), times(200, LeftKey)},
      {"Right over them", text(ascii) + HomeKey, times(200, RightKey)},
  };
  for (const Case& c : keys) {
    for (bool jump : {false, true}) {
      LineSession line;
      setting(line.editor, &detail::Settings::jumpScroll, jump);
      detail::startLine(line.line);
      line.press(c.before);
      line.drawn();
      line.press(c.keys);
      double perKey = static_cast<double>(line.drawn().size()) / static_cast<double>(c.keys.size());
      if (jump) {
        EXPECT_LE(perKey, 5.0) << c.name;
      } else {
        EXPECT_GT(perKey, 10.0) << c.name;  // the view drawn again at every column
      }
    }
  }
}

TEST(Cursor, ALineThatDoesNotFitChangesNothing) {
  LineSession line(text("abc"));
  line.drawn();
  std::vector<Char> chars(256, 'x');
  EXPECT_FALSE(detail::replaceLine(line.access(), chars, 0));
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), "abc");
  chars.pop_back();
  EXPECT_TRUE(detail::replaceLine(line.access(), chars, 0));
  EXPECT_EQ(line.state(), (State{255, 0, 0, 60}));
}

}  // namespace
}  // namespace tamro::test
