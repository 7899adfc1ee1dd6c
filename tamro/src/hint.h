// Hints: the text a hint source (SetHinter's function, or the history) gives
// for the line, drawn after the line's end with the cursor backspaced back
// over it. It is never part of the line until a key accepts it, and it is
// erased before anything changes the row or draws over or below it.
#pragma once

#include <span>

#include "read.h"

namespace tamro::detail {

// After a batch of keys, before the read waits again: asks the hint source
// (the program's outside the drawing lock) and changes the row from the
// hint it shows to the hint for the line now; nothing is written when that
// is the same. An exception from the program's hinter erases the hint and
// goes on.
void refreshHint(Read& read);

// Erases the hint the row shows (spaces, then backspaces) and forgets it.
void clearHint(Read& read);

// Before the key bound to `f` runs: the hint is erased unless the key keeps
// the row after the line's end as it is (a move right, End, Alt+F, a move
// left that does not scroll) or types the hint's first character at the
// line's end, which the hint then no longer holds.
void hintBeforeKey(Read& read, const KeyBinding& f);

// For drawing over the row and then drawing the line again (PrintAbove):
// the hint erased and taken, and drawn again after the line as it was.
HintState hideHint(Read& read);
void showHintAgain(Read& read, HintState hint);

// At the line's end with a hint shown: takes the hint into the line as if
// typed, whole or up to where KeyFuncWordForward would move in the line
// with it. False, and nothing happens, when no hint is shown.
bool acceptHint(EditBuffer& b, bool word);

// Writes the hint's characters in its style (plain with colour off): the
// one place a hint is drawn.
void drawHintText(Output& out, const Style& style, std::span<const Char> text);

}  // namespace tamro::detail
