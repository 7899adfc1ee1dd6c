// What the line keys keep during one read: the line as the read started,
// for revert, and a character search waiting for the key to look for.
#pragma once

#include "text.h"

namespace tamro::detail {

struct LineKeysState {
  Text started;  // the line when the read started
  // A character search waiting for its key: 1 forward, -1 back, 0 none.
  int charSearch = 0;
};

}  // namespace tamro::detail
