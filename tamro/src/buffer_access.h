// BufferAccess: the library's own way into a ReadLineBuffer's fields, for the
// key functions, the read loop and the view primitives. Tests and fuzz
// targets use it to set up and inspect a buffer.
#pragma once

#include <cstddef>
#include <span>

#include "editor.h"
#include "line.h"
#include "stops.h"
#include "tamro/readline_buffer.h"
#include "text.h"
#include "width.h"

namespace tamro::detail {

// Names each field of one buffer; made on the spot, `BufferAccess b(line);`.
struct BufferAccess {
  explicit BufferAccess(ReadLineBuffer& b)
      : buf(b),
        cells(b.data()),
        length(b.length),
        cursor(b.cursor),
        unicode(b.unicode),
        keycode(b.keycode),
        viewstart(b.viewstart),
        viewwidth(b.viewwidth),
        readLine(b.line) {}

  ReadLineBuffer& buf;  // its public methods
  Char* cells;          // Capacity() + 1 of them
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
  // Makes the line empty, with room for `characters` (a line starting).
  void setCapacity(std::ptrdiff_t characters) const { buf.setCapacity(characters); }
  // The most characters the line holds.
  std::ptrdiff_t capacity() const { return buf.Capacity(); }

  // Writes `ch` n times to the console.
  void put(Char ch, std::ptrdiff_t n = 1) const { out().putRep(ch, n); }
  // Draws the cell at `i` as it is shown (see drawable).
  void putCell(std::ptrdiff_t i) const {
    if (Char d = drawable(cells[i])) out().putRep(d, 1);
  }
  // Display columns of the cells [from, to), clamped to the cells.
  std::ptrdiff_t widthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const { return buf.getWidthBetween(from, to); }
  // A character did not fit in the line: the bell, once for a run of them,
  // when the line's settings ask for it.
  void ringWhenFull() const {
    if (!line().bellWhenFull) return;
    if (!line().fullRang.follows()) put(BEL);
    line().fullRang.mark();
  }
  // Display columns of `ch` by the line's width rule.
  int width(Char ch) const { return charWidth(line().rule, ch); }

  // Under the terminal rule the line is cut into clusters (stops.h), each
  // moved over, deleted and drawn as one, and as wide as the line's width
  // profile says; under the fixed rule every character is on its own.
  bool clusters() const { return line().rule == WidthRule::Terminal; }
  // Where the cluster at `i` ends.
  std::ptrdiff_t nextStop(std::ptrdiff_t i) const { return clusters() ? stopAfter(text(), i) : i + 1; }
  // Where the cluster that ends at `i` starts.
  std::ptrdiff_t prevStop(std::ptrdiff_t i) const { return clusters() ? stopBefore(text(), i) : i - 1; }
  // Whether the cursor may stand at `i`, and the stop at or after, or at or
  // before, it.
  bool isStop(std::ptrdiff_t i) const { return !clusters() || detail::isStop(text(), i); }
  std::ptrdiff_t stopAtOrAfter(std::ptrdiff_t i) const { return clusters() ? detail::stopAtOrAfter(text(), i) : i; }
  std::ptrdiff_t stopAtOrBefore(std::ptrdiff_t i) const { return clusters() ? detail::stopAtOrBefore(text(), i) : i; }
  // The character at `i` and those beside it are printable ASCII (or the
  // line's ends): a cluster of its own, one column under every profile.
  bool plainAsciiAt(std::ptrdiff_t i) const {
    auto plain = [this](std::ptrdiff_t j) { return j < 0 || j >= length || (cells[j] >= 0x20 && cells[j] < 0x7F); };
    return i >= 0 && i < length && plain(i - 1) && plain(i) && plain(i + 1);
  }
  // The cluster that starts at `i` (< length): where it ends and its columns.
  ClusterSpan clusterAt(std::ptrdiff_t i) const {
    if (!clusters()) return {i + 1, charWidth(line().rule, cells[i])};
    return detail::clusterAt(text(), i, line().profile);
  }
  // Columns of a text drawn as the line is: a prompt, a candidate.
  std::ptrdiff_t widthOfText(std::span<const Char> t) const {
    return clusters() ? columnsOf(t, line().profile) : widthOf(t, line().rule);
  }
};

}  // namespace tamro::detail
