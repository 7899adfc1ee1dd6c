// Keys: the key functions, the tables that bind keys to them, and the calls
// that bind each feature's conventional keys.
//
// A read looks each key up in its editor's tables: ModifiedMap for a key
// with Alt or Ctrl that it binds, else KeyMap (by character) or ZeroMap (by
// virtual key code, for keys without a character). KeyMap, ZeroMap and
// ModifiedMap below are the default editor's tables; every other editor
// has tables of its own (Editor::GetKeyMap and friends), which start as the
// defaults. Tables are changed from the thread that reads lines with them,
// before or between reads or from a key function (a change takes effect
// from the next key); they are not safe to change from another thread
// while a line is read.
#pragma once

#include "tamro/export.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro {

class Editor;

// ---- The default editor's tables ----

// Bindings by character, for keys that have one. Unbound: KeyFuncInsertSelf.
extern TAMRO_API constinit CharTable KeyMap;
// Bindings by virtual key code, for keys whose character is 0. Unbound: KeyFuncPass.
extern TAMRO_API constinit CodeTable ZeroMap;
// Bindings for keys with Alt or Ctrl, looked up before KeyMap and ZeroMap
// (tamro::ModifiedMap[ModifiedKey::Character(Modifiers::Alt, 'b')] = ...).
// Empty by default. A key it has no binding for is dispatched as it would
// be without this table: by KeyMap or ZeroMap. On a terminal an Alt key
// arrives as ESC and the key; without a binding here, Escape's binding runs
// first and then the key's (so the key goes on with Alt in Key()).
extern TAMRO_API constinit ModifiedTable ModifiedMap;
// The history search's own keys: Ctrl+R Again, Backspace Widen, Ctrl+G and
// Esc Restore, Enter Accept.
extern TAMRO_API constinit SearchTable SearchMap;

// ---- The key functions the default bindings use ----
// Each returns Continue except KeyFuncEnter. Those that move the cursor
// scroll the view to keep it shown. Moving past either end of the line,
// deleting there, or inserting into a full line leaves the line and the
// cursor as they are.
//
//   KeyFuncPass        does nothing
//   KeyFuncEnter       ends the line: returns Enter, draws nothing
//   KeyFuncInsertSelf  inserts the key's character; ignores controls (C0, DEL, C1)
//   KeyFuncHead        cursor to the start of the line          Ctrl+A, Home
//   KeyFuncBackword    cursor one character left                Ctrl+B, Left
//   KeyFuncTail        cursor to the end of the line            Ctrl+E, End
//                      (BEL when the view scrolls)
//   KeyFuncForward     cursor one character right               Ctrl+F, Right
//   KeyFuncBackSpace   deletes the character before the cursor  Backspace
//   KeyFuncDelete      deletes the character under the cursor   Ctrl+D, DEL, Delete
TAMRO_API KeyFuncResult KeyFuncPass(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncEnter(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncHead(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncBackword(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncTail(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncForward(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncDelete(ReadLineBuffer& line);

// ---- Key functions bound by the Bind calls below, not by default ----
//
// Direction is Back and Forward throughout, and the line's ends are Head
// and Tail, as the defaults name them.
//
// Words: KeyFuncKillSpaceWordBack's word is a run of anything but
// whitespace. The others' words are runs of letters and digits: ASCII
// letters and digits and every character beyond ASCII except whitespace,
// controls and punctuation marks (U+2000-U+206F, U+3000-U+3003); ASCII
// punctuation such as '.', '-' and '_' separates them.
//
// A kill removes text into the editor's kill buffer, which Yank inserts
// again. Kills by consecutive keys join into one piece: text after the
// cursor is added at the piece's end, text before it at its start. The kill
// buffer lasts from one line to the next.

// Line ends (BindLineEndKeys).
TAMRO_API KeyFuncResult KeyFuncCancel(ReadLineBuffer& line);  // Ctrl+C: ends the line as Cancelled
TAMRO_API KeyFuncResult
KeyFuncEndOfInput(ReadLineBuffer& line);  // Ctrl+D: ends an empty line as InputEnded, else deletes

// History (BindHistoryKeys, BindSearchKeys).
TAMRO_API KeyFuncResult KeyFuncHistoryBack(ReadLineBuffer& line);     // Up, Ctrl+P: the entry before, cursor at its end
TAMRO_API KeyFuncResult KeyFuncHistoryForward(ReadLineBuffer& line);  // Down, Ctrl+N: the entry after; after the
                                                                      // newest, the line being typed
TAMRO_API KeyFuncResult KeyFuncSearchBack(ReadLineBuffer& line);      // Ctrl+R: reverse incremental search

// Kill and yank (BindKillKeys).
TAMRO_API KeyFuncResult KeyFuncKillToTail(ReadLineBuffer& line);         // Ctrl+K: from the cursor to the end
TAMRO_API KeyFuncResult KeyFuncKillToHead(ReadLineBuffer& line);         // Ctrl+U: from the start to the cursor
TAMRO_API KeyFuncResult KeyFuncKillSpaceWordBack(ReadLineBuffer& line);  // Ctrl+W: the whitespace word before
TAMRO_API KeyFuncResult KeyFuncKillWordForward(ReadLineBuffer& line);    // Alt+D: to the end of the word after
TAMRO_API KeyFuncResult KeyFuncKillWordBack(ReadLineBuffer& line);  // Alt+Backspace: to the start of the word before
TAMRO_API KeyFuncResult KeyFuncYank(ReadLineBuffer& line);  // Ctrl+Y: the last kill, as much as fits, cursor after it

// Word motion (BindWordKeys).
TAMRO_API KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line);     // Alt+B: to the start of this word or the one before
TAMRO_API KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line);  // Alt+F: to the end of this word or the one after

// Completion (SetCompletion): completes the word before the cursor. With
// one candidate, it replaces the word; with several, their longest common
// prefix replaces it, or, when that adds nothing, the bell sounds and a
// second Tab lists the candidates below the line (sorted, in columns that
// fit the console) and draws the line again under the list. With none, the
// bell sounds.
TAMRO_API KeyFuncResult KeyFuncComplete(ReadLineBuffer& line);

// ---- Bind calls ----
// Each binds its feature's conventional keys in an editor's tables
// (without an editor, the default editor's), replacing what they did.

// Ctrl+C: KeyFuncCancel; Ctrl+D: KeyFuncEndOfInput.
TAMRO_API void BindLineEndKeys(Editor& editor);
TAMRO_API void BindLineEndKeys();
// Up, Ctrl+P: KeyFuncHistoryBack; Down, Ctrl+N: KeyFuncHistoryForward.
TAMRO_API void BindHistoryKeys(Editor& editor);
TAMRO_API void BindHistoryKeys();
// Ctrl+R: KeyFuncSearchBack, and Ctrl+R in SearchMap: Again.
TAMRO_API void BindSearchKeys(Editor& editor);
TAMRO_API void BindSearchKeys();
// Ctrl+K, Ctrl+U, Ctrl+W, Ctrl+Y (KeyMap), Alt+D and Alt+Backspace
// (ModifiedMap) to the kill and yank functions. Alt+D with and without Shift.
TAMRO_API void BindKillKeys(Editor& editor);
TAMRO_API void BindKillKeys();
// Alt+B, Alt+F (with and without Shift), Ctrl+Left and Ctrl+Right
// (ModifiedMap) to KeyFuncWordBack and KeyFuncWordForward.
TAMRO_API void BindWordKeys(Editor& editor);
TAMRO_API void BindWordKeys();
// All of the above. Tab is bound by SetCompletion, which needs the
// program's completer.
TAMRO_API void BindAll(Editor& editor);
TAMRO_API void BindAll();

}  // namespace tamro
