#include "output.h"

#include "utf.h"

namespace tamro::detail {

void Output::putRep(Char ch, std::ptrdiff_t n) {
  if (n <= 0) return;
  claim();
  auto count = static_cast<std::size_t>(n);
  if (ch >= 0 && ch < 0x80) {  // one byte, as most of what is drawn
    pending_.append(count, static_cast<char>(ch));
  } else {
    std::string one;
    appendUtf8(one, ch);
    for (std::size_t i = 0; i < count; ++i) pending_.append(one);
  }
  flushIfFull();
}

void Output::putText(std::string_view text) {
  claim();
  pending_.append(text);
  flushIfFull();
}

std::string Output::cutTo(std::size_t size) {
  claim();
  if (size >= pending_.size()) return {};
  std::string cut = pending_.substr(size);
  pending_.resize(size);
  return cut;
}

void Output::flush() {
  claim();
  if (pending_.empty()) return;
  console_.write(pending_);
  pending_.clear();
}

}  // namespace tamro::detail
