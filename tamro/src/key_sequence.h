// Key sequences as an inputrc writes them: the backslash notation of a
// quoted sequence or macro ("\C-x\C-r", "\e[A", "\M-f", octal and hex
// escapes), key names (Control-u, Meta-Rubout, TAB), and the keys the
// bytes they stand for decode into. Pure: no editor, no console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

// Bytes, or why there are none.
struct SequenceBytes {
  std::string bytes;
  std::string error;  // empty when `bytes` is the sequence
};

// The bytes that the text between a sequence's or a macro's quotes stands
// for: \C-x (the control character; \C-? is DEL), \M-x (ESC and x), \e, \\,
// \", \', \a, \b, \d (DEL), \f, \n, \r, \t, \v, \nnn (up to three octal
// digits), \xHH (up to two hex digits); any other backslashed character is
// itself. A lone backslash at the end, or \C- or \M- with nothing after
// it, is an error.
SequenceBytes translateSequence(std::string_view text);

// The bytes of an unquoted key name: any of the prefixes Control-, Ctrl-,
// C-, Meta-, M- (any case) before a name (DEL, ESC, Escape, LFD, Newline,
// Ret, Return, Rubout, Space, Spc, Tab, any case) or one character.
SequenceBytes keyNameBytes(std::string_view name);

// The keys a terminal sending `bytes` would give, as the key decoder reads
// them (input ending after them: a lone ESC is the Escape key).
std::vector<KeyPress> decodeKeys(std::string_view bytes);

// The end of a quoted string whose opening quote is text[open]: the index of
// its closing quote (the same character, not backslashed), or npos.
std::size_t closingQuote(std::string_view text, std::size_t open);

// A mode string's text as it is shown: its escapes translated, and what
// stands between \1 and \2 (a terminal's sequences, which take no columns)
// kept without those two marks when `colour` is on, else left out.
std::string modeStringText(std::string_view raw, bool colour);

}  // namespace tamro::detail
