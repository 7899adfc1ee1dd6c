// Console key input: batching, key-down filtering and UTF-16 decoding.
#include "key_input.h"

#include "utf.h"

namespace tamro::detail {

namespace {
constexpr KeyPress EnterKey{0x0D, vk::Return};
}

bool KeyInput::refill(Output& out) {
  readptr_ = 0;
  stacked_ = 0;
  while (stacked_ <= 0) {
    InputRecord events[InputBatch] = {};
    ConsoleMode saved = 0;
    {
      std::lock_guard hold(drawing_);
      // Draw before waiting, never between keys already there: a paste is one write.
      if (!console_.inputPending()) out.flush();
      saved = console_.getMode();
      console_.setMode(0);
    }
    int count = console_.readInput(events);  // other threads may draw meanwhile
    {
      std::lock_guard hold(drawing_);
      console_.setMode(saved);
    }
    if (count < 0) {
      ended_ = true;
      return false;
    }
    for (int i = 0; i < count && i < InputBatch; ++i) {
      const InputRecord& e = events[i];
      if (e.eventType != KeyEventType || !e.keyDown) continue;
      buffer_[stacked_++] = {e.unicodeChar, e.virtualKeyCode, e.modifiers, e.afterEscape};
    }
  }
  return true;
}

KeyInput::Next KeyInput::next(Output& out) {
  if (holding_) {
    holding_ = false;
    return {held_, false};
  }
  if (ended_ || (empty() && !refill(out))) return {EnterKey, true};
  const Queued rc = buffer_[readptr_++];  // a copy: a refill below reuses the buffer
  std::uint16_t unit = rc.unit;
  auto key = [&rc](Char c) { return Next{{c, rc.keycode, rc.modifiers}, false, rc.afterEscape}; };
  if (unit == 0) return key(0);
  if (isLowSurrogate(unit)) return key(ReplacementChar);
  if (!isHighSurrogate(unit)) return key(unit);
  // A high surrogate pairs with a low one in the very next key event; the
  // pair may straddle two batches. Anything else leaves it alone. Both
  // platforms deliver such pairs: the Windows console itself, and the byte
  // decoder, which splits what it decodes into UTF-16 for this join.
  if (empty() && !refill(out)) return key(ReplacementChar);
  std::uint16_t low = buffer_[readptr_].unit;
  if (!isLowSurrogate(low)) return key(ReplacementChar);
  ++readptr_;
  return key(joinUtf16(unit, low));
}

}  // namespace tamro::detail
