// CharRange: a run of code points, the unit every width table is made of.
#pragma once

#include "tamro/types.h"

namespace tamro::detail {

struct CharRange {
  Char first;
  Char last;  // inclusive
};

}  // namespace tamro::detail
