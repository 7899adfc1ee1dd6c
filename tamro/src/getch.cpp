// Console key input: batching, key-down filtering and UTF-16 decoding.
#include "tamro/getch.h"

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
    // Draw before waiting, never between keys already there: a paste is one write.
    if (!console_.inputPending()) out.flush();
    ConsoleMode saved = console_.getMode();
    console_.setMode(0);
    int count = console_.readInput(events);
    console_.setMode(saved);
    if (count < 0) {
      ended_ = true;
      return false;
    }
    for (int i = 0; i < count && i < InputBatch; ++i) {
      const InputRecord& e = events[i];
      if (e.eventType != KeyEventType || !e.keyDown) continue;
      buffer_[stacked_][0] = e.unicodeChar;
      buffer_[stacked_][1] = e.virtualKeyCode;
      ++stacked_;
    }
  }
  return true;
}

KeyInput::Next KeyInput::next(Output& out) {
  if (ended_ || (empty() && !refill(out))) return {EnterKey, true};
  const std::uint16_t* rc = buffer_[readptr_++];
  std::uint16_t unit = rc[0];
  KeyCode code = rc[1];
  if (unit == 0) return {{0, code}, false};
  if (isLowSurrogate(unit)) return {{ReplacementChar, code}, false};
  if (!isHighSurrogate(unit)) return {{unit, code}, false};
  // A high surrogate pairs with a low one in the very next key event; the
  // pair may straddle two batches. Anything else leaves it alone.
  if (empty() && !refill(out)) return {{ReplacementChar, code}, false};
  std::uint16_t low = buffer_[readptr_][0];
  if (!isLowSurrogate(low)) return {{ReplacementChar, code}, false};
  ++readptr_;
  Char cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  return {{cp, code}, false};
}

Session& processSession() {
  static Session session(systemConsole());
  return session;
}

}  // namespace tamro::detail

namespace tamro {

KeyPress GetKey() {
  auto& s = detail::processSession();
  return s.keys.next(s.out).key;
}

bool InputEnded() { return detail::processSession().keys.ended(); }

}  // namespace tamro
