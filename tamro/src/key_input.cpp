// Console key input: batching, key-down filtering and held keys.
#include "key_input.h"

#include <mutex>

#include "text.h"
#include "utf.h"

namespace tamro::detail {

KeyInput::Refill KeyInput::refill(Output& out, Wait wait) {
  readptr_ = 0;
  stacked_ = 0;
  // A caller that holds the lock across the read (a batch of keys that
  // are there) must not wait under it for bytes that have not come, the
  // rest of a character or of a sequence: other threads' Print and Stop
  // would wait with it. The console is read without a wait, and when that
  // makes no key the caller is told so once, to let go of the lock and
  // wait; asked again under the lock, it waits as before (GetKey in a key
  // function).
  const bool held = drawing_.depth() > 0;
  if (!held) yielded_ = false;
  for (;;) {
    InputRecord events[InputBatch] = {};
    ConsoleMode saved = 0;
    {
      std::lock_guard hold(drawing_);
      // Draw before waiting, never between keys already there: a paste is one write.
      if (!console_.inputPending()) out.flush();
      saved = console_.getMode();
      console_.setMode(0);
    }
    const Wait now = held && wait == Wait::Forever && !yielded_ ? Wait::No : wait;
    int count = console_.readInput(events, now);  // other threads may draw meanwhile
    {
      std::lock_guard hold(drawing_);
      console_.setMode(saved);
    }
    if (count < 0) {
      ended_ = true;
      return Refill::Ended;
    }
    if (count == 0) {
      yielded_ = now != wait;
      return Refill::None;
    }
    yielded_ = false;
    for (int i = 0; i < count && i < InputBatch; ++i) {
      const InputRecord& e = events[i];
      if (e.eventType == ResizeEventType) resized_ = true;
      if (e.eventType != KeyEventType || !e.keyDown) continue;
      std::uint16_t repeat = e.repeatCount > 0 ? e.repeatCount : 1;
      buffer_[stacked_++] = {e.unicodeChar, e.virtualKeyCode, e.modifiers, e.afterEscape, repeat, false};
    }
    if (stacked_ > 0) return Refill::Keys;
    if (resized_) return Refill::Resized;
    // A batch of releases and other events only: read again.
  }
}

KeyInput::Next KeyInput::next(Output& out, Wait wait, From from) {
  if (holding_) {
    holding_ = false;
    return {Next::Kind::Key, held_};
  }
  if (!handedIn_.empty()) {
    Queued q = handedIn_.front();
    handedIn_.pop_front();
    if (!q.fromMacro) macroKeys_ = 0;
    return take(q);
  }
  macroKeys_ = 0;
  if (from == From::HandedInOnly) return {Next::Kind::None, {0, 0}};
  if (ended_) return {Next::Kind::Ended, EnterKey};
  if (empty()) {
    switch (refill(out, wait)) {
      case Refill::Keys:
      case Refill::Resized:
        break;
      case Refill::None:
        return {Next::Kind::None, {0, 0}};
      case Refill::Ended:
        return {Next::Kind::Ended, EnterKey};
    }
  }
  if (resized_) {
    resized_ = false;
    return {Next::Kind::Resized, {0, 0}};
  }
  Queued& q = buffer_[readptr_];
  Next n = take(q);
  if (--q.repeat == 0) ++readptr_;
  return n;
}

}  // namespace tamro::detail
