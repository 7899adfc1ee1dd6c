// tamro: read one line from a text console or terminal.
//
// ReadLine() reads keys, dispatches each through KeyMap (by character) or
// ZeroMap (by virtual key code, for keys without a character) to a key
// function, and returns the line as UTF-8 when a key function says Enter.
// The line holds at most 255 characters and is shown in a 60-column window
// that scrolls sideways; the display is drawn with plain characters, spaces,
// backspaces and one BEL, never with escape sequences.
#pragma once

#include <string>
#include <string_view>

#include "tamro/display.h"
#include "tamro/export.h"
#include "tamro/getch.h"
#include "tamro/key_table.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro {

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
