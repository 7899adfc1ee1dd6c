/*
 * Passes key records through in order, keeping at most one high surrogate in the object between
 * calls, so finish must follow the last join.
 */
#include "surrogate_joiner.h"

#include <cstdint>

#include "utf.h"

namespace tamro::detail {

void SurrogateJoiner::join(std::span<const InputRecord> batch, std::vector<InputRecord>& out) {
  for (const InputRecord& r : batch) {
    // These leave a held unit waiting, so a release between two halves doesn't part them.
    if (r.eventType != KeyEventType || !r.keyDown) {  // releases and other events pass, to be dropped
      out.push_back(r);
      continue;
    }
    auto unit = static_cast<std::uint32_t>(r.unicodeChar);
    if (holding_) {
      holding_ = false;
      InputRecord first = held_;
      if (isLowSurrogate(unit)) {
        // 0xD83D then 0xDE00 gives U+1F600, in the first record's other fields.
        first.unicodeChar = joinUtf16(static_cast<std::uint32_t>(held_.unicodeChar), unit);
        out.push_back(first);
        continue;
      }
      // No continue here: the current record still needs handling, and may itself be a high unit
      // to hold.
      first.unicodeChar = ReplacementChar;
      out.push_back(first);
    }
    if (isHighSurrogate(unit)) {
      held_ = r;
      holding_ = true;
      continue;
    }
    InputRecord key = r;
    if (isLowSurrogate(unit)) key.unicodeChar = ReplacementChar;
    out.push_back(key);
  }
}

void SurrogateJoiner::finish(std::vector<InputRecord>& out) {
  // Clearing the flag makes a second call append nothing.
  if (!holding_) return;
  holding_ = false;
  held_.unicodeChar = ReplacementChar;
  out.push_back(held_);
}

}  // namespace tamro::detail
