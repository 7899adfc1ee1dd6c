// KeyChains: what the key before this one did, for the keys that act
// differently when pressed in a row (kills join, a second Tab lists the
// candidates, a yank-pop turns the ring). One set per read, advanced once
// after every key by the dispatch; a new chained key is one more Chain.
#pragma once

namespace tamro::detail {

enum class Chain : unsigned {
  Killed = 1U << 0,        // killed: this key's kill joins it
  Yanked = 1U << 1,        // yanked: yank-pop replaces what it put in
  LastArgument = 1U << 2,  // put in a last argument: the next one goes further back
  TabRang = 1U << 3,       // a Tab that rang over several candidates: this Tab lists them
  FullRang = 1U << 4,      // rang for a character that did not fit: this one does not ring again
  HistorySeek = 1U << 5,   // searched the history by prefix or substring: this search goes on
  MenuCycle = 1U << 6,     // a menu-complete cycle: this menu-complete key goes on with it
};

class KeyChains {
 public:
  // The key being handled did `c`.
  void mark(Chain c) { thisKey_ |= static_cast<unsigned>(c); }
  // The key before did `c`.
  bool follows(Chain c) const { return (lastKey_ & static_cast<unsigned>(c)) != 0; }
  // Called once after every key.
  void keyDone() {
    lastKey_ = thisKey_;
    thisKey_ = 0;
  }

 private:
  unsigned thisKey_ = 0;
  unsigned lastKey_ = 0;
};

}  // namespace tamro::detail
