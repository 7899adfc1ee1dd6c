// What the history keys keep during one read: where the read stands in the
// history, the entries it edited there, and what the last-argument key put in.
#pragma once

#include <cstddef>
#include <map>
#include <optional>

#include "history_store.h"
#include "text.h"
#include "undo.h"

namespace tamro::detail {

struct HistoryKeysState {
  explicit HistoryKeysState(const History& h) : browsing(h) {}

  HistoryBrowser browsing;  // where the history keys stand in the history
  // What the line was and its undo steps at each place in the history the
  // history keys left (an entry, or the line being typed), while the read lasts.
  struct Edited {
    Text text;
    UndoList undo;
  };
  std::map<std::optional<EntryId>, Edited> edited;
  // What the last-argument key put in, [from, to), and how many entries
  // back from the newest it came from.
  struct LastArgument {
    std::ptrdiff_t from = 0;
    std::ptrdiff_t to = 0;
    std::size_t entries = 0;
  } lastArgument;
};

}  // namespace tamro::detail
