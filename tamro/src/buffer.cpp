// The edit buffer's public methods.
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column. Text is drawn only while it ends before column `viewwidth`.
#include <algorithm>

#include "session.h"
#include "tamro/readline_buffer.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace {
constexpr Char BS = 0x08;
constexpr Char Space = 0x20;
// No line is wider than two columns a cell: Repaint erases at most this far.
constexpr std::ptrdiff_t WidestLine = 2 * ReadLineBuffer::Cells;
}  // namespace

using detail::getCharWidth;

ReadLineBuffer::ReadLineBuffer() noexcept
    : buffer{},
      length(0),
      cursor(0),
      unicode(0),
      keycode(0),
      viewstart(0),
      viewwidth(0),
      session(&detail::processSession()) {}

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
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += getCharWidth(buffer[i]);
  return w;
}

void ReadLineBuffer::Repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  del = std::min(del, WidestLine);  // a huge count would not fit in memory
  detail::Output& o = session->out;
  std::ptrdiff_t vp = getWidthBetween(viewstart, pos);
  std::ptrdiff_t bs = 0;
  for (std::ptrdiff_t i = pos; i < length; ++i) {
    int w1 = getCharWidth(buffer[i]);
    vp += w1;
    if (vp >= viewwidth) break;
    o.putRep(buffer[i], 1);
    bs += w1;
  }
  o.putRep(Space, del);
  o.putRep(BS, bs + del);
}

std::string ReadLineBuffer::String() const {
  std::string s;
  for (std::ptrdiff_t i = 0; i < length; ++i) detail::appendUtf8(s, buffer[i]);
  return s;
}

}  // namespace tamro
