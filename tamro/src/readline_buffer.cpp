// The edit buffer: ReadLineBuffer's public methods, over the storage of
// EditBuffer.
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column. Text is drawn only while it ends before column `viewwidth`, and
// a control character only as a placeholder (see drawable).
#include <algorithm>

#include "editor.h"
#include "read.h"
#include "tamro/readline_buffer.h"
#include "text.h"
#include "utf.h"

namespace tamro {

namespace detail {

void EditBuffer::setCapacity(std::ptrdiff_t characters) {
  storage.assign(static_cast<std::size_t>(characters) + 1, 0);
  storage.shrink_to_fit();
  cells = storage.data();
  length = cursor = viewstart = 0;
}

bool EditBuffer::insert(std::ptrdiff_t pos, std::span<const Char> c) {
  auto n = static_cast<std::ptrdiff_t>(c.size());
  if (pos < 0 || pos > length || length + n >= static_cast<std::ptrdiff_t>(storage.size())) return false;
  std::copy_backward(cells + pos, cells + length, cells + length + n);
  std::copy(c.begin(), c.end(), cells + pos);
  length += n;
  return true;
}

std::ptrdiff_t EditBuffer::erase(std::ptrdiff_t pos, std::ptrdiff_t n) {
  if (pos < 0 || n < 0 || length - n < pos) return 0;
  std::ptrdiff_t delw = widthBetween(pos, pos + n);
  std::copy(cells + pos + n, cells + length, cells + pos);
  length -= n;
  return delw;
}

void EditBuffer::repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  // No line is wider than two columns a cell; a huge count would not fit in memory.
  del = std::min(del, 2 * std::max<std::ptrdiff_t>(ReadLineBuffer::Cells, std::ssize(storage)));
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

}  // namespace detail

ReadLineBuffer::ReadLineBuffer() : edit_(nullptr), own_(std::make_unique<detail::EditBuffer>()) {
  own_->owner = &detail::looseRead();
  own_->output = own_->owner->edit.output;
  edit_ = own_.get();
}

ReadLineBuffer::ReadLineBuffer(detail::EditBuffer& edit) noexcept : edit_(&edit) {}

ReadLineBuffer::~ReadLineBuffer() = default;

bool ReadLineBuffer::Insert(std::ptrdiff_t pos, std::span<const Char> c) { return edit_->insert(pos, c); }

std::ptrdiff_t ReadLineBuffer::InsertString(std::ptrdiff_t pos, std::string_view s) {
  std::vector<Char> list = detail::decodeUtf8(s);
  if (!Insert(pos, list)) return -1;
  return static_cast<std::ptrdiff_t>(list.size());
}

std::ptrdiff_t ReadLineBuffer::Delete(std::ptrdiff_t pos, std::ptrdiff_t n) { return edit_->erase(pos, n); }

void ReadLineBuffer::Repaint(std::ptrdiff_t pos, std::ptrdiff_t del) { edit_->repaint(pos, del); }

std::ptrdiff_t ReadLineBuffer::Length() const { return edit_->length; }
std::ptrdiff_t ReadLineBuffer::Cursor() const { return edit_->cursor; }
std::ptrdiff_t ReadLineBuffer::Capacity() const { return edit_->capacity(); }
Char ReadLineBuffer::At(std::ptrdiff_t i) const { return i >= 0 && i < edit_->length ? edit_->cells[i] : 0; }

KeyPress ReadLineBuffer::Key() const { return {edit_->unicode, edit_->keycode, edit_->modifiers}; }

Editor& ReadLineBuffer::GetEditor() const { return *edit_->editor().face; }

std::string ReadLineBuffer::String() const {
  std::string s;
  for (Char c : edit_->text()) detail::appendUtf8(s, c);
  return s;
}

}  // namespace tamro
