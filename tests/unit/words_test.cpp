// Word boundaries: where Ctrl+W, Alt+B, Alt+F and their kills stop.
#include "words.h"

#include <gtest/gtest.h>

#include "utf.h"

namespace tamro::detail {
namespace {

// A line written with '|' at the starting position and '^' where the
// function must stop; '|' alone when the two coincide.
struct Marked {
  std::vector<Char> line;
  std::ptrdiff_t from = -1, to = -1;
};

Marked parse(const char* marked) {
  Marked m;
  for (Char c : decodeUtf8(marked)) {
    auto here = static_cast<std::ptrdiff_t>(m.line.size());
    if (c == '|') {
      m.from = here;
    } else if (c == '^') {
      m.to = here;
    } else {
      m.line.push_back(c);
    }
  }
  if (m.to < 0) m.to = m.from;
  return m;
}

template <typename F>
void expectStops(F f, std::initializer_list<const char*> cases) {
  for (const char* c : cases) {
    Marked m = parse(c);
    EXPECT_EQ(f(m.line, m.from), m.to) << c;
  }
}

TEST(Words, SpaceWordStart) {
  expectStops(spaceWordStart, {
                                  "|", "|abc", "^abc|", "ab ^cd|",
                                  "ab ^cd|ef",      // from inside a word: its start
                                  "ab ^cd  \t|",    // trailing whitespace first
                                  "^foo.bar/baz|",  // punctuation belongs to the word
                                  "a ^\u4E00\u4E8C|",
                                  "^  |",        // only whitespace: to the start
                                  "x\u3000^y|",  // the ideographic space separates
                              });
}

TEST(Words, WordStart) {
  expectStops(wordStart, {
                             "|",
                             "^abc|",
                             "foo.^bar|",
                             "foo.^bar...|",  // back over the punctuation first
                             "foo ^b|ar",
                             "^|  foo",
                             "a_^b|",               // '_' separates words too
                             "x ^caf\u00E9|",       // letters beyond ASCII
                             "x ^e\u0301t\u00E9|",  // a combining mark is part of the word
                             "^\u4E00\u4E8C|",
                             "x\u2014^y|",  // an em dash separates
                             "x\u3001^y|",  // so does the ideographic comma
                             "^12ab|",
                         });
}

TEST(Words, WordEnd) {
  expectStops(wordEnd, {
                           "|",
                           "|abc^",
                           "|foo^.bar",
                           "foo|.bar^ baz",  // over the punctuation, then the word
                           "f|oo^ bar",
                           "|  ^",  // no word ahead: to the end
                           "|\u00E9t\u00E9^!",
                           "|\u4E00\u4E8C^ x",
                       });
}

TEST(Words, PositionsOutsideTheLineAreClamped) {
  std::vector<Char> line = decodeUtf8("ab cd");
  EXPECT_EQ(wordStart(line, 99), 3);
  EXPECT_EQ(spaceWordStart(line, 99), 3);
  EXPECT_EQ(wordEnd(line, -5), 2);
  EXPECT_EQ(wordStart(line, -5), 0);
  EXPECT_EQ(wordEnd(line, 99), 5);
}

TEST(Words, WordCharacters) {
  for (Char c : std::initializer_list<Char>{'a', 'Z', '0', 0xE9, 0x4E00, 0x0301, 0x0436, 0x1F600})
    EXPECT_TRUE(isWordChar(c)) << c;
  for (Char c : std::initializer_list<Char>{' ', '_', '-', '.', '~', 0x00, 0x1B, 0x7F, 0x85, 0x9F, 0xA0, 0x2014, 0x201C,
                                            0x2026, 0x3000, 0x3002, -1})
    EXPECT_FALSE(isWordChar(c)) << c;
}

}  // namespace
}  // namespace tamro::detail
