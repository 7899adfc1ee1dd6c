// An editor's keyboard macro: the keys typed between Ctrl+X ( and Ctrl+X ),
// kept from one line to the next for Ctrl+X e to play back.
#pragma once

#include <cstddef>
#include <vector>

#include "key_input.h"

namespace tamro::detail {

struct KeyboardMacro {
  // A macro played back at most this many keys at once, however many times
  // a count asks for it.
  static constexpr std::size_t MostKeys = std::size_t{1} << 16;

  bool recording = false;
  std::vector<KeyInput::Next> keys;  // recorded so far
  std::vector<KeyInput::Next> last;  // the last one recorded whole
  // Where the keys of the key being handled (with a prefix key before it)
  // begin in `keys`: the keys that end or refuse a recording are dropped.
  std::size_t sequenceStart = 0;
};

}  // namespace tamro::detail
