#include "undo.h"

#include <algorithm>
#include <utility>

namespace tamro::detail {

void UndoList::record(const LineState& before, std::span<const Char> now, std::ptrdiff_t cursor, bool typed) {
  if (std::exchange(moved_, false)) return;
  if (std::ranges::equal(before.text, now)) return;
  redo_.clear();
  if (typed && run_ > 0 && run_ < MaxRun && before.cursor == runEnd_) {
    ++run_;
  } else {
    undo_.push_back(before);
    if (undo_.size() > MaxSteps) undo_.erase(undo_.begin());
    run_ = typed ? 1 : 0;
  }
  runEnd_ = cursor;
}

std::optional<LineState> UndoList::undo(LineState now) {
  moved_ = true;
  run_ = 0;
  if (undo_.empty()) return std::nullopt;
  LineState s = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(std::move(now));
  return s;
}

std::optional<LineState> UndoList::redo(LineState now) {
  moved_ = true;
  run_ = 0;
  if (redo_.empty()) return std::nullopt;
  LineState s = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(std::move(now));
  return s;
}

}  // namespace tamro::detail
