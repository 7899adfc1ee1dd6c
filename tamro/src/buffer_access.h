// BufferAccess: the library's own way into a ReadLineBuffer's fields, for the
// key functions, the read loop and the cursor primitives. Tests and fuzz
// targets use it to set up and inspect a buffer.
#pragma once

#include <cstddef>

#include "session.h"
#include "tamro/readline_buffer.h"

namespace tamro::detail {

// Names each field of one buffer; made on the spot, `BufferAccess b(line);`.
struct BufferAccess {
  explicit BufferAccess(ReadLineBuffer& b)
      : line(b),
        cells(b.buffer),
        length(b.length),
        cursor(b.cursor),
        unicode(b.unicode),
        keycode(b.keycode),
        viewstart(b.viewstart),
        viewwidth(b.viewwidth),
        session(b.session) {}

  ReadLineBuffer& line;  // its public methods
  Char (&cells)[ReadLineBuffer::Cells];
  std::ptrdiff_t& length;
  std::ptrdiff_t& cursor;
  Char& unicode;  // the key being handled
  KeyCode& keycode;
  std::ptrdiff_t& viewstart;
  std::ptrdiff_t& viewwidth;
  Session*& session;

  Output& out() const { return session->out; }
  // Writes `ch` n times to the console.
  void put(Char ch, std::ptrdiff_t n = 1) const { session->out.putRep(ch, n); }
  // Display columns of the cells [from, to), clamped to the cells.
  std::ptrdiff_t widthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const { return line.getWidthBetween(from, to); }
};

}  // namespace tamro::detail
