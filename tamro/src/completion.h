// The pure parts of completion: which word the candidates replace, what
// several candidates have in common, and how a list of them is laid out in
// columns below the line.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "measure.h"
#include "tamro/types.h"

namespace tamro::detail {

using Text = std::vector<Char>;

// Start of the word that completion replaces: the run of non-whitespace
// characters that ends at `cursor` (clamped to 0..line.size()). Equal to
// `cursor` when the character before it is whitespace or there is none.
std::ptrdiff_t completionStart(std::span<const Char> line, std::ptrdiff_t cursor);

// The candidates as characters (malformed UTF-8 as U+FFFD), in code point
// order, without duplicates and without empty ones.
std::vector<Text> sortedCandidates(const std::vector<std::string>& candidates);

// The end of the word around `cursor`: the run of non-whitespace characters
// from it (clamped to 0..line.size()).
std::ptrdiff_t completionEnd(std::span<const Char> line, std::ptrdiff_t cursor);

// A candidate as characters, with what the list shows for it.
struct Listed {
  Text text;
  Text display;  // the text when the completer gave none
  Text description;
};

// The candidates as characters (malformed UTF-8 as U+FFFD), in code point
// order of their text, without empty ones and keeping the first of several
// with the same text.
std::vector<Listed> listedCandidates(const std::vector<Candidate>& candidates);

// A character in simple lower case (ASCII, Latin-1, Greek and Cyrillic, as
// the case keys map them), for matching that ignores case.
Char foldedCase(Char c);

// The longest run of characters that every candidate starts with; empty
// when there are none. With `ignoreCase`, characters that differ only in
// case count as the same, and the run is taken from the first candidate
// that starts with `word` as typed, else from the first candidate (or from
// `word` itself when the run is no longer than it).
Text commonPrefix(std::span<const Text> candidates, bool ignoreCase = false, std::span<const Char> word = {});

// What Tab does with the candidates for `word`, the text it would replace.
struct TabAction {
  enum Kind {
    Nothing,  // the one candidate is the word already
    Replace,  // `text` replaces the word
    Bell,     // no candidate, or several whose common prefix adds nothing
    List,     // several, and Tab came again right after a Bell for them
  } kind;
  Text text;
};

// One candidate replaces the word; several put their common prefix in its
// place when that is longer than the word, else ring, and list themselves
// when `again` (the previous key was a Tab that rang over several).
// With `ignoreCase` the common prefix is taken so (commonPrefix).
TabAction planTab(std::span<const Char> word, std::span<const Text> candidates, bool again, bool ignoreCase = false);

// A list laid out in columns, read top to bottom and then left to right.
// Every row is narrower than `width` columns, so the console never wraps
// it, unless a single candidate is that wide (then one a row). Columns are
// two columns wider than the widest candidate; the last one on a row is not
// padded. Widths are by `measure`, so the items should already be what will
// be drawn.
std::vector<Text> columnRows(std::span<const Text> items, std::ptrdiff_t width, const Measure& measure);

// A list of candidates with descriptions, one a row: the display text,
// padded to the widest, then "  -- " and the description, cut so the row is
// narrower than `width` and ends in no space (left out, dashes and all,
// when not one character of it fits). A
// candidate without a description is its display text alone. Widths are by
// `measure`, of the characters as drawn.
std::vector<Text> describedRows(std::span<const Listed> items, std::ptrdiff_t width, const Measure& measure);

}  // namespace tamro::detail
