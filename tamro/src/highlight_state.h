// A read's colour: whether it is on, and the style each cell of the line is
// drawn in (highlight.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "tamro/types.h"
#include "text.h"

namespace tamro::detail {

struct HighlightState {
  bool on = false;  // colour on for this read, decided as it takes its settings
  // The style each cell is drawn in, by index: what the last highlight gave,
  // shifted as cells are inserted and erased (a new cell is plain). Every
  // cell shown was drawn in its style here, so a highlight that gives
  // another knows which cells to draw again. Shorter than the line: the
  // cells past its end are plain.
  std::vector<Style> styles;
  // The line the last highlight was given; another is asked for only when
  // the line differs.
  Text highlighted;
  bool asked = false;  // a highlight was asked for in this read

  Style styleAt(std::ptrdiff_t i) const {
    return i < std::ssize(styles) ? styles[static_cast<std::size_t>(i)] : Style{};
  }
  void inserted(std::ptrdiff_t pos, std::ptrdiff_t n) {
    if (pos >= std::ssize(styles)) return;
    styles.insert(styles.begin() + pos, static_cast<std::size_t>(n), Style{});
  }
  void erased(std::ptrdiff_t pos, std::ptrdiff_t n) {
    if (pos >= std::ssize(styles)) return;
    styles.erase(styles.begin() + pos, styles.begin() + std::min(pos + n, std::ssize(styles)));
  }
};

}  // namespace tamro::detail
