// KeyInput: GetKey's queue. Reads the console in batches of up to ten
// records, keeps the key presses and hands them out one at a time, for
// every platform alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "console.h"
#include "output.h"
#include "tamro/types.h"

namespace tamro::detail {

class KeyInput {
 public:
  // `drawing` is the session's lock, held while what was drawn is written
  // out and the console's mode changes, and not while the console is read.
  KeyInput(Console& console, std::recursive_mutex& drawing) : console_(console), drawing_(drawing) {}

  struct Next {
    KeyPress key;
    bool ended;                // no key: input has ended, `key` is Enter
    bool afterEscape = false;  // a terminal's key sent after ESC: its Alt is that ESC
  };

  // The next key press; `out` is flushed before a read that would wait.
  Next next(Output& out);

  // Hands `key` out again, before anything else, on the next call.
  void putBack(KeyPress key) {
    held_ = key;
    holding_ = true;
  }

  // May be asked from any thread.
  bool ended() const { return ended_; }

 private:
  // A key press as the console record held it.
  struct Queued {
    std::uint16_t unit;  // one UTF-16 unit, 0 for keys without a character
    KeyCode keycode;
    Modifiers modifiers;
    bool afterEscape;
  };

  Console& console_;
  std::recursive_mutex& drawing_;
  Queued buffer_[InputBatch] = {};
  int readptr_ = 0;
  int stacked_ = 0;
  std::atomic<bool> ended_ = false;
  KeyPress held_{0, 0};
  bool holding_ = false;

  bool empty() const { return readptr_ >= stacked_; }
  // Reads batches until one holds a key press; false once input has ended.
  bool refill(Output& out);
};

}  // namespace tamro::detail
