// The edit buffer: ReadLineBuffer's public methods, over the storage of
// EditBuffer. (A buffer made on its own, and GetEditor, are readline.cpp's:
// they belong to the default editor.)
#include "tamro/readline_buffer.h"

#include "edit_buffer.h"
#include "text.h"
#include "utf.h"

namespace tamro {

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

std::string ReadLineBuffer::String() const {
  std::string s;
  for (Char c : edit_->text()) detail::appendUtf8(s, c);
  return s;
}

}  // namespace tamro
