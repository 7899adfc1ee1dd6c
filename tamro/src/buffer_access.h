// BufferAccess: the library's own way into a ReadLineBuffer's fields, for the
// key functions, the read loop and the view primitives. Tests and fuzz
// targets use it to set up and inspect a buffer.
#pragma once

#include <cstddef>
#include <span>

#include "editor.h"
#include "line.h"
#include "tamro/readline_buffer.h"
#include "width.h"

namespace tamro::detail {

// Names each field of one buffer; made on the spot, `BufferAccess b(line);`.
struct BufferAccess {
  explicit BufferAccess(ReadLineBuffer& b)
      : buf(b),
        cells(b.buffer),
        length(b.length),
        cursor(b.cursor),
        unicode(b.unicode),
        keycode(b.keycode),
        viewstart(b.viewstart),
        viewwidth(b.viewwidth),
        readLine(b.line) {}

  ReadLineBuffer& buf;  // its public methods
  Char (&cells)[ReadLineBuffer::Cells];
  std::ptrdiff_t& length;
  std::ptrdiff_t& cursor;
  Char& unicode;  // the key being handled
  KeyCode& keycode;
  std::ptrdiff_t& viewstart;
  std::ptrdiff_t& viewwidth;
  Line*& readLine;

  // The read this buffer belongs to, and its editor.
  Line& line() const { return *readLine; }
  EditorCore& editor() const { return readLine->editor; }
  Output& out() const { return editor().out; }

  // The line's characters.
  std::span<const Char> text() const { return {cells, static_cast<std::size_t>(length)}; }

  // Writes `ch` n times to the console.
  void put(Char ch, std::ptrdiff_t n = 1) const { out().putRep(ch, n); }
  // Draws the cell at `i` as it is shown (see drawable).
  void putCell(std::ptrdiff_t i) const {
    if (Char d = drawable(cells[i])) out().putRep(d, 1);
  }
  // Display columns of the cells [from, to), clamped to the cells.
  std::ptrdiff_t widthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const { return buf.getWidthBetween(from, to); }
  // Display columns of `ch` by the line's width rule.
  int width(Char ch) const { return charWidth(line().rule, ch); }

  // Under the terminal rule a character and the zero-width marks after it
  // move, delete and draw as one; under the fixed rule every character is
  // on its own.
  bool joinsMarks() const { return line().rule == WidthRule::Terminal; }
  // Where the character at `i` ends, its marks included.
  std::ptrdiff_t nextStop(std::ptrdiff_t i) const {
    std::ptrdiff_t j = i + 1;
    if (joinsMarks()) {
      while (j < length && width(cells[j]) == 0) ++j;
    }
    return j;
  }
  // Where the character that ends at `i` (its marks included) starts.
  std::ptrdiff_t prevStop(std::ptrdiff_t i) const {
    std::ptrdiff_t j = i - 1;
    if (joinsMarks()) {
      while (j > 0 && width(cells[j]) == 0) --j;
    }
    return j;
  }
};

}  // namespace tamro::detail
