#include "output.h"

#include "utf.h"

namespace tamro::detail {

void Output::putRep(Char ch, std::ptrdiff_t n) {
  if (n <= 0) return;
  std::string one;
  appendUtf8(one, ch);
  for (std::ptrdiff_t i = 0; i < n; ++i) pending_.append(one);
}

void Output::flush() {
  if (pending_.empty()) return;
  console_.write(pending_);
  pending_.clear();
}

}  // namespace tamro::detail
