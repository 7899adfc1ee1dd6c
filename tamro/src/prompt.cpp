/*
 * Draws a read's prompt and its line with relative movement only: characters go forward, BS goes
 * back, spaces blank. Nothing asks the terminal where its cursor is, so each step counts columns
 * from where the last drawing left it. A wipe starts at the cursor's column and ends where the
 * prompt began, which is where a full draw must start. The view can also be captured before an
 * edit and compared with the line after it, so that only the difference is written.
 */
#include "prompt.h"

#include <algorithm>

#include "editor.h"
#include "stops.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"

namespace tamro::detail {

void drawPromptText(Output& out, std::span<const Char> text) {
  for (Char c : text)
    if (Char d = drawable(c)) out.putRep(d, 1);
}

void startPrompt(Read& read, std::string_view prompt) {
  Output& out = read.editor.out;
  Text chars = decodeUtf8(prompt);
  auto lastLine = std::find(chars.rbegin(), chars.rend(), LF).base();
  const Style& style = read.settings.promptStyle;
  for (auto it = chars.begin(); it != lastLine; ++it) {
    if (*it == LF) {
      out.putRep(LF, 1);
    } else {
      drawStyled(out, style, std::span<const Char>(&*it, 1));
    }
  }
  read.prompt.text.assign(lastLine, chars.end());
  Text mark = modeMark(read, false);
  read.prompt.markLength = std::ssize(mark);
  read.prompt.text.insert(read.prompt.text.begin(), mark.begin(), mark.end());
  // With no prompt and no mark the width is left alone; while it is 0, the view's fitting uses
  // printedPromptWidth instead.
  if (!prompt.empty() || !mark.empty()) read.prompt.width = read.measure.columns(read.prompt.text);
  read.prompt.shown = read.prompt.text;
  drawStyled(out, style, read.prompt.shown);
}

Text modeMark(const Read& read, bool command) {
  const Settings& s = read.settings;
  if (!s.showModeInPrompt) return {};
  // A mode string's \1...\2 parts are drawn as they stand until colour can be on.
  if (s.editingMode == EditingMode::Emacs) return decodeUtf8(s.emacsModeString);
  return decodeUtf8(command ? s.viCmdModeString : s.viInsModeString);
}

void redrawModeMark(EditBuffer& b, bool command) {
  Read& read = b.read();
  if (!read.settings.showModeInPrompt || read.prompt.shown != read.prompt.text) return;
  // Wiped before the mark changes, because the wipe measures the prompt still on the row.
  wipePromptAndLine(b);
  Text mark = modeMark(read, command);
  Text& text = read.prompt.text;
  text.erase(text.begin(), text.begin() + read.prompt.markLength);
  text.insert(text.begin(), mark.begin(), mark.end());
  read.prompt.markLength = std::ssize(mark);
  read.prompt.shown = text;
  drawPromptAndLine(b);
}

void wipePromptAndLine(EditBuffer& b) {
  std::ptrdiff_t cursorColumn = b.widthBetween(b.viewstart, b.cursor);
  std::ptrdiff_t prompt = b.widthOfText(b.read().prompt.shown);
  // With a prompt of 2 columns, 5 columns of line shown and the cursor at column 3, this goes back
  // 5, blanks 7 and goes back 7.
  std::ptrdiff_t back = prompt + cursorColumn;
  std::ptrdiff_t all = prompt + std::max(shownEnd(b), cursorColumn);
  b.put(BS, back);
  b.put(Space, all);
  b.put(BS, all);
}

std::ptrdiff_t rowWidth(EditBuffer& b) {
  const Read& read = b.read();
  std::ptrdiff_t before = read.prompt.text.empty() && read.prompt.shown.empty() ? read.settings.printedPromptWidth
                                                                                : b.widthOfText(read.prompt.shown);
  return before + std::max(shownEnd(b), b.widthBetween(b.viewstart, b.cursor));
}

void drawPromptAndLine(EditBuffer& b) {
  drawStyled(b.out(), b.read().settings.promptStyle, b.read().prompt.shown);
  drawLine(b);
}

void drawLine(EditBuffer& b) {
  // The view's text, and at least what lies before the cursor, so the
  // console cursor ends at its column even where zero-width characters at
  // the view's left edge let the line run past the right edge.
  std::ptrdiff_t shown = 0;
  for (std::ptrdiff_t i = b.viewstart; i < b.length;) {
    ClusterSpan c = b.clusterAt(i);
    // The view's last column stays free: with viewwidth 10 and single-column cells, nine are drawn
    // unless the cursor lies further on.
    if (shown + c.width >= b.viewwidth && i >= b.cursor) break;
    for (; i < c.end; ++i) b.putCell(i);
    shown += c.width;
  }
  b.put(BS, shown - b.widthBetween(b.viewstart, b.cursor));
}

ShownView shownView(EditBuffer& b) {
  ShownView v;
  std::ptrdiff_t shown = 0;
  // A cluster at a time, as drawLine draws: its first character carries its
  // columns, the rest none.
  for (std::ptrdiff_t i = b.viewstart; i < b.length;) {
    ClusterSpan c = b.clusterAt(i);
    // Must stop exactly where drawLine stops, or drawChange would compare against cells that are
    // not on the row.
    if (shown + c.width >= b.viewwidth && i >= b.cursor) break;
    v.cells.emplace_back(b.shown(b.cells[i]), c.width);
    for (++i; i < c.end; ++i) v.cells.emplace_back(b.shown(b.cells[i]), 0);
    shown += c.width;
  }
  v.cursorCell = b.cursor - b.viewstart;
  v.cursorColumn = b.widthBetween(b.viewstart, b.cursor);
  return v;
}

// The console cursor must still stand at `before.cursorColumn`. From "abc" to "ab", cursor at the
// end of both, two cells match: one BS, one space over the "c", one BS.
void drawChange(EditBuffer& b, const ShownView& before) {
  ShownView after = shownView(b);
  std::size_t k = 0;
  std::ptrdiff_t column = 0;
  while (k < before.cells.size() && k < after.cells.size() && before.cells[k] == after.cells[k]) {
    column += before.cells[k].second;
    ++k;
  }
  // BS cannot move forward, so matching cells past the old cursor are written again to get over
  // them.
  if (column > before.cursorColumn) {  // the same past the cursor: drawn again from it
    k = static_cast<std::size_t>(before.cursorCell);
    column = before.cursorColumn;
  }
  b.put(BS, before.cursorColumn - column);
  for (std::size_t i = k; i < after.cells.size(); ++i) {
    if (after.cells[i].first != 0) b.putCell(b.viewstart + static_cast<std::ptrdiff_t>(i));
    column += after.cells[i].second;
  }
  std::ptrdiff_t oldEnd = 0;
  for (const auto& cell : before.cells) oldEnd += cell.second;
  if (oldEnd > column) {
    b.put(Space, oldEnd - column);
    column = oldEnd;
  }
  b.put(BS, column - after.cursorColumn);
}

bool placeLine(EditBuffer& b, std::span<const Char> chars, std::ptrdiff_t to) {
  auto n = static_cast<std::ptrdiff_t>(chars.size());
  if (n > b.capacity()) return false;
  Text kept;
  // Growing the storage moves the cells; `kept` holds a copy of `chars` if it pointed into them.
  b.makeRoom(n, chars, kept);
  // Copied before the overwrite, since the undo state is handed the old text.
  Text removed(b.cells, b.cells + b.length);
  std::copy(chars.begin(), chars.end(), b.cells);
  b.length = n;
  b.changed(0, removed, n);
  // A target inside a cluster falls back to its start.
  b.cursor = b.stopAtOrBefore(std::clamp<std::ptrdiff_t>(to, 0, n));
  b.viewstart = viewStartFor(b, b.cursor);
  return true;
}

void redrawPromptAndLine(EditBuffer& b) {
  wipePromptAndLine(b);
  drawPromptAndLine(b);
}

}  // namespace tamro::detail
