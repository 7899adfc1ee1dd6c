// tamro: read one line from a text console or terminal.
//
// ReadLine() reads keys, dispatches each through KeyMap (by character) or
// ZeroMap (by virtual key code, for keys without a character) to a key
// function, and returns the line as UTF-8 when a key function says Enter.
// The line holds at most 255 characters and is shown in a 60-column window
// that scrolls sideways; the display is drawn with plain characters, spaces,
// backspaces and one BEL, never with escape sequences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tamro/display.h"
#include "tamro/editing.h"
#include "tamro/export.h"
#include "tamro/getch.h"
#include "tamro/key_table.h"
#include "tamro/line_result.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro {

// KeyFunc, a key function's type, is in tamro/types.h.

// Bindings by character, for keys that have one. Unbound or null: KeyFuncInsertSelf.
extern TAMRO_API constinit KeyTable<Char, KeyFunc> KeyMap;
// Bindings by virtual key code, for keys whose character is 0. Unbound or null: KeyFuncPass.
extern TAMRO_API constinit KeyTable<KeyCode, KeyFunc> ZeroMap;

// A key with Alt or Ctrl held, as ModifiedMap is keyed: a key with a
// character by the character (Shift is part of it), any other by its key
// code (Shift counts).
struct ModifiedKey {
  Modifiers modifiers;
  Char unicode;     // the character; 0 for a key named by its key code
  KeyCode keycode;  // 0 for a key named by its character

  static constexpr ModifiedKey Character(Modifiers m, Char c) { return {m, c, 0}; }
  static constexpr ModifiedKey Code(Modifiers m, KeyCode k) { return {m, 0, k}; }
  // The row a key press looks up. A control character (Ctrl+A as 0x01)
  // holds its Ctrl already, so Ctrl does not count for it.
  static constexpr ModifiedKey Of(const KeyPress& k) {
    if (k.unicode == 0) return Code(k.modifiers, k.keycode);
    Modifiers counted = k.unicode < 0x20 ? Modifiers::Alt : Modifiers::Alt | Modifiers::Ctrl;
    return Character(k.modifiers & counted, k.unicode);
  }
  friend constexpr bool operator==(const ModifiedKey&, const ModifiedKey&) = default;
  friend constexpr bool operator<(const ModifiedKey& a, const ModifiedKey& b) { return a.order() < b.order(); }

 private:
  constexpr std::uint64_t order() const {
    return std::uint64_t{static_cast<std::uint8_t>(modifiers)} << 48 |
           std::uint64_t{static_cast<std::uint32_t>(unicode)} << 16 | keycode;
  }
};

// Bindings for keys with Alt or Ctrl, looked up before KeyMap and ZeroMap
// (tamro::ModifiedMap[ModifiedKey::Character(Modifiers::Alt, 'b')] = ...).
// Empty by default. A key it has no binding for is dispatched as it would
// be without this table: by KeyMap or ZeroMap. On a terminal an Alt key
// arrives as ESC and the key; without a binding here, Escape's binding runs
// first and then the key's (so the key goes on with Alt in Key()).
extern TAMRO_API constinit KeyTable<ModifiedKey, KeyFunc> ModifiedMap;

// Reads one line and returns it as UTF-8, without a terminator. Writes no
// prompt: editing starts where the console cursor stands; a line feed is
// written when the line ends. When input has ended (see InputEnded) the
// line typed so far is returned. The console's own echo and line editing
// are off while the line is read and come back as they were when it ends.
// Never writes an escape sequence.
TAMRO_API std::string ReadLine();

// Writes `prompt` (UTF-8) and reads one line after it. The prompt is drawn
// as the line is, so a control character in it is never written raw; a
// line feed in it starts a new line, and only the text after the last one
// is drawn again when the line is redrawn. Returns the line as ReadLine()
// does; empty when the line was cancelled.
TAMRO_API std::string ReadLine(std::string_view prompt);

// Reads one line after `prompt`, as ReadLine(prompt) does, and says how it
// ended: Entered, Cancelled (KeyFuncCancel) or InputEnded (input ended, or
// KeyFuncEndOfInput on an empty line). Input that ends after some text on
// the line gives that text as Entered; the next call then says InputEnded.
TAMRO_API LineResult GetLine(std::string_view prompt = {});

// Writes UTF-8 text to standard output at once, after whatever the editor
// has drawn: the way to show a prompt or a result beside the editor. Safe
// from any thread, also while ReadLine runs on another: the text comes out
// whole, between two keys' drawing, where the console cursor then stands.
TAMRO_API void Print(std::string_view text);

// The key functions the default bindings use; each returns Continue except
// KeyFuncEnter. Those that move the cursor scroll the view to keep it shown.
// Moving past either end of the line, deleting there, or inserting into a
// full line leaves the line and the cursor as they are.
//
//   KeyFuncPass        does nothing
//   KeyFuncEnter       ends the line: returns Enter, draws nothing
//   KeyFuncInsertSelf  inserts the key's character; ignores controls (C0, DEL, C1)
//   KeyFuncHead        cursor to the start of the line
//   KeyFuncBackword    cursor one character left
//   KeyFuncTail        cursor to the end of the line (BEL when the view scrolls)
//   KeyFuncForward     cursor one character right
//   KeyFuncBackSpace   deletes the character before the cursor
//   KeyFuncDelete      deletes the character under the cursor
TAMRO_API KeyFuncResult KeyFuncPass(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncEnter(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncHead(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncBackword(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncTail(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncForward(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncDelete(ReadLineBuffer& line);

}  // namespace tamro

#include "tamro/interactive.h"
