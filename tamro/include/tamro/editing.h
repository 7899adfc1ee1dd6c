// Kill and yank, word motion and completion: key functions and the calls
// that bind them. None of them is bound by default.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/export.h"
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

// Ctrl+K: kills from the cursor to the end of the line.
TAMRO_API KeyFuncResult KeyFuncKillToEnd(ReadLineBuffer& line);
// Ctrl+U: kills from the start of the line to the cursor.
TAMRO_API KeyFuncResult KeyFuncKillToStart(ReadLineBuffer& line);
// Ctrl+W: kills the whitespace word before the cursor.
TAMRO_API KeyFuncResult KeyFuncKillSpaceWordBefore(ReadLineBuffer& line);
// Alt+D: kills to the end of the word after the cursor.
TAMRO_API KeyFuncResult KeyFuncKillWordAfter(ReadLineBuffer& line);
// Alt+Backspace: kills to the start of the word before the cursor.
TAMRO_API KeyFuncResult KeyFuncKillWordBefore(ReadLineBuffer& line);
// Ctrl+Y: inserts the last kill at the cursor, as much as fits, and moves past it.
TAMRO_API KeyFuncResult KeyFuncYank(ReadLineBuffer& line);
// Alt+B: cursor to the start of this word or the one before.
TAMRO_API KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line);
// Alt+F: cursor to the end of this word or the one after.
TAMRO_API KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line);
// Tab: completes the word before the cursor (see SetCompletion).
TAMRO_API KeyFuncResult KeyFuncComplete(ReadLineBuffer& line);

// Binds Ctrl+K, Ctrl+U, Ctrl+W, Ctrl+Y (KeyMap), Alt+D and Alt+Backspace
// (ModifiedMap) to the kill and yank functions above. Alt+D is bound with
// and without Shift.
TAMRO_API void BindKillKeys();

// Binds Alt+B, Alt+F (with and without Shift), Ctrl+Left and Ctrl+Right
// (ModifiedMap) to KeyFuncWordBack and KeyFuncWordForward.
TAMRO_API void BindWordKeys();

// Completer, the completion function's type, is in tamro/types.h.

// Sets the completion function and binds Tab to KeyFuncComplete; an empty
// function unbinds Tab again. Call it as the Bind... calls, before reading
// a line. The function runs inside the read, while the editor holds the
// console: it may call Print, and an exception it throws leaves the read
// (the console's settings are put back first). Tab then: with one candidate, it replaces the
// word; with several, their longest common prefix replaces it, or, when
// that adds nothing, the console's bell sounds and a second Tab lists the
// candidates below the line (sorted, in columns that fit the console) and
// draws the line again under the list. With none, the bell sounds.
TAMRO_API void SetCompletion(Completer complete);

}  // namespace tamro
