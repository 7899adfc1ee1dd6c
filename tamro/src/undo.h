// UndoList: the changes made to a line, for the undo and redo keys. A step
// is whatever one key did to the text (a kill, a yank, a completion, a
// history entry shown, a whole search), kept as the text it removed and
// inserted at a position, so that a key costs what it changed and not the
// line's length; characters typed one after another join into one step, as
// many as MaxRun of them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>

#include "text.h"

namespace tamro::detail {

// A change to a line: at `pos`, `removed` went out and `inserted` came in.
struct Change {
  std::ptrdiff_t pos = 0;
  Text removed;
  Text inserted;

  bool empty() const { return removed.empty() && inserted.empty(); }
  // The characters it holds.
  std::size_t size() const { return removed.size() + inserted.size(); }
  // The change that takes it back.
  Change inverse() const { return {pos, inserted, removed}; }
};

// `a` becomes `a` followed by the change at `pos` of `removed` into
// `inserted` (made on the text `a` left); `after` is the text after both,
// for the text between the two when they do not touch. A change inside
// what `a` inserted costs what it changes.
void follow(Change& a, std::ptrdiff_t pos, std::span<const Char> removed, std::span<const Char> inserted,
            std::span<const Char> after);
inline void follow(Change& a, const Change& b, std::span<const Char> after) {
  follow(a, b.pos, b.removed, b.inserted, after);
}
// Drops the characters a change puts back as they were, at its ends.
void trim(Change& c);
// `text` with `c` made.
Text applied(std::span<const Char> text, const Change& c);

class UndoList {
 public:
  // Typed characters in a row that undo takes back at once.
  static constexpr int MaxRun = 20;
  // The oldest steps go beyond this many,
  static constexpr std::size_t MaxSteps = 256;
  // or while the steps hold more than this many bytes of text (4 a
  // character); the newest step is kept whatever its size.
  static constexpr std::size_t MaxBytes = std::size_t{1} << 20;

  // After a key: `change` took the line to `now`, the cursor from
  // `cursorBefore` to `cursorAfter`. Nothing is kept when the text did not
  // change, or when the key was undo or redo itself (what it did is the
  // line's, see drifted) or was skipped. `typed` says the key inserted one
  // character at the cursor.
  void record(Change change, std::ptrdiff_t cursorBefore, std::ptrdiff_t cursorAfter, std::span<const Char> now,
              bool typed);
  // The line changed at `pos` from `removed` to `inserted`, leaving `after`,
  // outside any step: undo and redo start from the line as it is (a line
  // placed before the first key has no step below it and is not kept).
  void drifted(std::ptrdiff_t pos, std::span<const Char> removed, std::span<const Char> inserted,
               std::span<const Char> after);
  void drifted(const Change& c, std::span<const Char> after) { drifted(c.pos, c.removed, c.inserted, after); }

  // The line `now` was before the last step, or nothing when there is none;
  // the step goes where redo finds it.
  std::optional<Text> undo(std::span<const Char> now);
  // The line the last undo left, or nothing.
  std::optional<Text> redo(std::span<const Char> now);
  // What the key being handled does to the line is no step of its own, and
  // leaves the line as the list has it (a line shown again as it was left).
  void skipKey() { skipped_ = true; }
  // The key being handled is done with as skipped.
  void keySkipped() { skipped_ = moved_ = false; }
  // The steps kept, undo's and redo's, and the bytes of text they hold.
  std::size_t steps() const { return undo_.size() + redo_.size(); }
  bool empty() const { return steps() == 0; }
  std::size_t bytes() const { return bytes_; }

 private:
  // The line as the top step left it, from the line as it is now.
  Text beforeDrift(std::span<const Char> now) const;
  void push(std::deque<Change>& steps, Change c);
  Change pop(std::deque<Change>& steps);

  std::deque<Change> undo_;    // each from the state before it to the one after
  std::deque<Change> redo_;    // the steps undone, the last at the back
  Change drift_;               // from the state the top step left to the line now
  std::size_t bytes_ = 0;      // of the text in undo_ and redo_
  bool moved_ = false;         // the key being handled was undo or redo
  bool skipped_ = false;       // the key being handled is no step (skipKey)
  int run_ = 0;                // characters in the typed run on top; 0 when it is no run
  std::ptrdiff_t runEnd_ = 0;  // where the run's next character would go
};

// A read's undo: its list, and what the key (or search, paste, vi insert)
// under way has done to the line so far, recorded once it is done
// (undo_keys.cpp). Every change to the line is noted here (read.cpp,
// view.cpp, prompt.cpp).
struct UndoState {
  UndoList list;
  bool open = false;  // a step is being gathered
  Change pending;     // what it did so far
  std::ptrdiff_t cursorBefore = 0;
  std::ptrdiff_t lengthBefore = 0;

  // A step begins on the line as it stands.
  void begin(std::ptrdiff_t cursor, std::ptrdiff_t length) {
    open = true;
    pending = {};
    cursorBefore = cursor;
    lengthBefore = length;
  }
  // The line changed at `pos`: `removed` went and `inserted` came, leaving
  // `after`.
  void note(std::ptrdiff_t pos, std::span<const Char> removed, std::span<const Char> inserted,
            std::span<const Char> after) {
    if (open) {
      follow(pending, pos, removed, inserted, after);
    } else {
      list.drifted(pos, removed, inserted, after);
    }
  }
};

}  // namespace tamro::detail
