// The key functions and the default key tables.
//
// Each key function reads like its description: guard, change the buffer,
// draw. They draw with relative movement only (see view.h): BEL (0x07)
// sounds once when End has to scroll.
#include <algorithm>
#include <span>

#include "editor.h"
#include "hint.h"
#include "read.h"
#include "readline_keys.h"
#include "tamro/keys.h"
#include "text.h"
#include "view.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::BS;
using detail::edit;
using detail::EditBuffer;
using detail::Space;

// Whether the view scrolls as moveCursor scrolls it: under the terminal
// rule, and with jump scrolling under either rule.
bool scrollsAsMoves(EditBuffer& b) { return b.clusters() || b.read().settings.jumpScroll; }

// Moves the cursor to `end`, past the character at `cursor` (and its marks),
// which would reach the right edge, scrolling the view so that it ends just
// inside. Under the fixed rule the view scrolls by one character, or by two
// when that one is wider than the first one shown; the view is redrawn up to
// `end` and one column after it erased. Under the terminal rule, or with
// jump scrolling, it scrolls as moveCursor does, which also draws what fits
// after `end` and erases what the old drawing, ending `oldEnd` columns right
// of the view's left edge (when the cells changed since: -1 when they did
// not), leaves.
void scrollToShow(EditBuffer& b, std::ptrdiff_t end, std::ptrdiff_t oldEnd = -1) {
  if (scrollsAsMoves(b)) {
    if (oldEnd < 0) {
      detail::moveCursor(b, end);
    } else {
      detail::moveCursorAfterEdit(b, end, oldEnd);
    }
    return;
  }
  b.put(BS, b.widthBetween(b.viewstart, b.cursor));
  if (b.width(b.cells[b.viewstart]) < b.width(b.cells[b.cursor])) b.viewstart += 1;
  b.viewstart += 1;
  for (std::ptrdiff_t i = b.viewstart; i < end; ++i) b.putCell(i);
  b.put(Space);
  b.put(BS);
  b.cursor = end;
}

// Draws the character just inserted at the cursor, `w1` columns wide, as a
// cell of its own, and moves the cursor past it; `shownBefore` is where the
// view's drawing ended before it came (under the terminal rule or with jump
// scrolling; 0 at the end of the line, where it ended at the cursor).
void drawInserted(EditBuffer& b, int w1, std::ptrdiff_t shownBefore) {
  std::ptrdiff_t column = b.widthBetween(b.viewstart, b.cursor);
  if (column + w1 >= b.viewwidth) {
    scrollToShow(b, b.cursor + 1, shownBefore > 0 ? shownBefore : column);
    return;
  }
  // Under the terminal rule a column a wide character pushed off the right
  // edge leaves is erased.
  std::ptrdiff_t stale = b.clusters() && shownBefore > 0 ? shownBefore - detail::shownEnd(b) : 0;
  if (stale > 0) {
    b.repaint(b.cursor, stale);
    b.putCell(b.cursor);
  } else {
    b.repaint(b.cursor, -w1);
  }
  b.cursor += 1;
}

// The columns to blank after a deletion of `delw` columns redraws the rest:
// under the terminal rule also what the old drawing, which ended `oldEnd`
// columns right of the view's left edge, reached past the new one, since
// the clusters either side may join into one too wide for the view (a run
// of Hangul leading jamo); with jump scrolling what a scroll back leaves.
std::ptrdiff_t erased(EditBuffer& b, std::ptrdiff_t delw, std::ptrdiff_t oldEnd) {
  return scrollsAsMoves(b) ? std::max(delw, oldEnd - detail::shownEnd(b)) : delw;
}
}  // namespace

KeyFuncResult KeyFuncPass(ReadLineBuffer&) { return Continue; }

KeyFuncResult KeyFuncEnter(ReadLineBuffer&) { return Enter; }

KeyFuncResult KeyFuncCancel(ReadLineBuffer& line) {
  edit(line).read().end = LineEnd::Cancelled;
  return Enter;
}

KeyFuncResult KeyFuncEndOfInput(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.length > 0) return KeyFuncDelete(line);
  b.read().end = LineEnd::InputEnded;
  return Enter;
}

KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& line) {
  if (detail::isTypedControl(edit(line).unicode)) return Continue;
  return detail::insertKey(line);
}

KeyFuncResult detail::insertKey(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  Char ch = b.unicode;
  if (ch <= 0) return Continue;
  int w1 = b.width(ch);
  // Under the terminal rule a mark belongs to the character before it; at the
  // start of the line there is none, and a terminal would put it on the prompt.
  if (b.clusters() && w1 == 0 && b.cursor == 0) return Continue;
  // Only text after the cursor can be pushed off the right edge.
  std::ptrdiff_t shownBefore = scrollsAsMoves(b) && b.cursor < b.length ? detail::shownEnd(b) : 0;
  bool mark = b.cursor == 0 && detail::drawsMarkOnPrompt(b);
  if (!line.Insert(b.cursor, std::span<const Char>(&ch, 1))) {
    b.ringWhenFull();
    return Continue;
  }
  if (mark) detail::redrawPromptEnd(b);  // the mark now joins the character typed
  if (b.clusters() && w1 == 0 && b.cursor == b.viewstart) {
    // A mark for the character left of the view stays out of view with it.
    b.viewstart += 1;
    b.cursor += 1;
  } else if (b.clusters() && !b.plainAsciiAt(b.cursor) && (!b.isStop(b.cursor) || !b.isStop(b.cursor + 1))) {
    // It joined a cluster (a ZWJ, a second flag letter, a skin tone): the
    // cluster is drawn again whole, the cursor after it.
    // The console cursor stands after the cells before the cursor, drawn as
    // they were before (their part of the cluster they now join included).
    std::ptrdiff_t start = b.stopAtOrBefore(b.cursor);
    std::ptrdiff_t column = b.widthBetween(b.viewstart, b.cursor);
    std::ptrdiff_t oldEnd = shownBefore > 0 ? shownBefore : column;
    detail::redrawFrom(b, start, b.stopAtOrAfter(b.cursor + 1), column, oldEnd);
  } else {
    if (b.clusters() && !b.plainAsciiAt(b.cursor)) w1 = b.clusterAt(b.cursor).width;  // as the profile draws it
    drawInserted(b, w1, shownBefore);
  }
  return Continue;
}

KeyFuncResult KeyFuncHead(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.read().settings.shortDrawing && b.viewstart == 0) {  // nothing scrolls: the view stays as drawn
    detail::moveCursor(b, 0);
    return Continue;
  }
  std::ptrdiff_t oldStart = b.viewstart;
  b.put(BS, b.widthBetween(b.viewstart, b.cursor));
  b.cursor = 0;
  b.viewstart = 0;
  line.Repaint(0, detail::staleAfterScroll(b, oldStart));
  return Continue;
}

KeyFuncResult KeyFuncBackword(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor <= 0) return Continue;
  detail::moveCursor(b, b.prevStop(b.cursor));
  return Continue;
}

KeyFuncResult KeyFuncTail(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor == b.length && detail::acceptHint(b, false)) return Continue;  // at the end a hint shown is taken
  bool scrolls = b.widthBetween(b.viewstart, b.length) >= b.viewwidth;
  if (scrollsAsMoves(b)) {  // moveCursor also erases what the old view may leave
    if (scrolls) b.put(BEL);
    detail::moveCursor(b, b.length);
    return Continue;
  }
  if (scrolls) {
    b.put(BEL);
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    b.viewstart = detail::viewStartShowing(b, b.length);
    b.cursor = b.viewstart;
  }
  for (; b.cursor < b.length; ++b.cursor) b.putCell(b.cursor);
  return Continue;
}

KeyFuncResult KeyFuncForward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor >= b.length) {  // at the end a hint shown is taken
    detail::acceptHint(b, false);
    return Continue;
  }
  std::ptrdiff_t end = b.nextStop(b.cursor);
  if (b.widthBetween(b.viewstart, end) < b.viewwidth) {
    for (; b.cursor < end; ++b.cursor) b.putCell(b.cursor);
  } else {
    scrollToShow(b, end);
  }
  return Continue;
}

KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor <= 0) return Continue;
  std::ptrdiff_t start = b.prevStop(b.cursor);
  bool mark = start == 0 && detail::drawsMarkOnPrompt(b);
  std::ptrdiff_t oldEnd = scrollsAsMoves(b) ? detail::shownEnd(b) : 0;
  std::ptrdiff_t delw = line.Delete(start, b.cursor - start);
  b.cursor = start;
  if (b.cursor < b.viewstart) {  // the console cursor is already at the left edge
    b.viewstart = detail::scrolledViewStart(b, b.cursor);
    for (std::ptrdiff_t i = b.viewstart; i < b.cursor; ++i) b.putCell(i);
  } else {
    b.put(BS, delw);
  }
  if (mark) detail::redrawPromptEnd(b);
  line.Repaint(b.cursor, erased(b, delw, oldEnd));
  return Continue;
}

KeyFuncResult KeyFuncDelete(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor >= b.length) return Continue;
  if (b.cursor == 0 && detail::drawsMarkOnPrompt(b)) detail::redrawPromptEnd(b);
  std::ptrdiff_t oldEnd = b.clusters() ? detail::shownEnd(b) : 0;
  std::ptrdiff_t delw = line.Delete(b.cursor, b.nextStop(b.cursor) - b.cursor);
  line.Repaint(b.cursor, erased(b, delw, oldEnd));
  return Continue;
}

// ---- The default key tables ----

namespace {
using CharRow = CharTable::SeedRow;
using CodeRow = CodeTable::SeedRow;
using SearchRow = SearchTable::SeedRow;
using Plain = ModifiedKey;

// clang-format off
constexpr CharRow KeyMapDefaults[] = {
    {0x01, KeyFuncHead},        // Ctrl+A
    {0x02, KeyFuncBackword},    // Ctrl+B
    {0x04, KeyFuncDelete},      // Ctrl+D
    {0x05, KeyFuncTail},        // Ctrl+E
    {0x06, KeyFuncForward},     // Ctrl+F
    {0x08, KeyFuncBackSpace},   // Backspace, Ctrl+H
    {0x0D, KeyFuncEnter},       // Enter, Ctrl+M
    {0x7F, KeyFuncDelete},      // DEL
};

constexpr CodeRow ZeroMapDefaults[] = {
    {vk::Shift,   KeyFuncPass},
    {vk::Control, KeyFuncPass},
    {vk::End,     KeyFuncTail},
    {vk::Home,    KeyFuncHead},
    {vk::Left,    KeyFuncBackword},
    {vk::Right,   KeyFuncForward},
    {vk::Delete,  KeyFuncDelete},
};

// The history search's own keys, for while a search is on.
constexpr SearchRow SearchMapDefaults[] = {
    {Plain::Character(Modifiers::None, Ctrl('R')), SearchAction::Again},    // Ctrl+R
    {Plain::Character(Modifiers::None, BS),        SearchAction::Widen},    // Backspace
    {Plain::Character(Modifiers::None, Ctrl('G')), SearchAction::Restore},  // Ctrl+G
    {Plain::Character(Modifiers::None, Ctrl('[')), SearchAction::Restore},  // Esc
    {Plain::Character(Modifiers::None, Ctrl('M')), SearchAction::Accept},   // Enter
};
// clang-format on
}  // namespace

constinit CharTable KeyMap{KeyMapDefaults};
constinit CodeTable ZeroMap{ZeroMapDefaults};
constinit ModifiedTable ModifiedMap{std::span<const ModifiedTable::SeedRow>{}};
constinit SearchTable SearchMap{SearchMapDefaults};
constinit CharTable CtrlXMap{std::span<const CharTable::SeedRow>{}};

namespace detail {
CharTable defaultKeyMap() { return CharTable{KeyMapDefaults}; }
CodeTable defaultZeroMap() { return CodeTable{ZeroMapDefaults}; }
ModifiedTable defaultModifiedMap() { return ModifiedTable{std::span<const ModifiedTable::SeedRow>{}}; }
SearchTable defaultSearchMap() { return SearchTable{SearchMapDefaults}; }
CharTable defaultCtrlXMap() { return CharTable{std::span<const CharTable::SeedRow>{}}; }
}  // namespace detail

}  // namespace tamro
