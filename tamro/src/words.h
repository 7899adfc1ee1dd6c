// Word boundaries in a line, for the word motion and word kill keys.
//
// Two kinds of word:
// - a space word is a run of characters that are not whitespace (Ctrl+W);
// - a word is a run of word characters (Alt+B, Alt+F, Alt+D,
//   Alt+Backspace): ASCII letters and digits, and every character beyond
//   ASCII except whitespace, C1 controls, General Punctuation (U+2000-U+206F:
//   dashes, quotes, ellipsis, the typographic spaces) and the ideographic
//   space, comma, full stop and ditto mark (U+3000-U+3003). So a letter of
//   any script, a CJK ideograph or a combining mark belongs to a word, and
//   ASCII punctuation, spaces and controls separate words.
#pragma once

#include <span>

#include "tamro/types.h"

namespace tamro::detail {

// Space, tab, the other ASCII whitespace controls and Unicode's spaces.
bool isSpace(Char c);
bool isWordChar(Char c);

// Every function takes a position 0..line.size() (clamped into that range)
// and returns one.

// Start of the space word before `pos`: back over whitespace, then over
// the rest.
std::ptrdiff_t spaceWordStart(std::span<const Char> line, std::ptrdiff_t pos);

// Start of the word before `pos`: back over non-word characters, then over
// word characters.
std::ptrdiff_t wordStart(std::span<const Char> line, std::ptrdiff_t pos);

// End of the word after `pos`: forward over non-word characters, then over
// word characters.
std::ptrdiff_t wordEnd(std::span<const Char> line, std::ptrdiff_t pos);

}  // namespace tamro::detail
