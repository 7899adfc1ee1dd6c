#include "output.h"

#include <cstdio>
#include <iostream>

#include "standard_streams.h"
#include "text.h"
#include "utf.h"

namespace tamro::detail {

namespace {

// What the program has written to standard output but its streams still
// hold. Their locks are taken only when there is something to write: a
// program that never writes to them has the editor write as it always has,
// and no lock of theirs can be left held by a signal handler that jumps out
// of the editor. A stream that fails keeps its
// error state for the program to see; an exception it was told to throw for
// it is not the editor's to pass on.
void flushStandardStreams() {
  if (!coutIntoStdout()) {
    try {
      std::cout.flush();
    } catch (const std::ios_base::failure&) {
    }
  }
  if (stdoutPending()) std::fflush(stdout);
}

}  // namespace

void Output::putRep(Char ch, std::ptrdiff_t n) {
  if (n <= 0 || (ch == BEL && !bell_)) return;
  claim();
  auto count = static_cast<std::size_t>(n);
  if (ch == LF && crlf_) {
    for (std::size_t i = 0; i < count; ++i) pending_.append("\r\n");
  } else if (ch >= 0 && ch < 0x80) {  // one byte, as most of what is drawn
    pending_.append(count, static_cast<char>(ch));
  } else {
    std::string one;
    appendUtf8(one, ch);
    for (std::size_t i = 0; i < count; ++i) pending_.append(one);
  }
  flushIfFull();
}

Newline Output::setNewline(Newline newline) {
  if (newline == Newline::Automatic) newline = console_.outputNewline();
  crlf_ = newline == Newline::CRLF;
  return crlf_ ? Newline::CRLF : Newline::LF;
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
  if (console_.sharesStandardOutput()) flushStandardStreams();
  console_.write(pending_);
  pending_.clear();
}

}  // namespace tamro::detail
