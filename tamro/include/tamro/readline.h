// tamro: read one line from a text console or terminal.
//
// ReadLine() reads keys, dispatches each through KeyMap (by character) or
// ZeroMap (by virtual key code, for keys without a character) to a key
// function, and returns the line as UTF-8 when a key function says Enter.
// The line holds at most 255 characters and is shown in a 60-column window
// that scrolls sideways; the display is drawn with plain characters, spaces,
// backspaces and one BEL, never with escape sequences.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tamro/export.h"
#include "tamro/getch.h"
#include "tamro/key_table.h"
#include "tamro/types.h"

namespace tamro {

namespace detail {
struct Editor;
class Output;
}  // namespace detail

// The line being edited, handed to every key function. A key function of the
// caller's own works through these methods; the cursor and view are the
// library's.
class TAMRO_API ReadLineBuffer {
 public:
  static constexpr std::ptrdiff_t Cells = 256;  // so at most 255 characters

  // An empty line (ReadLine makes and sets up a buffer of its own).
  ReadLineBuffer() noexcept;

  // Inserts `c` at `pos` (0 <= pos <= length). False, and nothing changes,
  // when the line would reach 256 characters or `pos` is out of range.
  // Moves neither the cursor nor the view and draws nothing.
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
  // columns after it (at most 512, more than any line is wide) and brings
  // the console cursor back to `pos`'s column (or -del columns right of it
  // when `del` is negative). Assumes the console cursor stands at `pos`'s
  // column; does nothing when `pos` is out of range. Moves neither the
  // cursor nor the view.
  void Repaint(std::ptrdiff_t pos, std::ptrdiff_t del);

  // The line as UTF-8, without a terminator.
  std::string String() const;

 private:
  friend struct detail::Editor;

  Char buffer[Cells];
  std::ptrdiff_t length;
  std::ptrdiff_t cursor;
  Char unicode;  // the key being handled; 0 for keys without a character
  KeyCode keycode;
  std::ptrdiff_t viewstart;  // first character shown at the view's left edge
  std::ptrdiff_t viewwidth;  // console columns of the view
  detail::Output* out;       // where Repaint and the key functions draw

  std::ptrdiff_t getWidthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const;
};

// A key function: edits the buffer, draws, and says whether the line is done.
using KeyFunc = KeyFuncResult (*)(ReadLineBuffer&);

// Bindings by character, for keys that have one. Unbound or null: KeyFuncInsertSelf.
extern TAMRO_API constinit KeyTable<Char, KeyFunc> KeyMap;
// Bindings by virtual key code, for keys whose character is 0. Unbound or null: KeyFuncPass.
extern TAMRO_API constinit KeyTable<KeyCode, KeyFunc> ZeroMap;

// Reads one line and returns it as UTF-8, without a terminator. Writes no
// prompt: editing starts where the console cursor stands; a line feed is
// written when the line ends. When input has ended (see InputEnded) the
// line typed so far is returned. The console's own echo and line editing
// are off while the line is read and come back as they were when it ends.
// Never writes an escape sequence.
TAMRO_API std::string ReadLine();

// Writes UTF-8 text to standard output at once, after whatever the editor
// has drawn: the way to show a prompt or a result beside the editor.
TAMRO_API void Print(std::string_view text);

// The key functions the default bindings use; each returns Continue except
// KeyFuncEnter. Those that move the cursor scroll the view to keep it shown.
// Moving past either end of the line, deleting there, or inserting into a
// full line leaves the line and the cursor as they are.
TAMRO_API KeyFuncResult KeyFuncPass(ReadLineBuffer& b);        // does nothing
TAMRO_API KeyFuncResult KeyFuncEnter(ReadLineBuffer& b);       // ends the line: returns Enter, draws nothing
TAMRO_API KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& b);  // inserts the key's character, not a control (< 0x20)
TAMRO_API KeyFuncResult KeyFuncHead(ReadLineBuffer& b);        // cursor to the start of the line
TAMRO_API KeyFuncResult KeyFuncBackword(ReadLineBuffer& b);    // cursor one character left
TAMRO_API KeyFuncResult KeyFuncTail(ReadLineBuffer& b);        // cursor to the end of the line, BEL if the view scrolls
TAMRO_API KeyFuncResult KeyFuncForward(ReadLineBuffer& b);     // cursor one character right
TAMRO_API KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& b);   // deletes the character before the cursor
TAMRO_API KeyFuncResult KeyFuncDelete(ReadLineBuffer& b);      // deletes the character under the cursor

}  // namespace tamro
