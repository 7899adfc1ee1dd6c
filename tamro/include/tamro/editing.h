// Kill and yank, word motion and completion: key functions and the calls
// that bind them. None of them is bound by default.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/readline_buffer.h"
#include "tamro/types.h"

namespace tamro {

// ---- Not bound by default ----
//
// Words: KeyFuncKillSpaceWordBefore's word is a run of anything but
// whitespace. The others' words are runs of letters and digits: ASCII
// letters and digits and every character beyond ASCII except whitespace,
// controls and punctuation marks (U+2000-U+206F, U+3000-U+3003); ASCII
// punctuation such as '.', '-' and '_' separates them.
//
// A kill removes text into the kill buffer, which Yank inserts again.
// Kills by consecutive keys join into one piece: text after the cursor is
// added at the piece's end, text before it at its start. The kill buffer
// belongs to the console's session and lasts from one line to the next.
KeyFuncResult KeyFuncKillToEnd(ReadLineBuffer& line);            // kills from the cursor to the end (Ctrl+K)
KeyFuncResult KeyFuncKillToStart(ReadLineBuffer& line);          // kills from the start to the cursor (Ctrl+U)
KeyFuncResult KeyFuncKillSpaceWordBefore(ReadLineBuffer& line);  // kills the whitespace word before the cursor (Ctrl+W)
KeyFuncResult KeyFuncKillWordAfter(ReadLineBuffer& line);   // kills to the end of the word after the cursor (Alt+D)
KeyFuncResult KeyFuncKillWordBefore(ReadLineBuffer& line);  // kills to the start of the word before it (Alt+Backspace)
KeyFuncResult KeyFuncYank(ReadLineBuffer& line);      // inserts the last kill at the cursor, as much as fits (Ctrl+Y)
KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line);  // cursor to the start of this or the previous word (Alt+B)
KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line);  // cursor to the end of this or the next word (Alt+F)
KeyFuncResult KeyFuncComplete(ReadLineBuffer& line);  // completes the word before the cursor (Tab; see SetCompletion)

// Binds Ctrl+K, Ctrl+U, Ctrl+W, Ctrl+Y (KeyMap), Alt+D and Alt+Backspace
// (ModifiedMap) to the kill and yank functions above. Alt+D is bound with
// and without Shift.
void BindKillKeys();

// Binds Alt+B, Alt+F (with and without Shift), Ctrl+Left and Ctrl+Right
// (ModifiedMap) to KeyFuncWordBack and KeyFuncWordForward.
void BindWordKeys();

// Returns the candidates for the word before the cursor: `line` is the
// whole line as UTF-8 and `cursor` the cursor's byte offset in it. The word
// is the run of non-whitespace characters that ends at the cursor; each
// candidate replaces all of it. Candidates may come in any order and hold
// duplicates; empty ones are ignored.
using Completer = std::function<std::vector<std::string>(std::string_view line, std::size_t cursor)>;

// Sets the completion function and binds Tab to KeyFuncComplete; an empty
// function unbinds Tab again. Call it as the Bind... calls, before reading
// a line. The function runs inside the read, while the editor holds the
// console: it may call Print, and an exception it throws leaves the read
// (the console's settings are put back first). Tab then: with one candidate, it replaces the
// word; with several, their longest common prefix replaces it, or, when
// that adds nothing, the console's bell sounds and a second Tab lists the
// candidates below the line (sorted, in columns that fit the console) and
// draws the line again under the list. With none, the bell sounds.
void SetCompletion(Completer complete);

}  // namespace tamro
