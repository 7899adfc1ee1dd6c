/*
 * Runs an incremental search as a needle, a current match and a stack of earlier states. Typing
 * and stepping push the state before they change it, and widen pops one, so each successful step
 * or typed character is undone singly.
 */
#include "history_search.h"

#include <algorithm>

namespace tamro::detail {

bool HistorySearch::narrow(Char c) {
  // Saved even when the search fails, so widen takes back exactly one character each time.
  save();
  needle_.push_back(c);
  if (failing_) return false;  // a longer text cannot match where a shorter one did not
  std::optional<History::Match> found = find();
  if (!found) {
    failing_ = true;
    return false;
  }
  match_ = found;
  return true;
}

std::optional<History::Match> HistorySearch::find() const {
  if (forward_) return history_.findFrom(needle_, match_ ? match_->entry : begin_);
  // The end is exclusive, so the + 1 tries the current entry first: from entry 4 the search covers
  // 4 down to 0, as the longer needle may still match there.
  return history_.findBefore(needle_, match_ ? match_->entry + 1 : history_.size());
}

bool HistorySearch::againForward() {
  forward_ = true;
  if (needle_.empty() || failing_ || !match_) return false;
  std::string_view current = history_.utf8(match_->entry);
  std::size_t from = match_->entry + 1;
  std::optional<History::Match> found;
  while ((found = history_.findFrom(needle_, from)) && history_.utf8(found->entry) == current) from = found->entry + 1;
  if (!found) return false;
  save();
  match_ = found;
  return true;
}

bool HistorySearch::again() {
  forward_ = false;
  if (needle_.empty() || failing_ || !match_) return false;
  std::string_view current = history_.utf8(match_->entry);
  // Without + 1 here, the search starts below the current entry.
  std::size_t end = match_->entry;
  std::optional<History::Match> found;
  // An older entry with the same text as the one shown would look like no step at all.
  while ((found = history_.findBefore(needle_, end)) && history_.utf8(found->entry) == current) end = found->entry;
  if (!found) return false;
  save();
  match_ = found;
  return true;
}

bool HistorySearch::widen() {
  if (undo_.empty()) return false;
  const Step& s = undo_.back();
  needle_.resize(s.needleLength);
  match_ = s.match;
  failing_ = s.failing;
  undo_.pop_back();
  return true;
}

}  // namespace tamro::detail
