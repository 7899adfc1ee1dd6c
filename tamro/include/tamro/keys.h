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
// vi mode's command keys, by character (SetEditingMode(EditingMode::Vi)).
// A control character or a key without one that it does not bind goes by
// the tables above; any other key it does not bind rings the bell.
extern TAMRO_API constinit CharTable ViCommandMap;
// vi insert mode's own keys, by character, looked up before the tables
// above: Esc (KeyFuncViMovementMode).
extern TAMRO_API constinit CharTable ViInsertMap;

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
//                      (BEL when the view scrolls); at the end,
//                      takes a hint shown (Editor::SetHinter)
//   KeyFuncForward     cursor one character right               Ctrl+F, Right
//                      (at the end, takes a hint shown)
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

// The history's ends (BindHistoryKeys), as Up and Down pressed until there:
// a line edited and left comes back as left.
TAMRO_API KeyFuncResult KeyFuncHistoryHead(ReadLineBuffer& line);  // Alt+<: the oldest entry, cursor at its end
TAMRO_API KeyFuncResult KeyFuncHistoryTail(ReadLineBuffer& line);  // Alt+>: back to the line being typed
// Alt+Ctrl+Y (BindHistoryKeys): the second whitespace word (the first
// argument) of the entry before the one shown, inserted at the cursor; BEL
// when it has none.
TAMRO_API KeyFuncResult KeyFuncFirstArgument(ReadLineBuffer& line);
// Ctrl+O (BindHistoryKeys): ends the line as Enter does, and the editor's
// next read starts with the history entry after the one shown (none when
// the line was not one, or it was the newest and the program added no
// entry since).
TAMRO_API KeyFuncResult KeyFuncOperateAndGetNext(ReadLineBuffer& line);

// History search by prefix: the text before the cursor is the prefix, the
// entry before (or after) the one shown that starts with it replaces the
// line, and the cursor stays where it is. By substring: the entry that holds
// the text before the cursor, cursor at its end. Pressed in a row, each
// looks for the same text as the first, and passes over an entry the same
// as the one it showed last. With no text before the cursor, they act as
// KeyFuncHistoryBack and KeyFuncHistoryForward. Nothing found: BEL, and the
// line stays as it is. They browse as Up and Down do: Down past the newest
// brings back the line being typed. Bound by no Bind call (a program binds
// Up and Down to them, say).
TAMRO_API KeyFuncResult KeyFuncHistorySearchBack(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncHistorySearchForward(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncHistorySubstringSearchBack(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncHistorySubstringSearchForward(ReadLineBuffer& line);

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

// More line keys (BindEditingKeys).
TAMRO_API KeyFuncResult KeyFuncCharSearchForward(ReadLineBuffer& line);  // Ctrl+]: reads the next key, moves
                                                                         // to its character's next place; BEL
                                                                         // when there is none
TAMRO_API KeyFuncResult KeyFuncCharSearchBack(ReadLineBuffer& line);     // Alt+Ctrl+]: ... its place before
TAMRO_API KeyFuncResult KeyFuncRevertLine(ReadLineBuffer& line);  // Alt+R: the line as the read started, or, on a
                                                                  // history entry, as the entry is; cursor at its
                                                                  // end; one undo step
TAMRO_API KeyFuncResult KeyFuncDeleteHorizontalSpace(ReadLineBuffer& line);  // Alt+\: the spaces and tabs on both
                                                                             // sides of the cursor
TAMRO_API KeyFuncResult KeyFuncListCompletions(ReadLineBuffer& line);        // Alt+?: lists the completions below the
                                                                             // line as a second Tab does, with one
                                                                             // candidate too; BEL with none or no
                                                                             // completer
// Ctrl+X Ctrl+E (BindEditingKeys): the line edited in the user's editor
// program, $VISUAL or else $EDITOR, a command line run by /bin/sh on a
// private temporary file (0600, removed afterwards) that holds the line and
// a line feed, with the terminal given back as KeyFuncSuspend gives it. Once
// the program exits with status 0, the file's text, its last line end
// dropped and cut to the line's capacity, is the line, drawn after the
// prompt on a fresh row, and the line ends as Enter ends it. BEL, and the
// line as it was, when neither variable is set, when the console is no
// terminal or not the process's controlling terminal in the foreground,
// when the program fails (then drawn again on a fresh row), and on Windows.
TAMRO_API KeyFuncResult KeyFuncEditAndExecute(ReadLineBuffer& line);

// Keys for any group.
TAMRO_API KeyFuncResult KeyFuncCtrlX(ReadLineBuffer& line);  // a prefix: the next key goes by the editor's Ctrl+X
                                                             // table (CtrlXMap, Editor::GetCtrlXMap); BEL when
                                                             // it binds nothing there
TAMRO_API KeyFuncResult KeyFuncBell(ReadLineBuffer& line);   // BEL: BindAll's for every Alt key it leaves free
// Stops the program as a job-control shell's Ctrl+Z does, with the terminal
// given back; once it goes on (fg), the prompt and the line are drawn again
// on the row the shell leaves. BEL where it cannot stop (not a terminal,
// not the program's controlling terminal in the foreground, SIGTSTP
// ignored, Windows). Bound by no Bind call: the program picks its key.
TAMRO_API KeyFuncResult KeyFuncSuspend(ReadLineBuffer& line);

// Word motion (BindWordKeys).
TAMRO_API KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line);  // Alt+B: to the start of this word or the one before
// Alt+F: to the end of this word or the one after; at the line's end, takes
// the first word of a hint shown (Editor::SetHinter).
TAMRO_API KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line);

// Completion (SetCompletion): completes the word before the cursor. With
// one candidate, it replaces the word; with several, their longest common
// prefix replaces it, or, when that adds nothing, the bell sounds and a
// second Tab lists the candidates below the line (sorted, in columns that
// fit the console, or one a row with their descriptions when they carry
// any) and draws the line again under the list. With none, the bell sounds.
TAMRO_API KeyFuncResult KeyFuncComplete(ReadLineBuffer& line);
// Readline's menu-complete: puts the first candidate in place of the word
// (followed by a space where SetCompletionSpace would add one), and each
// press right after it the next; after the last, with the bell, the
// candidates' common prefix (or the word as typed), then the first again. One candidate goes
// in as KeyFuncComplete puts it; none rings. Any other key ends the cycle,
// and one undo takes the whole cycle back. With SetShowAllIfAmbiguous the
// first press lists the candidates too. Bound by no Bind call: the program
// picks its key (Tab, in place of KeyFuncComplete).
TAMRO_API KeyFuncResult KeyFuncMenuComplete(ReadLineBuffer& line);
// Readline's menu-complete-backward: the same cycle the other way, starting
// from the last candidate. Shift+Tab is ZeroMap's vk::Tab row (a terminal's
// ESC [ Z, and the Windows console's Shift+Tab).
TAMRO_API KeyFuncResult KeyFuncMenuCompleteBackward(ReadLineBuffer& line);

// ---- vi mode (ViCommandMap, ViInsertMap) ----
// Command mode's keys take a count typed before them (digits; 0 alone is
// the start of the line); an operator (d, c, y) takes a motion after it,
// or itself again for the whole line. The cursor stays on a character in
// command mode (never past the last one). Each names GNU Readline's
// function that it follows.
//
//   KeyFuncViMovementMode   Esc: command mode, the cursor one left    vi-movement-mode
//   KeyFuncViInsertMode     i: insert mode before the cursor          vi-insertion-mode
//   KeyFuncViAppendMode     a: insert mode after the cursor           vi-append-mode
//   KeyFuncViInsertBeg      I: insert mode at the start               vi-insert-beg
//   KeyFuncViAppendEol      A: insert mode at the end                 vi-append-eol
//   KeyFuncViBackward       h: count characters left                  backward-char
//   KeyFuncViForward        l, space: count characters right          forward-char
//   KeyFuncViArgDigit       0-9: the count; 0 alone the line's start   vi-arg-digit
//   KeyFuncViFirstPrint     ^: the first character not a blank        vi-first-print
//   KeyFuncViTail           $: the last character                     end-of-line
//   KeyFuncViNextWord       w: the next word's start                  vi-next-word
//   KeyFuncViNextBigWord    W: ... of a run of non-blanks             vi-fWord
//   KeyFuncViPrevWord       b: this or the previous word's start      vi-prev-word
//   KeyFuncViPrevBigWord    B                                         vi-bWord
//   KeyFuncViEndWord        e: this or the next word's end            vi-end-word
//   KeyFuncViEndBigWord     E                                         vi-eWord
//   KeyFuncViCharSearch     f F t T: to (or next to) the character typed next;
//                           ; and , repeat the last, the same way or back  vi-char-search
//   KeyFuncViDelete         x: count characters under the cursor      vi-delete
//   KeyFuncViRubout         X: count characters before it             vi-rubout
//   KeyFuncViChangeChar     r: count characters replaced by the next   vi-change-char
//   KeyFuncViChangeCase     ~: count characters' case swapped         vi-change-case
//   KeyFuncViSubst          s: count characters changed; S the line   vi-subst
//   KeyFuncViDeleteTo       d, D (to the end)                         vi-delete-to
//   KeyFuncViChangeTo       c, C (to the end): delete, insert mode    vi-change-to
//   KeyFuncViYankTo         y, Y (to the end)                         vi-yank-to
//   KeyFuncViPut            p after the cursor, P before it           vi-put
//   KeyFuncViUndo           u: the last change taken back             vi-undo
//   KeyFuncViRedo           .: the last change again, with its text   vi-redo
//   KeyFuncViPrevHistory    k, -: the entry before, cursor at its start
//   KeyFuncViNextHistory    j, +: the entry after
//   KeyFuncViSearch         / older, ? newer: the entry holding a text typed
//                           after the mark in the prompt's place (Enter searches,
//                           an empty text the last again; Esc or Backspace on
//                           it empty gives the line back)            vi-search
//   KeyFuncViSearchAgain    n the same way, N the other              vi-search-again
// A delete, change or yank goes to the kill buffer, as the kill keys' do.
// A change is one undo step, whatever was typed in the insert mode it
// began, until Esc.
TAMRO_API KeyFuncResult KeyFuncViMovementMode(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViInsertMode(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViAppendMode(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViInsertBeg(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViAppendEol(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViBackward(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViForward(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViArgDigit(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViFirstPrint(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViTail(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViNextWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViNextBigWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViPrevWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViPrevBigWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViEndWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViEndBigWord(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViCharSearch(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViDelete(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViRubout(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViChangeChar(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViChangeCase(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViSubst(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViDeleteTo(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViChangeTo(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViYankTo(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViPut(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViUndo(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViRedo(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViPrevHistory(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViNextHistory(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViSearch(ReadLineBuffer& line);
TAMRO_API KeyFuncResult KeyFuncViSearchAgain(ReadLineBuffer& line);

// Numeric arguments (BindArgumentKeys). Alt+digits and Alt+- begin a count
// for the next key, and digits typed after them (with Alt or without) go on
// with it; while it is typed, "(arg: N) " stands in the prompt's place, and
// the prompt comes back with the next key. That key then runs N times
// (inserting N characters, moving N characters or words, killing N words,
// going N entries back, undoing N steps), stopping early once a run draws
// nothing or rings the bell; a negative count runs its opposite (Left for
// Right, Backspace for Delete, the word before for the word after, Down for
// Up) or, for a key with none, nothing for an insert and the key itself
// otherwise. Some keys take the count their own way:
//   Delete, Backspace, Ctrl+D   with a count, the characters go into the
//                               kill buffer as a kill does
//   Ctrl+K                      once; with a negative count, Ctrl+U's kill
//   Ctrl+X, Ctrl+V              hand the count on to the key after them
//   Ctrl+X e                    plays the macro N times
//   Home, End, Enter, Ctrl+C, Ctrl+U, Ctrl+Y, Alt+Y, Alt+., Ctrl+L, Ctrl+R,
//   Ctrl+S, Tab, the macro's start and end    once, the count ignored
// A count of 0 runs nothing. Alt+- with no digit yet counts -1; Alt+- again
// at once drops it, and Alt+- or - after a digit is the key the count is
// for (so inserts that many '-'). A count over 1,000,000 is dropped, with
// the bell. A program's own key functions run N times.
TAMRO_API KeyFuncResult KeyFuncDigitArgument(ReadLineBuffer& line);  // Alt+0 ... Alt+9, Alt+-

// Keyboard macros (BindMacroKeys): the keys typed between Ctrl+X ( and
// Ctrl+X ), played back by Ctrl+X e as if typed again, ahead of anything
// typed after it. The macro lasts from one line to the next (a recording
// may span lines, and Enter in it ends the line it plays into). Ctrl+X (
// while recording rings and drops the recording; Ctrl+X e while recording,
// or with no macro, and Ctrl+X ) while not recording, ring. A macro plays
// back at most 65,536 keys at once however large its count.
TAMRO_API KeyFuncResult KeyFuncStartKbdMacro(ReadLineBuffer& line);     // Ctrl+X (
TAMRO_API KeyFuncResult KeyFuncEndKbdMacro(ReadLineBuffer& line);       // Ctrl+X )
TAMRO_API KeyFuncResult KeyFuncCallLastKbdMacro(ReadLineBuffer& line);  // Ctrl+X e
// Continuation rows (SetValidator binds it to Alt+Enter): ends the row
// and starts a continuation row below it, whatever the validator says; the
// bell when the line capacity leaves no room for another row.
TAMRO_API KeyFuncResult KeyFuncNewRow(ReadLineBuffer& line);

// ---- Bind calls ----
// Each binds its feature's conventional keys in an editor's tables
// (without an editor, the default editor's), replacing what they did.

// Ctrl+C: KeyFuncCancel; Ctrl+D: KeyFuncEndOfInput.
TAMRO_API void BindLineEndKeys(Editor& editor);
TAMRO_API void BindLineEndKeys();
// Up, Ctrl+P: KeyFuncHistoryBack; Down, Ctrl+N: KeyFuncHistoryForward;
// Alt+.: KeyFuncLastArgument; Alt+<, Alt+>: KeyFuncHistoryHead and
// KeyFuncHistoryTail; Alt+Ctrl+Y: KeyFuncFirstArgument; Ctrl+O:
// KeyFuncOperateAndGetNext.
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
// and the case keys; Ctrl+] and Alt+Ctrl+]: the character searches; Alt+R:
// KeyFuncRevertLine; Alt+\: KeyFuncDeleteHorizontalSpace; Alt+?:
// KeyFuncListCompletions; Ctrl+X Ctrl+E: KeyFuncEditAndExecute (binds
// Ctrl+X to KeyFuncCtrlX).
TAMRO_API void BindEditingKeys(Editor& editor);
TAMRO_API void BindEditingKeys();
// Alt+0 ... Alt+9 and Alt+- (ModifiedMap): KeyFuncDigitArgument.
TAMRO_API void BindArgumentKeys(Editor& editor);
TAMRO_API void BindArgumentKeys();
// Ctrl+X (, Ctrl+X ) and Ctrl+X e (CtrlXMap): the keyboard macro keys.
// Binds Ctrl+X to KeyFuncCtrlX.
TAMRO_API void BindMacroKeys(Editor& editor);
TAMRO_API void BindMacroKeys();
// All of the above, and KeyFuncBell for every Alt key with a printable ASCII
// character (letters, digits, punctuation) still unbound in ModifiedMap, so
// that such an Alt key bound to nothing rings rather than inserting its
// character. Tab is bound by SetCompletion, which
// needs the program's completer.
TAMRO_API void BindAll(Editor& editor);
TAMRO_API void BindAll();

}  // namespace tamro
