// KillBuffer: the text the kill keys remove and the yank key puts back.
// Kills made by consecutive keys join into one piece, as a user who presses
// Ctrl+K twice or Alt+D three times expects to yank it back whole.
#pragma once

#include <span>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

class KillBuffer {
 public:
  // Which side of the cursor the killed text lay on: text after the cursor
  // joins the end of the piece, text before it joins the front.
  enum class Side { After, Before };

  // Never more than a line can hold: a longer piece could not be yanked whole.
  static constexpr std::ptrdiff_t Limit = 255;

  // Takes `text` as the piece, or joins it to the piece when `joins` (the
  // previous key of the line also killed).
  void kill(std::span<const Char> text, Side side, bool joins);

  // The piece the last kills made; empty before any kill.
  std::span<const Char> text() const { return text_; }

 private:
  std::vector<Char> text_;
};

}  // namespace tamro::detail
