// KillBuffer: the text the kill keys remove and the yank key puts back, a
// ring of the last Pieces kills that the yank-pop key turns. Kills made by
// consecutive keys join into one piece, as a user who presses Ctrl+K twice
// or Alt+D three times expects to yank it back whole.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

class KillBuffer {
 public:
  // Which side of the cursor the killed text lay on: text after the cursor
  // joins the end of the piece, text before it joins the front.
  enum class Side { After, Before };

  // Never more than the longest line can hold: a longer piece could not be
  // yanked whole.
  static constexpr auto Limit = static_cast<std::ptrdiff_t>(MaxLineCapacity);
  // The pieces kept; the oldest goes when another is killed.
  static constexpr std::size_t Pieces = 16;

  // Takes `text` as a new piece, or joins it to the newest when `joins`
  // (the previous key of the line also killed). The ring then stands at
  // the newest piece.
  void kill(std::span<const Char> text, Side side, bool joins);

  // The piece the ring stands at: the last kills' unless turned; empty
  // before any kill.
  std::span<const Char> text() const {
    return pieces_.empty() ? std::span<const Char>{} : std::span<const Char>(pieces_[at_]);
  }
  // Turns the ring to the piece killed before the one it stands at, from
  // the oldest back to the newest; false when it holds fewer than two.
  bool turn();

 private:
  std::vector<std::vector<Char>> pieces_;  // oldest first
  std::size_t at_ = 0;
};

// What the last yank of a read put in, [from, to), for a yank-pop right
// after it to replace.
struct YankState {
  std::ptrdiff_t from = 0;
  std::ptrdiff_t to = 0;
};

}  // namespace tamro::detail
