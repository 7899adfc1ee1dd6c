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
// With colour on (setColour), setStyle draws what follows in a style: SGR
// in the text, or the Windows console's attributes between writes. A style
// in force is put back to plain before a line feed, before text put as it
// stands, and before what is held is written out, so nothing drawn after it
// or by the program is styled and a program killed meanwhile leaves none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // standard output, on the process's console), plain at its end.
  void flush();

  // Whether styles are drawn: off, setStyle does nothing. Turning it off
  // puts back plain first.
  void setColour(bool on);
  bool colour() const { return colour_; }
  // Draws from now on in `style`; nothing when it is the one in force.
  void setStyle(const Style& style);
  const Style& style() const { return style_; }

  // What is held and not yet passed on; cutting it back to `size` bytes
  // takes back what was drawn since, which is returned.
  std::size_t held() const { return pending_.size(); }
  std::string cutTo(std::size_t size);

  // Counts of everything drawn so far, flushed or not: the pieces written
  // and the bells among them. A key repeated by a numeric argument stops
  // once a run draws nothing or rings.
  std::uint64_t pieces() const { return pieces_; }
  std::uint64_t bells() const { return bells_; }

 private:
  Console& console_;
  std::string pending_;
  unsigned generation_ = 0;  // the process that buffered pending_
  bool crlf_ = false;        // a drawn LF is written as CR LF
  std::uint64_t pieces_ = 0;
  std::uint64_t bells_ = 0;
  bool colour_ = false;  // setStyle draws
  bool styled_ = false;  // a style other than plain is in force
  Style style_;
  // Where each style change written in the text is in pending_, and the
  // style before it: cutTo takes the style back with the text.
  std::vector<std::pair<std::size_t, Style>> changes_;

  // Passes what is held on, in the style in force.
  void writeOut();
  bool bell_ = true;  // a BEL put is written

  // Drops what a parent process had buffered before it forked this one.
  void claim() {
    if (console_.processGeneration() == generation_) return;
    pending_.clear();
    changes_.clear();
    generation_ = console_.processGeneration();
  }
  void flushIfFull() {
    if (pending_.size() >= FlushAt) flush();
  }
};

// Draws `text` as cells are drawn (a control character as its placeholder)
// in `style`, and plain after it; with colour off, as it stands. For the
// prompt, a hint and a listing's descriptions.
void drawStyled(Output& out, const Style& style, std::span<const Char> text);

// The SGR sequence that changes what a terminal draws in from `from` to
// `to`: ESC [ 0 m to plain, the parameters added or changed when `to`
// keeps all of `from`'s attributes and colours, else a reset followed by
// all of `to`'s. Empty when they are equal.
std::string sgrBetween(const Style& from, const Style& to);

}  // namespace tamro::detail
