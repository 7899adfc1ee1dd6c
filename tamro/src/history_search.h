// HistorySearch: the state of one incremental search through a History,
// backward (reverse) or forward, without keys or drawing. Each typed
// character narrows the search, `again` goes to the next older match and
// `againForward` to the next newer one (each turning the search that way),
// `widen` undoes the last step. The key function that drives it draws what
// it says.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "history_store.h"

namespace tamro::detail {

class HistorySearch {
 public:
  explicit HistorySearch(const History& history) : history_(history) {}
  // A forward search through the entries from index `begin` on.
  HistorySearch(const History& history, std::size_t begin) : history_(history), forward_(true), begin_(begin) {}

  // Appends `c` to the search text and finds the newest match of it at or
  // before the current match (forward: the oldest at or after it). False,
  // with the text longer but the match unchanged and the search failing,
  // when there is none.
  bool narrow(Char c);

  // The next older entry that holds the search text and differs from the
  // current match. False, with nothing changed, when there is none or the
  // search text is empty.
  bool again();
  // The next newer entry that holds the search text, as again does.
  bool againForward();
  bool forward() const { return forward_; }

  // Undoes the last narrow or successful again. False when there is
  // nothing to undo.
  bool widen();

  const Text& needle() const { return needle_; }
  // The entry found and where the text starts in it; nothing before the
  // first match.
  const std::optional<History::Match>& match() const { return match_; }
  // True while the text typed has no match.
  bool failing() const { return failing_; }

 private:
  struct Step {
    std::size_t needleLength;
    std::optional<History::Match> match;
    bool failing;
  };
  const History& history_;
  Text needle_;
  std::optional<History::Match> match_;
  bool failing_ = false;
  bool forward_ = false;
  std::size_t begin_ = 0;  // where a forward search starts before its first match
  std::vector<Step> undo_;

  void save() { undo_.push_back({needle_.size(), match_, failing_}); }
  std::optional<History::Match> find() const;
};

}  // namespace tamro::detail
