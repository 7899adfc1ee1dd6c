// Test support: everything in fake_console.h, and the one-key case the
// insertion and editing tables share.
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

inline void expectKeyCase(const KeyCase& c) {
  Line line(c.before);
  line.drawn();
  line.press(c.key);
  EXPECT_EQ(line.drawn(), c.drawn) << c.name;
  EXPECT_EQ(line.state(), c.after) << c.name;
}

}  // namespace tamro::test
