// KeyInput: an editor's queue of keys. Reads the console in batches of up to
// ten records, keeps the key presses and hands them out one at a time, for
// every platform alike; keys a program hands in itself (Editor::Feed) are
// handed out first.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <span>

#include "console.h"
#include "draw_lock.h"
#include "output.h"
#include "tamro/types.h"

namespace tamro::detail {

class KeyInput {
 public:
  // `drawing` is the editor's lock, held while what was drawn is written
  // out and the console's mode changes, and not while the console is read.
  KeyInput(Console& console, DrawLock& drawing) : console_(console), drawing_(drawing) {}

  struct Next {
    enum class Kind {
      Key,      // `key` is the next key press
      None,     // no key now: not waiting, or woken
      Ended,    // input has ended; `key` is Enter
      Resized,  // the terminal changed size
    } kind;
    KeyPress key;
    bool afterEscape = false;  // a terminal's key sent after ESC: its Alt is that ESC
    bool replayed = false;     // a keyboard macro's, handed in by replay()
  };

  // Where next() may take a key from.
  enum class From {
    Console,      // the keys handed in, then the console's, waiting as told
    HandedInOnly  // only the keys handed in: the console is not read
  };

  // The next key press. `out` is flushed before a read that would wait.
  // Asked with the lock held, a read that would wait for bytes still to
  // come says None first, so that the caller can let go of the lock.
  Next next(Output& out, Wait wait, From from = From::Console);

  // Hands `key` out again, before anything else, on the next call.
  void putBack(KeyPress key) {
    held_ = key;
    holding_ = true;
  }

  // Queues a key of the program's own, after those already handed in.
  void handIn(KeyPress key, bool afterEscape) {
    handedIn_.push_back({key.unicode, key.keycode, key.modifiers, afterEscape, 1, false});
  }

  // Hands `keys` out before everything but a key put back, in their order,
  // marked as replayed: a keyboard macro played back.
  void replay(std::span<const Next> keys) {
    std::deque<Queued> played;
    for (const Next& k : keys)
      played.push_back({k.key.unicode, k.key.keycode, k.key.modifiers, k.afterEscape, 1, true});
    handedIn_.insert(handedIn_.begin(), played.begin(), played.end());
  }
  // Whether keys replay() handed in are still to be handed out.
  bool replaying() const {
    return std::any_of(handedIn_.begin(), handedIn_.end(), [](const Queued& q) { return q.replayed; });
  }

  // The most keys macros may hand in for one key typed.
  static constexpr std::size_t MacroLimit = 4096;
  // Queues a macro's `keys` ahead of those already handed in, as if typed
  // next; false, and nothing queued, when the macros run since the last key
  // typed would hand in more than MacroLimit keys (a macro that types its
  // own key).
  bool handInFirst(std::span<const KeyPress> keys) {
    if (macroKeys_ + keys.size() > MacroLimit) return false;
    macroKeys_ += keys.size();
    for (std::size_t i = keys.size(); i-- > 0;) {  // the last first, so that the first is in front
      const KeyPress& k = keys[i];
      bool afterEscape = k.unicode != 0 && HasModifiers(k.modifiers, Modifiers::Alt);
      handedIn_.push_front({k.unicode, k.keycode, k.modifiers, afterEscape, 1, false, true});
    }
    return true;
  }

  // May be asked from any thread.
  bool ended() const { return ended_; }

  // Whether next() has a key at once, without waiting for one.
  bool more(From from = From::Console) const {
    if (holding_ || !handedIn_.empty()) return true;
    return from == From::Console && !ended_ && (!empty() || console_.inputPending());
  }

 private:
  // A key press as the console record held it.
  struct Queued {
    Char unicode;  // 0 for keys without a character
    KeyCode keycode;
    Modifiers modifiers;
    bool afterEscape;
    std::uint16_t repeat;    // times it is still to be handed out
    bool replayed = false;   // played back by a keyboard macro (replay)
    bool fromMacro = false;  // handed in by a bound macro (handInFirst)
  };
  enum class Refill { Keys, None, Ended, Resized };

  Console& console_;
  DrawLock& drawing_;
  Queued buffer_[InputBatch] = {};
  int readptr_ = 0;
  int stacked_ = 0;
  std::deque<Queued> handedIn_;
  std::atomic<bool> ended_ = false;
  KeyPress held_{0, 0};
  bool holding_ = false;
  bool resized_ = false;  // a resize came with the keys read: handed out before them
  bool yielded_ = false;  // a read under the lock found no key without waiting, and said None

  std::size_t macroKeys_ = 0;  // handed in by macros since the last key that was not

  bool empty() const { return readptr_ >= stacked_; }
  // Reads a batch; Keys when it held a key press.
  Refill refill(Output& out, Wait wait);
  static Next take(Queued& q) {
    return {Next::Kind::Key, {q.unicode, q.keycode, q.modifiers}, q.afterEscape, q.replayed};
  }
};

}  // namespace tamro::detail
