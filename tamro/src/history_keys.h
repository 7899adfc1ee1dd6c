// The history keys' way to an entry, for the keys that find one themselves
// (history_keys.cpp).
#pragma once

#include <cstddef>

namespace tamro::detail {

struct EditBuffer;

// Shows entry `i` as the line, as Up shows the entry it comes to: the line
// left is kept for its place in the history.
void showHistoryEntry(EditBuffer& b, std::size_t i);

// The index of the entry shown; the history's size at the line being typed.
std::size_t shownHistoryIndex(const EditBuffer& b);

}  // namespace tamro::detail
