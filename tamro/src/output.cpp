#include "output.h"

#include <cstdio>
#include <iostream>

#include "utf.h"

namespace tamro::detail {

namespace {

// What the program has written to standard output but its streams still
// hold. std::cout first: unsynchronised with stdio it has a buffer of its
// own. A stream that fails keeps its error state for the program to see; an
// exception it was told to throw for it is not the editor's to pass on.
void flushStandardStreams() {
  try {
    std::cout.flush();
  } catch (const std::ios_base::failure&) {
  }
  std::fflush(stdout);
}

}  // namespace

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

void Output::flush() {
  claim();
  if (pending_.empty()) return;
  if (console_.sharesStandardOutput()) flushStandardStreams();
  console_.write(pending_);
  pending_.clear();
}

}  // namespace tamro::detail
