// A read's end, and the edit buffer's methods that change and draw the line.
// (A read is made over its editor's parts by EditorCore, editor.cpp.)
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column. Text is drawn only while it ends before column `viewwidth`, and
// a control character only as a placeholder (see drawable).
#include "read.h"

#include <algorithm>

#include "search_state.h"
#include "text.h"

namespace tamro::detail {

Read::~Read() = default;

void EditBuffer::setCapacity(std::ptrdiff_t characters) {
  maxLength = characters;
  storage.assign(std::min(static_cast<std::size_t>(characters) + 1, DefaultCells), 0);
  storage.shrink_to_fit();
  cells = storage.data();
  length = cursor = viewstart = 0;
}

void EditBuffer::makeRoom(std::ptrdiff_t characters, std::span<const Char>& chars, Text& kept) {
  auto needed = static_cast<std::size_t>(characters) + 1;
  if (needed <= storage.size()) return;
  if (chars.data() >= storage.data() && chars.data() < storage.data() + storage.size()) {
    kept.assign(chars.begin(), chars.end());
    chars = kept;
  }
  // Doubling keeps a line typed or pasted a character at a time linear.
  storage.resize(std::min(std::max(needed, 2 * storage.size()), static_cast<std::size_t>(maxLength) + 1), 0);
  cells = storage.data();
}

bool EditBuffer::insert(std::ptrdiff_t pos, std::span<const Char> c) {
  auto n = static_cast<std::ptrdiff_t>(c.size());
  if (pos < 0 || pos > length || length + n > maxLength) return false;
  Text kept;
  makeRoom(length + n, c, kept);
  std::copy_backward(cells + pos, cells + length, cells + length + n);
  std::copy(c.begin(), c.end(), cells + pos);
  length += n;
  changed(pos, {}, n);
  if (owner && owner->highlight.on) owner->highlight.inserted(pos, n);
  return true;
}

std::ptrdiff_t EditBuffer::erase(std::ptrdiff_t pos, std::ptrdiff_t n) {
  if (pos < 0 || n < 0 || length - n < pos) return 0;
  std::ptrdiff_t delw = widthBetween(pos, pos + n);
  Text removed(cells + pos, cells + pos + n);
  std::copy(cells + pos + n, cells + length, cells + pos);
  length -= n;
  changed(pos, removed, 0);
  if (owner && owner->highlight.on) owner->highlight.erased(pos, n);
  return delw;
}

void EditBuffer::repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  // No line is wider than two columns a cell; a huge count would not fit in memory.
  del = std::min(del, 2 * std::max<std::ptrdiff_t>(ReadLineBuffer::Cells, maxLength + 1));
  // Under the terminal rule a cluster is drawn whole: when `pos` lies inside
  // one that starts in view, the redraw starts at its start.
  std::ptrdiff_t from = pos;
  if (clusters() && pos > viewstart && pos < length && !isStop(pos)) {
    std::ptrdiff_t start = prevStop(pos);
    if (start >= viewstart) from = start;
  }
  std::ptrdiff_t back = widthBetween(from, pos);
  put(BS, back);
  std::ptrdiff_t vp = widthBetween(viewstart, from);
  std::ptrdiff_t drawn = 0;
  for (std::ptrdiff_t i = from; i < length;) {
    ClusterSpan c = clusterAt(i);
    vp += c.width;
    if (vp >= viewwidth) break;
    for (; i < c.end; ++i) putCell(i);
    drawn += c.width;
  }
  put(Space, del);
  put(BS, drawn - back + del);
}

}  // namespace tamro::detail
