// The history keys' way to an entry, for the keys that find one themselves,
// and what the read loop asks of them as a read starts (history_keys.cpp).
#pragma once

#include <cstddef>
#include <optional>

#include "read.h"

namespace tamro::detail {

// Shows entry `i` as the line, as Up shows the entry it comes to: the line
// left is kept for its place in the history.
void showHistoryEntry(EditBuffer& b, std::size_t i);

// The index of the entry shown; the history's size at the line being typed.
std::size_t shownHistoryIndex(const EditBuffer& b);

// The entry after the one operate-and-get-next accepted, when the read
// before ended by it and one is there: the browser then stands on it, and
// the read starts with it as its line. The offer is taken either way, and
// only dropped when `use` is false (the caller put a line in).
std::optional<Text> takeOffered(Read& read, bool use);

}  // namespace tamro::detail
