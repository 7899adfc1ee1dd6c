// The edit buffer's public methods.
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column. Text is drawn only while it ends before column `viewwidth`, and
// a control character only as a placeholder (see drawable).
#include <algorithm>

#include "editor.h"
#include "line.h"
#include "stops.h"
#include "tamro/readline_buffer.h"
#include "text.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace {
using detail::BS;
using detail::Space;
}  // namespace

ReadLineBuffer::ReadLineBuffer() noexcept : ReadLineBuffer(&detail::looseLine()) {}

ReadLineBuffer::ReadLineBuffer(detail::Line* owner) noexcept
    : buffer{}, length(0), cursor(0), unicode(0), keycode(0), viewstart(0), viewwidth(0), line(owner) {}

void ReadLineBuffer::setCapacity(std::ptrdiff_t characters) {
  cells_ = characters + 1;
  if (cells_ > Cells) {
    more_.assign(static_cast<std::size_t>(cells_), 0);
  } else {
    more_.clear();
    more_.shrink_to_fit();
  }
  length = cursor = viewstart = 0;
}

bool ReadLineBuffer::Insert(std::ptrdiff_t pos, std::span<const Char> c) {
  auto n = static_cast<std::ptrdiff_t>(c.size());
  if (pos < 0 || pos > length || length + n >= cells_) return false;
  Char* cells = data();
  std::copy_backward(cells + pos, cells + length, cells + length + n);
  std::copy(c.begin(), c.end(), cells + pos);
  length += n;
  return true;
}

std::ptrdiff_t ReadLineBuffer::InsertString(std::ptrdiff_t pos, std::string_view s) {
  std::vector<Char> list = detail::decodeUtf8(s);
  if (!Insert(pos, list)) return -1;
  return static_cast<std::ptrdiff_t>(list.size());
}

std::ptrdiff_t ReadLineBuffer::Delete(std::ptrdiff_t pos, std::ptrdiff_t n) {
  if (pos < 0 || n < 0 || length - n < pos) return 0;
  Char* cells = data();
  std::ptrdiff_t delw = getWidthBetween(pos, pos + n);
  std::copy(cells + pos + n, cells + length, cells + pos);
  length -= n;
  return delw;
}

std::ptrdiff_t ReadLineBuffer::getWidthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const {
  from = std::max<std::ptrdiff_t>(from, 0);
  WidthRule rule = line->rule;
  const Char* cells = data();
  if (rule == WidthRule::Terminal) {
    return detail::columnsBetween({cells, static_cast<std::size_t>(length)}, from, to, line->profile);
  }
  to = std::min(to, cells_);
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += detail::charWidth(rule, cells[i]);
  return w;
}

void ReadLineBuffer::Repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  // No line is wider than two columns a cell; a huge count would not fit in memory.
  del = std::min(del, 2 * std::max(Cells, cells_));
  const bool clusters = line->rule == WidthRule::Terminal;
  const Char* cells = data();
  std::span<const Char> text(cells, static_cast<std::size_t>(length));
  detail::Output& out = line->editor.out;
  // Under the terminal rule a cluster is drawn whole: when `pos` lies inside
  // one that starts in view, the redraw starts at its start.
  std::ptrdiff_t from = pos;
  if (clusters && pos > viewstart && pos < length && !detail::isStop(text, pos)) {
    std::ptrdiff_t start = detail::stopBefore(text, pos);
    if (start >= viewstart) from = start;
  }
  std::ptrdiff_t back = getWidthBetween(from, pos);
  out.putRep(BS, back);
  std::ptrdiff_t vp = getWidthBetween(viewstart, from);
  std::ptrdiff_t drawn = 0;
  for (std::ptrdiff_t i = from; i < length;) {
    detail::ClusterSpan c = clusters ? detail::clusterAt(text, i, line->profile)
                                     : detail::ClusterSpan{i + 1, detail::charWidth(line->rule, cells[i])};
    vp += c.width;
    if (vp >= viewwidth) break;
    for (; i < c.end; ++i) {
      if (Char d = detail::drawable(cells[i])) out.putRep(d, 1);
    }
    drawn += c.width;
  }
  out.putRep(Space, del);
  out.putRep(BS, drawn - back + del);
}

KeyPress ReadLineBuffer::Key() const { return {unicode, keycode, line->keyModifiers}; }

Editor& ReadLineBuffer::GetEditor() const { return *line->editor.face; }

std::string ReadLineBuffer::String() const {
  std::string s;
  const Char* cells = data();
  for (std::ptrdiff_t i = 0; i < length; ++i) detail::appendUtf8(s, cells[i]);
  return s;
}

}  // namespace tamro
