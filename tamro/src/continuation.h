// What continuation rows keep during one read (SetValidator): the rows
// entered above the one being edited, and whether the key that ended the
// row asked for a new one whatever the validator says.
#pragma once

#include <cstddef>
#include <string>

namespace tamro::detail {

struct ContinuationState {
  // The rows above, as UTF-8, each followed by its "\n"; empty on the first row.
  std::string rows;
  // Characters in `rows`, each line end one: what they take of the capacity.
  std::ptrdiff_t characters = 0;
  // KeyFuncNewRow ended the row.
  bool newRow = false;
  // The editor had a validator when the read started: a line end in the
  // line is drawn as LineEndMark.
  bool marksLineEnds = false;
};

}  // namespace tamro::detail
