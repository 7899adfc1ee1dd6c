// The edit buffer's public methods.
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column. Text is drawn only while it ends before column `viewwidth`, and
// a control character only as a placeholder (see drawable).
#include <algorithm>

#include "editor.h"
#include "line.h"
#include "tamro/readline_buffer.h"
#include "text.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace {
using detail::BS;
using detail::Space;
// No line is wider than two columns a cell: Repaint erases at most this far.
constexpr std::ptrdiff_t WidestLine = 2 * ReadLineBuffer::Cells;
}  // namespace

ReadLineBuffer::ReadLineBuffer() noexcept : ReadLineBuffer(&detail::looseLine()) {}

ReadLineBuffer::ReadLineBuffer(detail::Line* owner) noexcept
    : buffer{}, length(0), cursor(0), unicode(0), keycode(0), viewstart(0), viewwidth(0), line(owner) {}

bool ReadLineBuffer::Insert(std::ptrdiff_t pos, std::span<const Char> c) {
  auto n = static_cast<std::ptrdiff_t>(c.size());
  if (pos < 0 || pos > length || length + n >= Cells) return false;
  std::copy_backward(buffer + pos, buffer + length, buffer + length + n);
  std::copy(c.begin(), c.end(), buffer + pos);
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
  std::ptrdiff_t delw = getWidthBetween(pos, pos + n);
  std::copy(buffer + pos + n, buffer + length, buffer + pos);
  length -= n;
  return delw;
}

std::ptrdiff_t ReadLineBuffer::getWidthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const {
  from = std::max<std::ptrdiff_t>(from, 0);
  to = std::min(to, Cells);
  WidthRule rule = line->rule;
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += detail::charWidth(rule, buffer[i]);
  return w;
}

void ReadLineBuffer::Repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  del = std::min(del, WidestLine);  // a huge count would not fit in memory
  WidthRule rule = line->rule;
  detail::Output& out = line->editor.out;
  // Under the terminal rule a mark is drawn with the character it belongs
  // to: when `pos` is among the marks after a character in view, the redraw
  // starts at that character.
  std::ptrdiff_t from = pos;
  if (rule == WidthRule::Terminal && pos > viewstart && pos < length && detail::charWidth(rule, buffer[pos]) == 0) {
    std::ptrdiff_t base = pos - 1;
    while (base > 0 && detail::charWidth(rule, buffer[base]) == 0) --base;
    if (base >= viewstart) from = base;
  }
  std::ptrdiff_t back = getWidthBetween(from, pos);
  out.putRep(BS, back);
  std::ptrdiff_t vp = getWidthBetween(viewstart, from);
  std::ptrdiff_t drawn = 0;
  for (std::ptrdiff_t i = from; i < length; ++i) {
    int w1 = detail::charWidth(rule, buffer[i]);
    vp += w1;
    if (vp >= viewwidth) break;
    if (Char d = detail::drawable(buffer[i])) out.putRep(d, 1);
    drawn += w1;
  }
  out.putRep(Space, del);
  out.putRep(BS, drawn - back + del);
}

KeyPress ReadLineBuffer::Key() const { return {unicode, keycode, line->keyModifiers}; }

Editor& ReadLineBuffer::GetEditor() const { return *line->editor.face; }

std::string ReadLineBuffer::String() const {
  std::string s;
  for (std::ptrdiff_t i = 0; i < length; ++i) detail::appendUtf8(s, buffer[i]);
  return s;
}

}  // namespace tamro
