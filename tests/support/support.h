// Test support: everything in fake_console.h, the one-key case the
// insertion and editing tables share, and the check that a terminal shows
// the view.
#pragma once

#include <gtest/gtest.h>

#include "fake_console.h"

namespace tamro::test {

// One key pressed on a line set up by `before`: what it must draw and where
// it must leave the line.
struct KeyCase {
  const char* name;
  Keys before;
  Keys key;
  std::string drawn;
  State after;  // length, cursor, viewstart, viewwidth
};

// On a line as ReadLine starts it (a TerminalLine for the terminal rule).
template <typename L = LineSession>
void expectKeyCase(const KeyCase& c) {
  L line(c.before);
  line.drawn();
  line.press(c.key);
  EXPECT_EQ(line.drawn(), c.drawn) << c.name;
  EXPECT_EQ(line.state(), c.after) << c.name;
}

// Presses `keys` on `line`, feeding what each key draws to `screen`.
inline void pressOnScreen(LineSession& line, FixedScreen& screen, const Keys& keys) {
  for (const KeyPress& k : keys) {
    line.press(k);
    screen.feed(line.drawn());
  }
}

// A terminal fed all that `line` drew shows the view, the cursor at its
// column.
inline void expectScreenShowsView(LineSession& line, const FixedScreen& screen, const char* name) {
  State s = line.state();
  EXPECT_EQ(screen.col, line.access().widthBetween(s.viewstart, s.cursor)) << name;
  EXPECT_EQ(screen.row(), viewOf(line.b).text) << name;
}

}  // namespace tamro::test
