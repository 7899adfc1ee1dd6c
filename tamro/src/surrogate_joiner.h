// SurrogateJoiner: the Windows console's UTF-16 key records made whole
// characters.
#pragma once

#include <span>
#include <vector>

#include "console.h"

namespace tamro::detail {

// The Windows console's key records hold UTF-16 units. This joins a high
// surrogate with the low one of the next key-down record (the pair may
// straddle two batches) into one character, and makes a lone unit U+FFFD.
// Only the Windows console's layer uses it; it is built on every platform
// to be tested there.
class SurrogateJoiner {
 public:
  // Appends `batch`, with whole characters, to `out`. A high unit in the
  // batch's last key-down record is held back until the next batch.
  void join(std::span<const InputRecord> batch, std::vector<InputRecord>& out);
  // Input has ended: a unit held back becomes U+FFFD.
  void finish(std::vector<InputRecord>& out);

 private:
  InputRecord held_{};
  bool holding_ = false;
};

}  // namespace tamro::detail
