// HistorySearch: the state of one reverse incremental search through a
// History, without keys or drawing. Each typed character narrows the
// search, `again` goes to the next older match, `widen` undoes the last
// step. The key function that drives it draws what it says.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "history.h"

namespace tamro::detail {

class HistorySearch {
 public:
  explicit HistorySearch(const History& history) : history_(history) {}

  // Appends `c` to the search text and finds the newest match of it at or
  // before the current match. False, with the text longer but the match
  // unchanged and the search failing, when there is none.
  bool narrow(Char c);

  // The next older entry that holds the search text and differs from the
  // current match. False, with nothing changed, when there is none or the
  // search text is empty.
  bool again();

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
  std::vector<Step> undo_;

  void save() { undo_.push_back({needle_.size(), match_, failing_}); }
};

}  // namespace tamro::detail
