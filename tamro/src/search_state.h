// What a read keeps while a history search is on.
#pragma once

#include <cstddef>

#include "history_search.h"
#include "text.h"

namespace tamro::detail {

struct SearchMode {
  explicit SearchMode(const HistorySearch& s) : search(s) {}
  HistorySearch search;
  // The line as it was when the search began, to put back on Restore (Ctrl+G).
  Text original;
  std::ptrdiff_t cursor = 0;
  std::ptrdiff_t viewstart = 0;
};

}  // namespace tamro::detail
