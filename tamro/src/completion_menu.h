// What completion keeps during one read: the candidates a menu-complete
// cycle steps through, and a listing waiting for a key (the question asked
// before a long one, or "--More--" after each screenful).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tamro/types.h"
#include "text.h"

namespace tamro::detail {

struct Read;

// A menu-complete cycle: the word from `start` to `end` holds the candidate
// at `index`, or `afterLast` when `index` is the candidates' count.
struct MenuCycle {
  std::vector<Text> candidates;
  Text afterLast;  // the common prefix, or the word as typed
  std::ptrdiff_t start = 0;
  std::ptrdiff_t end = 0;
  std::ptrdiff_t index = 0;
  bool space = false;  // a candidate goes in with a space after it
  // The line before the cycle, which one undo brings back, and whether the
  // undo list holds the cycle's step already.
  Text before;
  std::ptrdiff_t beforeCursor = 0;
  bool stepKept = false;
};

// A listing under way, waiting for the key that answers it.
struct CompletionListing {
  enum class Waiting { Nothing, Query, More } waiting = Waiting::Nothing;
  std::string asking;                     // what the row waiting shows: the question or --More--
  std::vector<Text> rows;                 // the listing's rows
  std::vector<std::size_t> descriptions;  // with colour on: where each row's description starts
  std::size_t next = 0;                   // the first row not shown yet
  std::ptrdiff_t shown = 0;               // rows shown since the last stop
  std::ptrdiff_t page = 0;                // the terminal's rows
  bool paged = false;                     // stops at "--More--"
};

struct CompletionState {
  MenuCycle menu;
  CompletionListing listing;
};

// Whether a listing waits for a key: every key goes to listingKey then.
bool listingWaits(const Read& read);
// What PrintAbove writes over, and again below its text, while a listing
// waits: the question or --More--, on a row of its own.
const std::string& listingAsks(const Read& read);
// A key while a listing waits: y, Y or Space answer the question (n, N,
// Backspace or Ctrl+G decline it); at "--More--" Space shows the next
// screenful, Enter one more row, and q, Q, n, N, Backspace or Ctrl+G end
// the listing; others ring. False when the key is not the listing's (the
// cancel key): the listing has ended, and the key does what it is bound to.
bool listingKey(ReadLineBuffer& line, KeyPress key);

}  // namespace tamro::detail
