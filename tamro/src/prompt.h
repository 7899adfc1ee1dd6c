// The prompt, and the prompt and line drawn again in place: for the
// features that draw over them or below them (the reverse search, a
// completion listing, output printed above the line).
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "read.h"

namespace tamro::detail {

// Writes `prompt` at the start of `read`'s line and keeps its last line
// (after the last line feed) as the prompt that is drawn again; a prompt
// that is not empty sets the read's prompt width to that line's width. Every character is
// drawn as a cell of the line is.
void startPrompt(Read& read, std::string_view prompt);

// The editing mode's mark a read draws before its prompt's last line
// (ShowModeInPrompt): by its settings, in vi mode for insert or command
// mode; empty when none is shown.
Text modeMark(const Read& read, bool command);
// The mark changed (vi's mode did): the prompt and the line are wiped and
// drawn again with the new one, the cursor where it was.
void redrawModeMark(EditBuffer& b, bool command);

// Draws `text` (the prompt, or what stands in its place) as cells.
void drawPromptText(Output& out, std::span<const Char> text);

// From the console cursor at the cursor's column, goes back to where the
// shown prompt began and blanks the prompt and the line's view with spaces,
// leaving the console cursor where the prompt began.
void wipePromptAndLine(EditBuffer& b);

// The columns of the row the prompt and line take from its start: the shown
// prompt, or SetPromptWidth's columns when the read has no prompt of its
// own, and the line's view as far as it is drawn or the cursor stands.
std::ptrdiff_t rowWidth(EditBuffer& b);

// What the row shows of a line's view after the prompt, as drawLine draws
// it: the characters drawn (0 for one not drawn) with their columns, and the
// cell and column the console cursor stands at.
struct ShownView {
  std::vector<std::pair<Char, int>> cells;
  std::ptrdiff_t cursorCell = 0;
  std::ptrdiff_t cursorColumn = 0;
};
ShownView shownView(EditBuffer& b);

// The row changed from showing `before` to showing the line's view now:
// what stays is kept, what changed is drawn from its first difference on,
// what is left of the old row is blanked, and the console cursor goes to
// the cursor's column.
void drawChange(EditBuffer& b, const ShownView& before);

// From where the prompt begins (after a wipe, or at the start of a fresh
// line), draws the shown prompt and the line's view and puts the console
// cursor at the cursor's column.
void drawPromptAndLine(EditBuffer& b);

// From where the line begins, right after the shown prompt, draws the
// line's view and puts the console cursor at the cursor's column.
void drawLine(EditBuffer& b);

// The prompt and the line drawn again where they stand, the cursor where it was.
void redrawPromptAndLine(EditBuffer& b);

// Puts `chars` in the line with the cursor at `to` (clamped), the view
// starting at the line's start or scrolled as End does, drawing nothing:
// for use between a wipe and a draw. False when they do not fit.
bool placeLine(EditBuffer& b, std::span<const Char> chars, std::ptrdiff_t to);

}  // namespace tamro::detail
