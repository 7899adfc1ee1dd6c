// Inputrc notation: quoted sequences and key names to bytes, the bytes to
// keys through the terminal's decoder, and mode strings as shown.
#include "key_sequence.h"

#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

using detail::decodeKeys;
using detail::keyNameBytes;
using detail::modeStringText;
using detail::translateSequence;

// Each row passes when the error is empty and the bytes match exactly. Raw strings keep the
// backslashes for translateSequence to interpret, so \C-x arrives as four characters and comes
// back as the one byte 0x18 (0x78 & 0x1F).
TEST(KeySequence, EscapesGiveTheirBytes) {
  struct Case {
    const char* text;
    // Expected bytes such as "\x1b" "f" are split because a C++ hex escape takes every hex digit
    // after it, so "\x1bf" would be one oversized value.
    std::string bytes;
  } cases[] = {
      {R"(\C-x\C-r)", "\x18\x12"},
      {R"(\C-a)", "\x01"},
      {R"(\C-?)", "\x7f"},
      {R"(\e[A)", "\x1b[A"},
      {R"(\M-f)",
       "\x1b"
       "f"},
      {R"(\M-\C-y)", "\x1b\x19"},
      {R"(\C-\M-y)", "\x1b\x19"},
      {R"(\a\b\d\f\n\r\t\v)", "\a\b\x7f\f\n\r\t\v"},
      {R"(\\\"\')", "\\\"'"},
      {R"(\177)", "\x7f"},
      {R"(\0331)",
       "\x1b"
       "1"},  // three octal digits at most
      {R"(\x7f)", "\x7f"},
      {R"(\x1b[3~)", "\x1b[3~"},
      {R"(\xg)", "xg"},  // no hex digit: the letter itself
      {R"(\q)", "q"},    // any other escape: the character
      {"é", "é"},
  };
  for (const Case& c : cases) {
    detail::SequenceBytes r = translateSequence(c.text);
    EXPECT_EQ(r.error, "") << c.text;
    EXPECT_EQ(r.bytes, c.bytes) << c.text;
  }
  // Input that ends where a character is still due must fail and give no bytes at all: even the
  // abc before the trailing backslash is dropped.
  for (const char* bad : {R"(abc\)", R"(\C-)", R"(\M-)"}) {
    detail::SequenceBytes r = translateSequence(bad);
    EXPECT_NE(r.error, "") << bad;
    EXPECT_EQ(r.bytes, "") << bad;
  }
}

// Prefixes and names match in any case, and prefixes stack. In "C--" the second dash is the key
// itself: 0x2D & 0x1F gives 0x0D.
TEST(KeySequence, KeyNamesGiveTheirBytes) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Control-u", "\x15"},
      {"C-u", "\x15"},
      {"ctrl-U", "\x15"},
      {"Meta-f",
       "\x1b"
       "f"},
      {"M-Rubout", "\x1b\x7f"},
      {"Meta-Control-h", "\x1b\x08"},
      {"Rubout", "\x7f"},
      {"DEL", "\x7f"},
      {"Del", "\x7f"},
      {"Esc", "\x1b"},
      {"Escape", "\x1b"},
      {"LFD", "\n"},
      {"Newline", "\n"},
      {"Ret", "\r"},
      {"Return", "\r"},
      {"Space", " "},
      {"Spc", " "},
      {"TAB", "\t"},
      {"a", "a"},
      {"C--", "\x0d"},
  };
  for (const Case& c : cases) {
    detail::SequenceBytes r = keyNameBytes(c.name);
    EXPECT_EQ(r.error, "") << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
  }
  // A valid prefix does not rescue an unknown name, and é has no control byte to map to.
  for (const char* bad : {"Bogus", "Control-Bogus", "Control-é"}) EXPECT_NE(keyNameBytes(bad).error, "") << bad;
}

TEST(KeySequence, BytesDecodeAsTheTerminalsKeys) {
  EXPECT_EQ(decodeKeys("\x1b[A"), (Keys{{0, vk::Up}}));
  EXPECT_EQ(decodeKeys("\x1bOH"), (Keys{{0, vk::Home}}));
  // The 5 is the terminal's modifier parameter, one more than the modifier bits: 1 + 4 for Ctrl.
  EXPECT_EQ(decodeKeys("\x1b[1;5D"), (Keys{{0, vk::Left, Modifiers::Ctrl}}));
  // With nothing after it, ESC is the Escape key; followed by f, as below, it becomes Alt on that
  // key.
  EXPECT_EQ(decodeKeys("\x1b"), (Keys{{0x1B, vk::Escape}}));
  EXPECT_EQ(decodeKeys("\x1b"
                       "f"),
            (Keys{{'f', 'F', Modifiers::Alt}}));
  EXPECT_EQ(decodeKeys("\x18\x12").size(), 2U);
  EXPECT_EQ(decodeKeys("\r"), (Keys{{0x0D, vk::Return}}));
}

// The flag decides whether text between \1 and \2 survives; the markers themselves go either way.
// The final space follows the last \2, so both results keep it.
TEST(KeySequence, ModeStringsKeepTheirSequencesOnlyInColour) {
  EXPECT_EQ(modeStringText(R"(\1\e[1m\2(ins)\1\e[0m\2 )", false), "(ins) ");
  EXPECT_EQ(modeStringText(R"(\1\e[1m\2(ins)\1\e[0m\2 )", true), "\x1b[1m(ins)\x1b[0m ");
  EXPECT_EQ(modeStringText("(cmd)", false), "(cmd)");
  EXPECT_EQ(modeStringText(R"(\1\e[6 q)", false), "");  // an unclosed \1 hides the rest
}

}  // namespace
}  // namespace tamro::test
