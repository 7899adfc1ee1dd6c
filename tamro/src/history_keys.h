// What the read loop asks of the history keys as a read starts.
#pragma once

#include <optional>

#include "read.h"

namespace tamro::detail {

// The entry after the one operate-and-get-next accepted, when the read
// before ended by it and one is there: the browser then stands on it, and
// the read starts with it as its line. The offer is taken either way, and
// only dropped when `use` is false (the caller put a line in).
std::optional<Text> takeOffered(Read& read, bool use);

}  // namespace tamro::detail
