/*
 * Keeps each step as the difference it made to the line, and works out the line before or after it
 * when asked. record trims one key's change, drops the steps that could be redone, and then joins
 * the change to a run of typing or stacks it. undo and redo move a step between the two stacks and
 * apply it backward or forward. Changes made outside a step gather in drift_ and are folded into a
 * neighbouring step through follow, since a step's position counts only in the text it was made
 * on.
 */
#include "undo.h"

#include <algorithm>
#include <utility>

namespace tamro::detail {

namespace {
std::size_t bytesOf(const Change& c) { return c.size() * sizeof(Char); }

// `text` with `out` characters at `pos` replaced by `in` (clamped to the text).
Text replaced(std::span<const Char> text, std::ptrdiff_t pos, std::size_t out, std::span<const Char> in) {
  // A position outside the text moves to its nearer end, and a length running past the end is cut:
  // two characters out of `abcd` at 3 take only `d`.
  auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(pos, 0, std::ssize(text)));
  std::size_t end = std::min(text.size(), at + out);
  Text t;
  t.reserve(text.size() - (end - at) + in.size());
  t.insert(t.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at));
  t.insert(t.end(), in.begin(), in.end());
  t.insert(t.end(), text.begin() + static_cast<std::ptrdiff_t>(end), text.end());
  return t;
}
Text undone(std::span<const Char> text, const Change& c) { return replaced(text, c.pos, c.inserted.size(), c.removed); }
}  // namespace

void follow(Change& a, std::ptrdiff_t pos, std::span<const Char> removed, std::span<const Char> inserted,
            std::span<const Char> after) {
  if (removed.empty() && inserted.empty()) return;
  if (a.empty()) {
    a.pos = pos;
    a.removed.assign(removed.begin(), removed.end());
    a.inserted.assign(inserted.begin(), inserted.end());
    return;
  }
  // Positions are in the text between the two changes: `a` left its
  // inserted text at [p, p + ia), the second took [pos, pos + rb) from it.
  std::ptrdiff_t p = a.pos;
  std::ptrdiff_t ia = std::ssize(a.inserted);
  std::ptrdiff_t rb = std::ssize(removed);
  std::ptrdiff_t ib = std::ssize(inserted);
  // Text added right behind what `a` inserted counts as inside, as pos may equal p + ia: `hel` at
  // 0 and then `lo` at 3 become one insertion of `hello`.
  if (p <= pos && pos + rb <= p + ia) {  // inside what `a` inserted: typing, a paste, a correction
    auto at = a.inserted.begin() + (pos - p);
    std::ptrdiff_t common = std::min(rb, ib);
    std::copy_n(inserted.begin(), common, at);
    if (ib > rb) {
      a.inserted.insert(at + common, inserted.begin() + common, inserted.end());
    } else {
      a.inserted.erase(at + common, at + rb);
    }
    return;
  }
  // Otherwise the change covers both, with the text between them.
  std::ptrdiff_t lo = std::min(p, pos);
  std::ptrdiff_t hi = std::max(p + ia, pos + rb);
  auto between = [&](std::ptrdiff_t i) {
    if (i >= p && i < p + ia) return a.inserted[static_cast<std::size_t>(i - p)];
    if (i >= pos && i < pos + rb) return removed[static_cast<std::size_t>(i - pos)];
    // Text outside both changes is found only in `after`: in the same place before `pos`, and
    // moved by ib - rb behind it.
    return after[static_cast<std::size_t>(i < pos ? i : i - rb + ib)];
  };
  // Where `abcde` gets `x` at 5 and then loses `c` at 2, lo is 2 and hi is 6, so the whole change
  // is `cde` out and `dex` in at 2.
  Change c{lo, {}, {}};
  c.removed.reserve(static_cast<std::size_t>(hi - lo - ia) + a.removed.size());
  for (std::ptrdiff_t i = lo; i < p; ++i) c.removed.push_back(between(i));
  c.removed.insert(c.removed.end(), a.removed.begin(), a.removed.end());
  for (std::ptrdiff_t i = p + ia; i < hi; ++i) c.removed.push_back(between(i));
  c.inserted.reserve(static_cast<std::size_t>(hi - lo - rb + ib));
  for (std::ptrdiff_t i = lo; i < pos; ++i) c.inserted.push_back(between(i));
  c.inserted.insert(c.inserted.end(), inserted.begin(), inserted.end());
  for (std::ptrdiff_t i = pos + rb; i < hi; ++i) c.inserted.push_back(between(i));
  a = std::move(c);
}

void trim(Change& c) {
  std::size_t most = std::min(c.removed.size(), c.inserted.size());
  std::size_t head = 0;
  while (head < most && c.removed[head] == c.inserted[head]) ++head;
  std::size_t tail = 0;
  // The tail stops short of the head, so no character is counted in both: `aa` into `a` keeps one
  // `a` as head and removes the other at pos + 1.
  while (tail < most - head && c.removed[c.removed.size() - 1 - tail] == c.inserted[c.inserted.size() - 1 - tail]) {
    ++tail;
  }
  if (head == 0 && tail == 0) return;
  c.removed.erase(c.removed.end() - static_cast<std::ptrdiff_t>(tail), c.removed.end());
  c.inserted.erase(c.inserted.end() - static_cast<std::ptrdiff_t>(tail), c.inserted.end());
  c.removed.erase(c.removed.begin(), c.removed.begin() + static_cast<std::ptrdiff_t>(head));
  c.inserted.erase(c.inserted.begin(), c.inserted.begin() + static_cast<std::ptrdiff_t>(head));
  c.pos += static_cast<std::ptrdiff_t>(head);
}

Text applied(std::span<const Char> text, const Change& c) {
  return replaced(text, c.pos, c.removed.size(), c.inserted);
}

void UndoList::push(std::deque<Change>& steps, Change c) {
  bytes_ += bytesOf(c);
  steps.push_back(std::move(c));
}

Change UndoList::pop(std::deque<Change>& steps) {
  // `steps` must not be empty; callers check first.
  Change c = std::move(steps.back());
  steps.pop_back();
  bytes_ -= bytesOf(c);
  return c;
}

Text UndoList::beforeDrift(std::span<const Char> now) const {
  return drift_.empty() ? Text(now.begin(), now.end()) : undone(now, drift_);
}

void UndoList::drifted(std::ptrdiff_t pos, std::span<const Char> removed, std::span<const Char> inserted,
                       std::span<const Char> after) {
  if (!empty()) follow(drift_, pos, removed, inserted, after);
}

void UndoList::record(Change change, std::ptrdiff_t cursorBefore, std::ptrdiff_t cursorAfter, std::span<const Char> now,
                      bool typed) {
  if (std::exchange(skipped_, false)) {
    moved_ = false;
    return;
  }
  if (std::exchange(moved_, false)) {  // undo or redo: the change is the line's, not a step
    drifted(change, now);
    return;
  }
  trim(change);
  // A key that changed nothing leaves before the redo steps are dropped, so moving the cursor does
  // not lose them.
  if (change.empty()) return;
  while (!redo_.empty()) pop(redo_);
  if (!drift_.empty()) {
    // The line moved on from the top step outside any step: the top step
    // takes the line to where this change began.
    if (!undo_.empty()) {
      Change top = pop(undo_);
      follow(top, drift_, undone(now, change));
      push(undo_, std::move(top));
    }
    drift_ = {};
  }
  // The cursor must stand where the run ended: after `ab` typed from 0, a character typed at 1
  // starts a new step.
  if (typed && run_ > 0 && run_ < MaxRun && cursorBefore == runEnd_ && !undo_.empty()) {
    ++run_;
    Change top = pop(undo_);
    follow(top, change, now);
    push(undo_, std::move(top));
  } else {
    push(undo_, std::move(change));
    run_ = typed ? 1 : 0;
  }
  // redo_ is empty by now, so bytes_ counts undo_ alone and dropping its oldest steps is enough to
  // get below the limit.
  while (undo_.size() > MaxSteps || (bytes_ > MaxBytes && undo_.size() > 1)) {
    bytes_ -= bytesOf(undo_.front());
    undo_.pop_front();
  }
  runEnd_ = cursorAfter;
}

std::optional<Text> UndoList::undo(std::span<const Char> now) {
  // Set even when there is nothing to undo, so that record does not take the key for a step.
  moved_ = true;
  run_ = 0;
  if (undo_.empty()) return std::nullopt;
  Change step = pop(undo_);
  Text to = undone(beforeDrift(now), step);
  // Redo takes the line back to `now`, the drift with it.
  if (!drift_.empty()) follow(step, drift_, now);
  drift_ = {};
  push(redo_, std::move(step));
  return to;
}

std::optional<Text> UndoList::redo(std::span<const Char> now) {
  moved_ = true;
  run_ = 0;
  if (redo_.empty()) return std::nullopt;
  Change step = pop(redo_);
  Text to = applied(beforeDrift(now), step);
  if (!drift_.empty()) {
    // The step put back for undo must lead from `now` to `to`, so it first takes the drift back
    // and then makes the redone change.
    Change back = drift_.inverse();
    follow(back, step, to);
    step = std::move(back);
  }
  drift_ = {};
  push(undo_, std::move(step));
  return to;
}

}  // namespace tamro::detail
