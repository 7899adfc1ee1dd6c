// The view and the drawing primitives for moves by more than one character
// and for changing the whole line or a part of it. Both keep the rule every key function keeps:
// between keys the console cursor stands at the view column of `cursor`,
// widthBetween(viewstart, cursor) columns right of where the line began, and
// text is drawn only while it ends before column `viewwidth`.
#pragma once

#include <cstddef>
#include <span>

#include "read.h"

namespace tamro::detail {

// Moves the cursor, and the console cursor with it, to index `to` (clamped
// to the line; inside a cluster, to its start). Inside the view it draws the characters passed over or
// backspaces over them. Left of the view, the view then starts at `to` (as
// Left does at the left edge); right of it, the view is scrolled so that it
// ends just after `to` (as End does at the end of the line).
void moveCursor(EditBuffer& b, std::ptrdiff_t to);
// The same right after an edit of the cells at or after the cursor that has
// not been drawn yet: the row still shows the old drawing, which ended
// `oldEnd` columns right of the view's left edge, and what a scroll leaves
// of it is erased.
void moveCursorAfterEdit(EditBuffer& b, std::ptrdiff_t to, std::ptrdiff_t oldEnd);

// Replaces the whole line with `chars` and puts the cursor at `to` (clamped
// to them; inside a cluster, at its start), redrawing the view and erasing
// what the old line left. The view starts at the beginning of the line, or
// scrolls as End does when `to` lies past its right edge. False, and nothing
// changes, when `chars` do not fit (more than the line's capacity).
bool replaceLine(EditBuffer& b, std::span<const Char> chars, std::ptrdiff_t to);

// Where the view's drawn text ends, in columns from its left edge: what
// Repaint from the view start would draw.
std::ptrdiff_t shownEnd(EditBuffer& b);
// The same for a view that starts at `start`.
std::ptrdiff_t shownEndFrom(EditBuffer& b, std::ptrdiff_t start);

// The blanks a redraw of the whole view writes after its text, once the view
// has scrolled from `oldStart` (the cells unchanged): one, as ever, or as
// many columns as the text drawn before reached past the text drawn now.
// Only a cluster more than two columns wide can make that more than one: a
// run of Hangul leading jamo, or a ZWJ sequence drawn code point by code point.
std::ptrdiff_t staleAfterScroll(EditBuffer& b, std::ptrdiff_t oldStart);
// The same where the text drawn before ended `oldEnd` columns right of the
// view's left edge.
std::ptrdiff_t staleAfterDrawing(EditBuffer& b, std::ptrdiff_t oldEnd);

// Replaces the cells [from, to) with `chars` and puts the cursor just after
// them: the splice that kills, yanks and completions make. Redraws from
// `from` to the view's right edge and erases what the old line left there.
// When `from` lies left of the view, the view then starts at the beginning
// of the line if `from` is inside the view from there, else at `from`; when
// the new cursor lies past its right edge, the view scrolls as End does. `from`
// and `to` are clamped to the line, `to` to at least `from`, and widened to
// whole clusters. When `chars` join the clusters on either side of them, the
// cluster that holds their start is drawn again from its start, and the
// cursor goes to the end of the one that holds their end. False, and
// nothing changes, when the line would not fit (more than its capacity).
bool replaceRange(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to, std::span<const Char> chars);

// After an edit that left the cells before stop `from` as they were drawn,
// with the console cursor `col` columns right of the view's left edge and
// the old drawing ending `oldEnd` columns right of it: draws the line again
// from `from` (left of the view, the view then starts there), erases what
// the old drawing leaves, and puts the cursor at stop `to` (>= from),
// scrolling as End does when `to` lies past the right edge.
void redrawFrom(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to, std::ptrdiff_t col, std::ptrdiff_t oldEnd);

// Whether the line starts with a character of no width drawn at the start
// of the view: a terminal joins it to the cell before the line, the
// prompt's last, where it stays until that cell is drawn again.
bool drawsMarkOnPrompt(EditBuffer& b);
// From the console cursor at the line's start, draws the shown prompt's last
// cluster again, which takes off a mark that joined it (see
// drawsMarkOnPrompt), and comes back. Nothing without a prompt drawn.
void redrawPromptEnd(EditBuffer& b);

// The earliest view start from which index `to` still stands inside the
// view: the most of the line before `to` that fits. With `columns`, the
// earliest from which it stands less than that many columns in.
std::ptrdiff_t viewStartShowing(EditBuffer& b, std::ptrdiff_t to);
std::ptrdiff_t viewStartShowing(EditBuffer& b, std::ptrdiff_t to, std::ptrdiff_t columns);

// The scroll rule, the one place every key's scroll asks: where the view
// starts once index `to`, which lies outside it, is shown. Left of the view
// the view starts at `to`, right of it the view ends just after `to`; with
// jump scrolling (JumpScroll) `to` lands in the middle of the view either
// way, so the view scrolls by about half its width.
std::ptrdiff_t scrolledViewStart(EditBuffer& b, std::ptrdiff_t to);
// Where the view of a line shown afresh with the cursor at `to` starts: at
// the line's start when `to` stands inside the view from there, else as a
// scroll to `to` would start it.
std::ptrdiff_t viewStartFor(EditBuffer& b, std::ptrdiff_t to);

}  // namespace tamro::detail
