// KeyInput: GetKey's queue. Reads the console in batches of up to ten
// records, keeps the key presses and hands them out one at a time, for
// every platform alike.
#pragma once

#include <cstdint>

#include "console.h"
#include "output.h"
#include "tamro/getch.h"

namespace tamro::detail {

class KeyInput {
 public:
  explicit KeyInput(Console& console) : console_(console) {}

  struct Next {
    KeyPress key;
    bool ended;  // no key: input has ended, `key` is Enter
  };

  // The next key press; `out` is flushed before a read that would wait.
  Next next(Output& out);

  bool ended() const { return ended_; }

 private:
  Console& console_;
  std::uint16_t buffer_[InputBatch][2] = {};  // [0] UTF-16 unit, [1] virtual key code
  int readptr_ = 0;
  int stacked_ = 0;
  bool ended_ = false;

  bool empty() const { return readptr_ >= stacked_; }
  // Reads batches until one holds a key press; false once input has ended.
  bool refill(Output& out);
};

// The key input and output of the process's own console.
struct Session {
  explicit Session(Console& c) : console(c), out(c), keys(c) {}
  Console& console;
  Output out;
  KeyInput keys;
};

Session& processSession();

}  // namespace tamro::detail
