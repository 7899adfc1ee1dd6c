// What a read keeps of its hint: the text after the line's end that the
// hint source gave, and what of it the row shows.
#pragma once

#include <cstddef>

#include "text.h"

namespace tamro::detail {

// While `shown` is not empty the row shows it right after the line's end,
// which stands inside the view, and the console cursor is at the cursor's
// column as ever. Every key that could change that erases it first.
struct HintState {
  Text text;                   // the whole hint for the line as it is: what accepting takes
  Text shown;                  // its start as drawn after the line's end, cut to the view
  std::ptrdiff_t columns = 0;  // the columns `shown` takes
};

}  // namespace tamro::detail
