/*
 * Each kill settles which piece takes the text, cuts that piece to Limit and leaves the ring at
 * the newest one, whatever turn() did before. turn() moves only at_, so the pieces keep their
 * order.
 */
#include "kill_buffer.h"

namespace tamro::detail {

void KillBuffer::kill(std::span<const Char> text, Side side, bool joins) {
  // A kill of nothing leaves an empty piece, which the next kill takes over.
  if (pieces_.empty() || (!joins && !pieces_.back().empty())) {
    pieces_.emplace_back();
    if (pieces_.size() > Pieces) pieces_.erase(pieces_.begin());
  } else if (!joins) {
    pieces_.back().clear();
  }
  at_ = pieces_.size() - 1;
  std::vector<Char>& piece = pieces_.back();
  if (side == Side::After) {
    piece.insert(piece.end(), text.begin(), text.end());
    if (static_cast<std::ptrdiff_t>(piece.size()) > Limit) piece.resize(Limit);
  } else {
    piece.insert(piece.begin(), text.begin(), text.end());
    // On either side the piece loses its end, never its start.
    auto excess = static_cast<std::ptrdiff_t>(piece.size()) - Limit;
    if (excess > 0) piece.erase(piece.end() - excess, piece.end());
  }
}

bool KillBuffer::turn() {
  if (pieces_.size() < 2) return false;
  at_ = at_ == 0 ? pieces_.size() - 1 : at_ - 1;
  return true;
}

}  // namespace tamro::detail
