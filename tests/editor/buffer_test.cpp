// The edit buffer: insertion, deletion, repaint and text conversion.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

// Filling to 254 and then adding one lands exactly on the limit, so an off-by-one in the room
// check fails here in either direction. InsertString tells a refusal (-1) from inserting nothing
// (0), and callers need both.
TEST(Buffer, CapacityIs255Characters) {
  LineSession line;
  ASSERT_EQ(line.b.InsertString(0, std::string(254, 'a')), 254);
  EXPECT_EQ(line.b.InsertString(254, "b"), 1);
  EXPECT_EQ(line.state().length, 255);

  // Full: any non-empty insertion is refused whole, an empty one succeeds.
  EXPECT_EQ(line.b.InsertString(0, "c"), -1);
  Char one[] = {'c'};
  EXPECT_FALSE(line.b.Insert(255, one));
  EXPECT_TRUE(line.b.Insert(255, {}));
  EXPECT_EQ(line.b.InsertString(3, ""), 0);
  EXPECT_EQ(line.b.String(), std::string(254, 'a') + "b");
}

// 250 + 6 is 256, one over the limit. Five of the six characters would fit, yet none may go in.
TEST(Buffer, InsertStringNeverInsertsAPrefix) {
  LineSession line;
  ASSERT_EQ(line.b.InsertString(0, std::string(250, 'a')), 250);
  EXPECT_EQ(line.b.InsertString(0, "123456"), -1);
  EXPECT_EQ(line.b.String(), std::string(250, 'a'));
}

// Inserting at 1 must move the "d" from index 1 to index 3 before the new cells are written, or it
// would be lost.
TEST(Buffer, InsertShiftsTheTail) {
  LineSession line;
  line.b.InsertString(0, "ad");
  Char bc[] = {'b', 'c'};
  EXPECT_TRUE(line.b.Insert(1, bc));
  EXPECT_EQ(line.b.String(), "abcd");
  EXPECT_EQ(line.state(), (State{4, 0, 0, 60}));  // the cursor does not move
}

// Decoding resumes one byte after a bad one, so the count of U+FFFD equals the count of bad bytes:
// E4 B8 gives two, not one for the whole cut sequence.
TEST(Buffer, InsertStringDecodesEachMalformedByteAsReplacement) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xE4\xB8", "\uFFFD\uFFFD"},                      // a 3-byte sequence cut after 2 bytes
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80", "\uFFFD"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
  };
  for (const auto& c : cases) {
    LineSession line;
    line.b.InsertString(0, c.in);
    EXPECT_EQ(line.b.String(), c.out) << c.in;
  }
}

// Positions count characters while the result counts columns: a is 0, the wide character 1, the
// mark 2, b 3. A result of 0 can mean a refusal or a removed mark, so the text or length is
// checked as well.
TEST(Buffer, DeleteReturnsTheRemovedWidth) {
  LineSession line;
  line.b.InsertString(0, "a" + W + Acute + "b");
  EXPECT_EQ(line.b.Delete(4, 1), 0);  // at the end: refused
  EXPECT_EQ(line.b.Delete(3, 2), 0);  // reaching past the end: refused whole, not clipped
  EXPECT_EQ(line.state().length, 4);
  EXPECT_EQ(line.b.Delete(2, 1), 0);  // a combining mark: removed, width 0
  EXPECT_EQ(line.b.String(), "a" + W + "b");
  EXPECT_EQ(line.b.Delete(1, 1), 2);
  EXPECT_EQ(line.b.String(), "ab");
  EXPECT_EQ(line.b.Delete(0, 2), 2);
  EXPECT_EQ(line.b.String(), "");
}

TEST(Buffer, OutOfRangeArgumentsChangeNothing) {
  LineSession line;
  line.b.InsertString(0, "abc");
  Char x[] = {'x'};
  EXPECT_FALSE(line.b.Insert(-1, x));
  EXPECT_FALSE(line.b.Insert(4, x));
  EXPECT_EQ(line.b.Delete(-1, 1), 0);
  EXPECT_EQ(line.b.Delete(1, -1), 0);
  // A range check that added position and count would overflow here.
  EXPECT_EQ(line.b.Delete(1, PTRDIFF_MAX), 0);
  EXPECT_EQ(line.b.InsertString(-5, "x"), -1);
  line.b.Repaint(-1, 0);
  line.b.Repaint(4, 0);
  EXPECT_EQ(line.drawn(), "");
  EXPECT_EQ(line.b.String(), "abc");
}

// The view is 60 columns and drawing stops at 59, so a wide character at column 58 is left out
// while one at 57 just fits. The second argument is the number of columns to blank after the text;
// the backspaces are the columns drawn plus that number. For "abc" from 1 with 2 that is 2 + 2 =
// 4, and from 2 with -1 it is 1 - 1 = 0, leaving the cursor after the "c".
TEST(Buffer, RepaintDrawsUpToTheRightEdge) {
  struct {
    const char* name;
    std::string line;
    std::ptrdiff_t pos, del;
    std::string drawn;
  } cases[] = {
      {"at the end", "abc", 3, 0, ""},
      {"70 characters", rep("x", 70), 0, 0, rep("x", 59) + bs(59)},
      {"wide at column 58", rep("x", 58) + W, 0, 0, rep("x", 58) + bs(58)},
      {"wide at column 57", rep("x", 57) + W + "y", 0, 0, rep("x", 57) + W + bs(59)},
      {"mark at column 59", rep("x", 59) + Acute + "yz", 0, 0, rep("x", 59) + Acute + bs(59)},
      {"erase after", "abc", 1, 2, "bc" + sp(2) + bs(4)},
      {"after an insertion", "abc", 2, -1, "c"},
      {"erase at most 512 columns", "abc", 1, PTRDIFF_MAX, "bc" + sp(512) + bs(514)},
  };
  for (const auto& c : cases) {
    LineSession line;
    line.b.InsertString(0, c.line);
    line.b.Repaint(c.pos, c.del);
    EXPECT_EQ(line.drawn(), c.drawn) << c.name;
  }
}

TEST(Buffer, StringIsUtf8) {
  LineSession line;
  EXPECT_EQ(line.b.String(), "");
  line.b.InsertString(0, "a\u4E00");
  EXPECT_EQ(line.b.String(), "a\xE4\xB8\x80");
  // Cells that UTF-8 cannot carry come out as U+FFFD.
  Char odd[] = {0xD800, 0x110000, -1};
  // Insert takes the cells unchecked; the replacement happens when String converts them.
  line.b.Insert(0, odd);
  EXPECT_EQ(line.b.String(), "\uFFFD\uFFFD\uFFFDa\u4E00");
}

// The range is half-open and sums columns: 1 + 2 + 0 + 1 = 4 for the whole line, 2 + 0 for [1, 3).
// A reversed range is empty.
TEST(Buffer, WidthBetweenSumsTheCells) {
  LineSession line;
  line.b.InsertString(0, "a" + W + Acute + "b");
  auto b = line.access();
  EXPECT_EQ(b.widthBetween(0, 4), 4);
  EXPECT_EQ(b.widthBetween(1, 3), 2);
  EXPECT_EQ(b.widthBetween(3, 1), 0);
  EXPECT_EQ(b.widthBetween(-10, 1000), 4);  // clamped to the cells
}

}  // namespace
}  // namespace tamro::test
