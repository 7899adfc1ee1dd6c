#include "kill_buffer.h"

namespace tamro::detail {

void KillBuffer::kill(std::span<const Char> text, Side side, bool joins) {
  if (!joins) text_.clear();
  if (side == Side::After) {
    text_.insert(text_.end(), text.begin(), text.end());
    if (static_cast<std::ptrdiff_t>(text_.size()) > Limit) text_.resize(Limit);
  } else {
    text_.insert(text_.begin(), text.begin(), text.end());
    auto excess = static_cast<std::ptrdiff_t>(text_.size()) - Limit;
    if (excess > 0) text_.erase(text_.end() - excess, text_.end());
  }
}

}  // namespace tamro::detail
