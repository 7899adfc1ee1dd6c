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
//
// Each key function has a name, GNU Readline's where Readline has it, by
// which a key is bound in inputrc notation (tamro/inputrc.h).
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
// The keys after Ctrl+X when Ctrl+X is bound to KeyFuncCtrlX, by character.
// Empty by default.
extern TAMRO_API constinit CharTable CtrlXMap;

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

// Kill ring (BindKillKeys): the kill buffer keeps the last 16 pieces.
TAMRO_API KeyFuncResult KeyFuncYankPop(ReadLineBuffer& line);  // Alt+Y: right after a yank, puts the piece killed
                                                               // before in its place, round the ring; else BEL

// Last argument (BindHistoryKeys): the last whitespace word of the newest
// history entry, inserted at the cursor; pressed again at once, that of the
// entry before in its place. BEL past the oldest.
TAMRO_API KeyFuncResult KeyFuncLastArgument(ReadLineBuffer& line);  // Alt+.

// Forward search (BindSearchKeys): from the entry shown to newer ones,
// shown as "(i-search)'text': ". Ctrl+S in a reverse search turns it
// forward, Ctrl+R in a forward one back.
TAMRO_API KeyFuncResult KeyFuncSearchForward(ReadLineBuffer& line);  // Ctrl+S

// Undo (BindUndoKeys). Each key's change to the line is a step: a kill, a
// yank, a completion, a history entry shown, a whole search, a paste;
// characters typed in a row are one step, up to 20 of them. The cursor goes
// after what changed. The steps last while the line is read, and a history
// entry edited and left comes back as it was left, with steps of its own.
// BEL when there is nothing to undo or redo.
TAMRO_API KeyFuncResult KeyFuncUndo(ReadLineBuffer& line);  // Ctrl+_, Ctrl+X Ctrl+U: the line before the last step
TAMRO_API KeyFuncResult KeyFuncRedo(ReadLineBuffer& line);  // Alt+_, Alt+Ctrl+_: the step the last undo took back

// Editing (BindEditingKeys). Transposing and case changes use the word
// rules above; the case keys map ASCII, Latin-1, Greek and Cyrillic letters.
TAMRO_API KeyFuncResult KeyFuncRedraw(ReadLineBuffer& line);  // Ctrl+L: a line feed, then the prompt and the line
                                                              // again on the new row, the cursor where it was
TAMRO_API KeyFuncResult KeyFuncTransposeChars(ReadLineBuffer& line);  // Ctrl+T: swaps the characters before and at
                                                                      // the cursor, then moves right; at the end of
                                                                      // the line swaps the two before it
TAMRO_API KeyFuncResult KeyFuncTransposeWords(ReadLineBuffer& line);  // Alt+T: swaps the word before the cursor with
                                                                      // the one after, the cursor after both
TAMRO_API KeyFuncResult KeyFuncUpcaseWord(ReadLineBuffer& line);      // Alt+U: the word after the cursor upper case
TAMRO_API KeyFuncResult KeyFuncDowncaseWord(ReadLineBuffer& line);    // Alt+L: ... lower case
TAMRO_API KeyFuncResult KeyFuncCapitalizeWord(ReadLineBuffer& line);  // Alt+C: its first letter upper case, the rest
                                                                      // lower; each moves past the word
TAMRO_API KeyFuncResult KeyFuncQuotedInsert(ReadLineBuffer& line);    // Ctrl+V: the next key's character goes in as
                                                                      // it is, whatever it is bound to (a control
                                                                      // character drawn as the placeholder)

// Keys for any group.
TAMRO_API KeyFuncResult KeyFuncCtrlX(ReadLineBuffer& line);  // a prefix: the next key goes by the editor's Ctrl+X
                                                             // table (CtrlXMap, Editor::GetCtrlXMap); BEL when
                                                             // it binds nothing there
TAMRO_API KeyFuncResult KeyFuncBell(ReadLineBuffer& line);   // BEL: BindAll's for every Alt+letter it leaves free
// Stops the program as a job-control shell's Ctrl+Z does, with the terminal
// given back; once it goes on (fg), the prompt and the line are drawn again
// on the row the shell leaves. BEL where it cannot stop (not a terminal,
// not the program's controlling terminal in the foreground, SIGTSTP
// ignored, Windows). Bound by no Bind call: the program picks its key.
TAMRO_API KeyFuncResult KeyFuncSuspend(ReadLineBuffer& line);

// Word motion (BindWordKeys).
TAMRO_API KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line);     // Alt+B: to the start of this word or the one before
TAMRO_API KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line);  // Alt+F: to the end of this word or the one after

// Completion (SetCompletion): completes the word before the cursor. With
// one candidate, it replaces the word; with several, their longest common
// prefix replaces it, or, when that adds nothing, the bell sounds and a
// second Tab lists the candidates below the line (sorted, in columns that
// fit the console, or one a row with their descriptions when they carry
// any) and draws the line again under the list. With none, the bell sounds.
TAMRO_API KeyFuncResult KeyFuncComplete(ReadLineBuffer& line);

// ---- Bind calls ----
// Each binds its feature's conventional keys in an editor's tables
// (without an editor, the default editor's), replacing what they did.

// Ctrl+C: KeyFuncCancel; Ctrl+D: KeyFuncEndOfInput.
TAMRO_API void BindLineEndKeys(Editor& editor);
TAMRO_API void BindLineEndKeys();
// Up, Ctrl+P: KeyFuncHistoryBack; Down, Ctrl+N: KeyFuncHistoryForward;
// Alt+.: KeyFuncLastArgument.
TAMRO_API void BindHistoryKeys(Editor& editor);
TAMRO_API void BindHistoryKeys();
// Ctrl+R: KeyFuncSearchBack, Ctrl+S: KeyFuncSearchForward, and in the
// search table Ctrl+R: Again, Ctrl+S: Forward, Esc: Keep (Ctrl+G restores).
TAMRO_API void BindSearchKeys(Editor& editor);
TAMRO_API void BindSearchKeys();
// Ctrl+K, Ctrl+U, Ctrl+W, Ctrl+Y (KeyMap), Alt+D and Alt+Backspace
// (ModifiedMap) to the kill and yank functions, and Alt+Y to
// KeyFuncYankPop. Alt+letters with and without Shift.
TAMRO_API void BindKillKeys(Editor& editor);
TAMRO_API void BindKillKeys();
// Alt+B, Alt+F (with and without Shift), Ctrl+Left and Ctrl+Right
// (ModifiedMap) to KeyFuncWordBack and KeyFuncWordForward.
TAMRO_API void BindWordKeys(Editor& editor);
TAMRO_API void BindWordKeys();
// Ctrl+_ and Ctrl+X Ctrl+U: KeyFuncUndo; Alt+_ and Alt+Ctrl+_: KeyFuncRedo
// (a terminal sends Alt+_ as ESC _, which starts a string it never ends,
// so there only Alt+Ctrl+_ reaches it). Binds Ctrl+X to KeyFuncCtrlX.
TAMRO_API void BindUndoKeys(Editor& editor);
TAMRO_API void BindUndoKeys();
// Ctrl+L: KeyFuncRedraw, Ctrl+T: KeyFuncTransposeChars, Ctrl+V:
// KeyFuncQuotedInsert; Alt+T, Alt+U, Alt+L, Alt+C: KeyFuncTransposeWords
// and the case keys.
TAMRO_API void BindEditingKeys(Editor& editor);
TAMRO_API void BindEditingKeys();
// All of the above, and KeyFuncBell for every Alt+letter (a-z, A-Z) still
// unbound in ModifiedMap, so that an Alt+letter bound to nothing rings
// rather than inserting the letter. Tab is bound by SetCompletion, which
// needs the program's completer.
TAMRO_API void BindAll(Editor& editor);
TAMRO_API void BindAll();

}  // namespace tamro
