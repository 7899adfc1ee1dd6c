// ReadLineBuffer: the line being edited, as every key function sees it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

class Editor;

namespace detail {
struct EditBuffer;
struct Read;
}  // namespace detail

// The line being edited, handed to every key function. A key function of the
// caller's own works through these methods; the cursor and view are the
// library's. A buffer is used by one thread at a time: the one reading it.
class TAMRO_API ReadLineBuffer {
 public:
  // The cells of a line of the default capacity, so at most 255 characters
  // (an editor's lines may hold more: SetLineCapacity).
  static constexpr std::ptrdiff_t Cells = 256;

  // An empty line of its own that draws on the default editor's console
  // (each read makes and sets up a buffer of its own).
  ReadLineBuffer();
  ~ReadLineBuffer();
  ReadLineBuffer(const ReadLineBuffer&) = delete;
  ReadLineBuffer& operator=(const ReadLineBuffer&) = delete;

  // Inserts `c` at `pos` (0 <= pos <= length). False, and nothing changes,
  // when the line would hold more than Capacity() characters (reach 256,
  // by default) or `pos` is out of range. Moves neither the cursor nor the
  // view and draws nothing.
  bool Insert(std::ptrdiff_t pos, std::span<const Char> c);

  // Decodes UTF-8 `s` (each malformed byte becomes U+FFFD) and inserts it at
  // `pos`. Returns the number of characters inserted, or -1 when they do not
  // all fit (then nothing is inserted). Draws nothing.
  std::ptrdiff_t InsertString(std::ptrdiff_t pos, std::string_view s);

  // Removes `n` characters at `pos` and returns their total display width.
  // Returns 0 and changes nothing when the range reaches past the end (it is
  // never clipped) or is negative. Draws nothing.
  std::ptrdiff_t Delete(std::ptrdiff_t pos, std::ptrdiff_t n);

  // Redraws the line from `pos` to the view's right edge, erases `del`
  // columns after it (at most 512, or twice Capacity() + 1 when that is more:
  // more than any line is wide) and brings
  // the console cursor back to `pos`'s column (or -del columns right of it
  // when `del` is negative). Assumes the console cursor stands at `pos`'s
  // column; does nothing when `pos` is out of range. Moves neither the
  // cursor nor the view. A control character (C0, DEL, C1) is drawn as
  // '?', one column, as it counts. Under the terminal width rule the line
  // is drawn a cluster at a time, and when `pos` lies inside a cluster (among
  // the zero-width marks after a character, say), the cluster is drawn
  // again from its start (a mark inserted or deleted there shows); `pos`'s
  // column is then that of the cluster's part before it.
  void Repaint(std::ptrdiff_t pos, std::ptrdiff_t del);

  // The line as UTF-8, without a terminator.
  std::string String() const;

  // What a key function of the caller's own reads and moves.
  std::ptrdiff_t Length() const;
  std::ptrdiff_t Cursor() const;  // 0 <= Cursor() <= Length()
  // The most characters the line holds: 255, or the editor's SetLineCapacity
  // when the line was started.
  std::ptrdiff_t Capacity() const;
  // The character at `i`; 0 when `i` is outside the line.
  Char At(std::ptrdiff_t i) const;
  // The key being handled: its character, key code and modifiers.
  KeyPress Key() const;
  // Moves the cursor to `i` (clamped to the line) and draws the move,
  // scrolling the view as the library's own key functions do.
  void MoveCursor(std::ptrdiff_t i);

  // The editor this line is read on (the default editor for a buffer of
  // one's own): its history, tables and settings, for a key function.
  Editor& GetEditor() const;

 private:
  friend struct detail::EditBuffer;
  friend struct detail::Read;

  // The face of a read's own storage.
  explicit ReadLineBuffer(detail::EditBuffer& edit) noexcept;

  // The storage, which is the library's own: a read's, or `own_` for a
  // buffer made on its own.
  detail::EditBuffer* edit_;
  std::unique_ptr<detail::EditBuffer> own_;
};

}  // namespace tamro
