#include "view.h"

#include <algorithm>
#include <optional>

#include "grapheme.h"
#include "text.h"
#include "width.h"

namespace tamro::detail {

std::ptrdiff_t shownEnd(EditBuffer& b) { return shownEndFrom(b, b.viewstart); }

std::ptrdiff_t shownEndFrom(EditBuffer& b, std::ptrdiff_t start) {
  std::ptrdiff_t end = 0;
  for (std::ptrdiff_t i = start; i < b.length;) {
    if (b.plainAsciiAt(i) && end + 1 < b.viewwidth) {  // the common case, one column
      ++end;
      ++i;
      continue;
    }
    ClusterSpan c = b.clusterAt(i);
    if (end + c.width >= b.viewwidth) break;
    end += c.width;
    i = c.end;
  }
  return end;
}

namespace {
// Draws the cells [from, to) from the console cursor on.
void drawCells(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to) {
  for (std::ptrdiff_t i = from; i < to; ++i) b.putCell(i);
}
}  // namespace

std::ptrdiff_t viewStartShowing(EditBuffer& b, std::ptrdiff_t to) { return viewStartShowing(b, to, b.viewwidth); }

std::ptrdiff_t viewStartShowing(EditBuffer& b, std::ptrdiff_t to, std::ptrdiff_t columns) {
  std::ptrdiff_t start = to;
  std::ptrdiff_t w = 0;
  while (start > 0) {
    std::ptrdiff_t prev = start - 1;  // a character with its marks
    std::ptrdiff_t w1 = 1;
    if (!b.plainAsciiAt(prev)) {
      prev = b.prevStop(start);
      w1 = b.widthBetween(prev, start);
    }
    if (w + w1 >= columns) break;
    w += w1;
    start = prev;
  }
  return start;
}

namespace {
// With jump scrolling, the view start that puts `to` in the view's middle.
std::ptrdiff_t jumpedViewStart(EditBuffer& b, std::ptrdiff_t to) {
  return viewStartShowing(b, to, std::max<std::ptrdiff_t>(1, b.viewwidth / 2));
}
}  // namespace

std::ptrdiff_t scrolledViewStart(EditBuffer& b, std::ptrdiff_t to) {
  if (b.read().settings.jumpScroll) return jumpedViewStart(b, to);
  return to < b.viewstart ? to : viewStartShowing(b, to);
}

std::ptrdiff_t viewStartFor(EditBuffer& b, std::ptrdiff_t to) {
  if (b.widthBetween(0, to) < b.viewwidth) return 0;
  return b.read().settings.jumpScroll ? jumpedViewStart(b, to) : viewStartShowing(b, to);
}

namespace {
// moveCursor, with where the old drawing ended when the cells changed since
// it was drawn (else it is measured from the old view start).
void moveTo(EditBuffer& b, std::ptrdiff_t to, std::optional<std::ptrdiff_t> oldEnd) {
  to = b.stopAtOrBefore(std::clamp<std::ptrdiff_t>(to, 0, b.length));
  if (to == b.cursor) return;
  std::ptrdiff_t oldStart = b.viewstart;
  auto stale = [&] { return oldEnd ? staleAfterDrawing(b, *oldEnd) : staleAfterScroll(b, oldStart); };
  if (to < b.cursor && to >= b.viewstart) {
    b.put(BS, b.widthBetween(to, b.cursor));
  } else if (to < b.cursor) {  // left of the view: it scrolls back to show `to`
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    b.viewstart = scrolledViewStart(b, to);
    drawCells(b, b.viewstart, to);
    b.repaint(to, stale());
  } else if (b.widthBetween(b.viewstart, to) < b.viewwidth) {
    drawCells(b, b.cursor, to);
  } else {  // right of the view: it scrolls on to show `to`
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    if (drawsMarkOnPrompt(b)) redrawPromptEnd(b);  // the view leaves the line's start
    b.viewstart = scrolledViewStart(b, to);
    drawCells(b, b.viewstart, to);
    b.repaint(to, stale());
  }
  b.cursor = to;
}
}  // namespace

void moveCursor(EditBuffer& b, std::ptrdiff_t to) { moveTo(b, to, std::nullopt); }

void moveCursorAfterEdit(EditBuffer& b, std::ptrdiff_t to, std::ptrdiff_t oldEnd) { moveTo(b, to, oldEnd); }

std::ptrdiff_t staleAfterScroll(EditBuffer& b, std::ptrdiff_t oldStart) {
  // Text ends before the view's last column, so it reached at most one past
  // a view that now ends there or one column short of it.
  std::ptrdiff_t end = shownEnd(b);
  if (end >= b.viewwidth - 2) return 1;
  return std::max<std::ptrdiff_t>(1, shownEndFrom(b, oldStart) - end);
}

std::ptrdiff_t staleAfterDrawing(EditBuffer& b, std::ptrdiff_t oldEnd) {
  return std::max<std::ptrdiff_t>(1, oldEnd - shownEnd(b));
}

bool drawsMarkOnPrompt(EditBuffer& b) {
  return b.clusters() && b.viewstart == 0 && b.length > 0 && b.width(b.cells[0]) == 0;
}

void redrawPromptEnd(EditBuffer& b) {
  std::span<const Char> prompt = b.read().prompt.shown;
  std::ptrdiff_t last = -1;  // where the prompt's last cluster with columns starts
  for (std::ptrdiff_t i = 0; i < std::ssize(prompt);) {
    std::ptrdiff_t end = nextClusterEnd(prompt, i);
    if (b.widthOfText(prompt.subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(end - i))) > 0) last = i;
    i = end;
  }
  if (last < 0) return;
  std::span<const Char> tail = prompt.subspan(static_cast<std::size_t>(last));
  b.put(BS, b.widthOfText(tail));
  drawStyled(b.out(), b.read().settings.promptStyle, tail);
}

bool replaceLine(EditBuffer& b, std::span<const Char> chars, std::ptrdiff_t to) {
  auto n = static_cast<std::ptrdiff_t>(chars.size());
  if (n > b.capacity()) return false;
  std::ptrdiff_t oldEnd = shownEnd(b);
  b.put(BS, b.widthBetween(b.viewstart, b.cursor));
  if (drawsMarkOnPrompt(b)) redrawPromptEnd(b);
  Text kept;
  b.makeRoom(n, chars, kept);
  Text removed(b.cells, b.cells + b.length);
  std::copy(chars.begin(), chars.end(), b.cells);
  b.length = n;
  b.changed(0, removed, n);
  to = b.stopAtOrBefore(std::clamp<std::ptrdiff_t>(to, 0, n));
  b.viewstart = viewStartFor(b, to);
  drawCells(b, b.viewstart, to);
  b.cursor = to;
  b.repaint(to, std::max<std::ptrdiff_t>(0, oldEnd - shownEnd(b)));
  return true;
}

void redrawFrom(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to, std::ptrdiff_t col, std::ptrdiff_t oldEnd) {
  if (from < b.viewstart) {
    b.put(BS, col);
    b.viewstart = scrolledViewStart(b, from);
    drawCells(b, b.viewstart, from);
    col = b.widthBetween(b.viewstart, from);
  }
  b.put(BS, col - b.widthBetween(b.viewstart, from));
  if (b.widthBetween(b.viewstart, to) < b.viewwidth) {
    drawCells(b, from, to);
  } else {  // as End scrolls
    b.put(BS, b.widthBetween(b.viewstart, from));
    if (drawsMarkOnPrompt(b)) redrawPromptEnd(b);
    b.viewstart = scrolledViewStart(b, to);
    drawCells(b, b.viewstart, to);
  }
  b.cursor = to;
  b.repaint(to, std::max<std::ptrdiff_t>(0, oldEnd - shownEnd(b)));
}

bool replaceRange(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to, std::span<const Char> chars) {
  // Whole clusters: a splice never leaves part of one.
  from = b.stopAtOrBefore(std::clamp<std::ptrdiff_t>(from, 0, b.length));
  to = b.stopAtOrAfter(std::clamp<std::ptrdiff_t>(to, from, b.length));
  auto n = static_cast<std::ptrdiff_t>(chars.size());
  std::ptrdiff_t length = b.length - (to - from) + n;
  if (length > b.capacity()) return false;

  // The console cursor to `from`, the view moved back when `from` lies left of it.
  if (from > b.cursor) moveCursor(b, from);
  std::ptrdiff_t oldEnd = shownEnd(b);  // in columns from the left edge, which stays put
  if (from < b.viewstart) {
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    b.viewstart = b.widthBetween(0, from) < b.viewwidth ? 0 : scrolledViewStart(b, from);
    drawCells(b, b.viewstart, from);
  } else {
    b.put(BS, b.widthBetween(from, b.cursor));
    if (from == 0 && drawsMarkOnPrompt(b)) redrawPromptEnd(b);  // the line's start changes
  }
  b.cursor = from;

  Text kept;
  b.makeRoom(length, chars, kept);
  Text removed(b.cells + from, b.cells + to);
  if (from + n <= to) {
    std::copy(b.cells + to, b.cells + b.length, b.cells + from + n);
  } else {
    std::copy_backward(b.cells + to, b.cells + b.length, b.cells + length);
  }
  std::copy(chars.begin(), chars.end(), b.cells + from);
  b.length = length;
  b.changed(from, removed, n);

  std::ptrdiff_t end = from + n;
  if (!b.isStop(from) || !b.isStop(end)) {
    // What came in joined the clusters around it: the cluster that now
    // holds its start is drawn again from its start, the cursor at the end
    // of the one that holds its end.
    redrawFrom(b, b.stopAtOrBefore(from), b.stopAtOrAfter(end), b.widthBetween(b.viewstart, from), oldEnd);
  } else if (end == from || b.widthBetween(b.viewstart, end) < b.viewwidth) {
    drawCells(b, from, end);
    b.cursor = end;
    b.repaint(end, std::max<std::ptrdiff_t>(0, oldEnd - shownEnd(b)));
  } else {
    moveCursorAfterEdit(b, end, oldEnd);  // scrolls and redraws the whole view
  }
  return true;
}

}  // namespace tamro::detail

namespace tamro {

// The public face of moveCursor, for a caller's own key functions.
void ReadLineBuffer::MoveCursor(std::ptrdiff_t i) { detail::moveCursor(detail::edit(*this), i); }

}  // namespace tamro
