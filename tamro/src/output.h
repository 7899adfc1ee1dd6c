// Output: everything the editor draws goes through here. Characters collect
// in a buffer that is written out in one piece before the editor waits for
// input, so a key costs one write and keys that are already there (a paste)
// one write too. A buffer that grows past FlushAt is written out at once.
// On the process's own console, the program's standard output streams are
// flushed before each write, so that what it wrote with std::cout or printf
// comes out before what the editor draws after it, on a pipe too.
// Each line feed the editor draws (putRep) is written as the newline set
// (setNewline): LF, or CR LF for a raw peer; text put as it stands
// (putText: Print's, the terminal's sequences) is not changed.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "tamro/types.h"

namespace tamro::detail {

class Output {
 public:
  explicit Output(Console& console) : console_(console) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  // Held at most (plus one piece) before it is written out, whatever comes next.
  static constexpr std::size_t FlushAt = std::size_t{64} * 1024;

  // Writes `ch` n times (nothing when n <= 0); an invalid code point as
  // U+FFFD, LF as the newline set.
  void putRep(Char ch, std::ptrdiff_t n);
  // The newline each LF drawn from now on is written as; Automatic is asked
  // of the console now. Returns what was set: LF or CRLF.
  Newline setNewline(Newline newline);
  // Whether a BEL put from now on is written (BellStyle): every bell the
  // editor rings is a putRep of BEL, so this one switch silences them all.
  void setBell(bool ring) { bell_ = ring; }
  // Writes UTF-8 text as it stands.
  void putText(std::string_view text);
  // Passes what has been drawn on to the console (after the program's own
  // standard output, on the process's console).
  void flush();

  // What is held and not yet passed on; cutting it back to `size` bytes
  // takes back what was drawn since, which is returned.
  std::size_t held() const { return pending_.size(); }
  std::string cutTo(std::size_t size);

 private:
  Console& console_;
  std::string pending_;
  unsigned generation_ = 0;  // the process that buffered pending_
  bool crlf_ = false;        // a drawn LF is written as CR LF
  bool bell_ = true;         // a BEL put is written

  // Drops what a parent process had buffered before it forked this one.
  void claim() {
    if (console_.processGeneration() == generation_) return;
    pending_.clear();
    generation_ = console_.processGeneration();
  }
  void flushIfFull() {
    if (pending_.size() >= FlushAt) flush();
  }
};

}  // namespace tamro::detail
