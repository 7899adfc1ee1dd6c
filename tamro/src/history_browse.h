// What the history keys keep during one read: where the read stands in the
// history, the entries it edited there, and what the last-argument key put in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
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
  // Entries whose undo steps are kept: at most this many, the ones left most
  // recently. An older one keeps its text but not its steps, so browsing
  // and editing the whole history in one read costs a text per entry, not
  // a list of steps per entry. The line being typed keeps its steps always.
  static constexpr std::size_t UndoListsKept = 16;
  // The entries in `edited` that have undo steps, the one left last at the back.
  std::deque<EntryId> withUndo;

  // Keeps `text` and `undo` as what the line was when the history keys left
  // `from`, and drops the undo steps of the entries left longest ago.
  void leave(std::optional<EntryId> from, Text text, UndoList undo) {
    forget(from);
    bool steps = !undo.empty();
    edited[from] = {std::move(text), std::move(undo)};
    if (!from || !steps) return;
    withUndo.push_back(*from);
    if (withUndo.size() <= UndoListsKept) return;
    edited[withUndo.front()].undo = {};
    withUndo.pop_front();
  }
  // The entry is shown again: its steps go back to the line.
  void forget(std::optional<EntryId> entry) {
    if (!entry) return;
    auto it = std::find(withUndo.begin(), withUndo.end(), *entry);
    if (it != withUndo.end()) withUndo.erase(it);
  }
  // What the last-argument key put in, [from, to), and how many entries
  // back from the newest it came from.
  struct LastArgument {
    std::ptrdiff_t from = 0;
    std::ptrdiff_t to = 0;
    std::size_t entries = 0;
  } lastArgument;
  // What the history searches by prefix or substring look for while pressed
  // in a row, and the entry the last of them showed (one the same as it is
  // passed over).
  struct PrefixSearch {
    Text needle;
    bool substring = false;
    Text found;
  } search;
};

}  // namespace tamro::detail
