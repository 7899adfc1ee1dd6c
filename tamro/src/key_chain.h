// KeyChain: whether the key before this one did a certain thing, for the
// keys that act differently when pressed in a row (kills join, a second Tab
// lists the candidates).
#pragma once

namespace tamro::detail {

class KeyChain {
 public:
  // The key being handled did the thing.
  void mark() { thisKey_ = true; }
  // Called once after every key.
  void keyDone() {
    lastKey_ = thisKey_;
    thisKey_ = false;
  }
  // A new line: no key came before.
  void reset() { thisKey_ = lastKey_ = false; }
  // The previous key did the thing.
  bool follows() const { return lastKey_; }

 private:
  bool thisKey_ = false;
  bool lastKey_ = false;
};

}  // namespace tamro::detail
