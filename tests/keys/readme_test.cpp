// The key binding example of README.md, compiled from the README itself (the
// build copies the C++ block under "## Rebinding a key" into
// readme_example.inc) and checked to do what the README says. A binary of
// its own, since it changes the process's key tables for good.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

void bindAsTheReadmeShows(){
#include "readme_example.inc"
}

TEST(ReadmeExample, CtrlOEndsTheLineEnterDoesNothingUpGoesToTheStart) {
  bindAsTheReadmeShows();
  LineSession line(text("abc"));
  line.drawn();

  EXPECT_EQ(line.press(EnterKey), Continue);
  EXPECT_EQ(line.drawn(), "");

  EXPECT_EQ(line.press(KeyPress{0, vk::Up}), Continue);
  EXPECT_EQ(line.drawn(), bs(3) + "abc " + bs(4));
  EXPECT_EQ(line.state().cursor, 0);

  EXPECT_EQ(line.press(KeyPress{0x0F, 0x4F}), Enter);
  EXPECT_EQ(line.b.String(), "abc");
}

}  // namespace
}  // namespace tamro::test
