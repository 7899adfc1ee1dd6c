// UndoList: the states a line was in before each change, for the undo and
// redo keys. A change is whatever one key did to the text (a kill, a yank,
// a completion, a history entry shown, a whole search); characters typed
// one after another join into one step, as many as MaxRun of them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "text.h"

namespace tamro::detail {

// A line's text and cursor.
struct LineState {
  Text text;
  std::ptrdiff_t cursor = 0;
};

class UndoList {
 public:
  // Typed characters in a row that undo takes back at once.
  static constexpr int MaxRun = 20;
  // The oldest steps go beyond this many.
  static constexpr std::size_t MaxSteps = 256;

  // After a key: the line went from `before` to `now`. Nothing is kept when
  // the text did not change, or when the key was undo or redo itself.
  // `typed` says the key inserted one character at the cursor.
  void record(const LineState& before, std::span<const Char> now, std::ptrdiff_t cursor, bool typed);

  // The state before the last step, or nothing when there is none; `now`
  // goes where redo finds it.
  std::optional<LineState> undo(LineState now);
  // The state the last undo left, or nothing.
  std::optional<LineState> redo(LineState now);
  // What the key being handled does to the line is no step of its own (a
  // line shown again as it was left).
  void skipKey() { moved_ = true; }
  // The steps kept, undo's and redo's.
  std::size_t steps() const { return undo_.size() + redo_.size(); }
  bool empty() const { return steps() == 0; }

 private:
  std::vector<LineState> undo_;
  std::vector<LineState> redo_;
  bool moved_ = false;         // the key being handled was undo or redo
  int run_ = 0;                // characters in the typed run on top; 0 when it is no run
  std::ptrdiff_t runEnd_ = 0;  // where the run's next character would go
};

// A read's undo: its list, and the line as it was before the key (or
// search) under way, recorded once the key is done (undo_keys.cpp).
struct UndoState {
  UndoList list;
  std::optional<LineState> unsaved;
};

}  // namespace tamro::detail
