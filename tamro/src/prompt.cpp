/*
 * Draws the prompt and repaints it together with the line, using relative movement only. A wipe
 * measures what is on screen from the shown prompt, the view and the cursor, so it has to run
 * before any of these change. placeLine may then swap the line, and the draw that follows leaves
 * the console cursor at the new cursor's column.
 */
#include "prompt.h"

#include <algorithm>

#include "cursor.h"
#include "utf.h"
#include "width.h"

namespace tamro::detail {

namespace {
constexpr Char BS = 0x08;
constexpr Char Space = 0x20;
constexpr Char LF = 0x0A;
}  // namespace

std::ptrdiff_t textWidth(std::span<const Char> text, WidthRule rule) {
  std::ptrdiff_t w = 0;
  for (Char c : text) w += charWidth(rule, c);
  return w;
}

void drawPromptText(Session& session, std::span<const Char> text) {
  for (Char c : text)
    if (Char d = drawable(c)) session.out.putRep(d, 1);
}

void startPrompt(Session& session, std::string_view prompt) {
  Text chars = decodeUtf8(prompt);
  // Points just past the last LF, or at the start when there is none: "ab\ncd" keeps "cd", and the
  // loop below draws "ab" and the LF.
  auto lastLine = std::find(chars.rbegin(), chars.rend(), LF).base();
  for (auto it = chars.begin(); it != lastLine; ++it) {
    if (*it == LF) {
      session.out.putRep(LF, 1);
    } else {
      drawPromptText(session, std::span<const Char>(&*it, 1));
    }
  }
  session.prompt.assign(lastLine, chars.end());
  if (!prompt.empty()) session.promptWidth = textWidth(session.prompt, session.lineRule);
  session.shownPrompt = session.prompt;
  drawPromptText(session, session.shownPrompt);
}

void wipePromptAndLine(const BufferAccess& b) {
  std::ptrdiff_t cursorColumn = b.widthBetween(b.viewstart, b.cursor);
  std::ptrdiff_t prompt = textWidth(b.session->shownPrompt, b.session->lineRule);
  std::ptrdiff_t back = prompt + cursorColumn;
  // The cursor can stand beyond the shown end, so the wider of the two is blanked.
  std::ptrdiff_t all = prompt + std::max(shownEnd(b), cursorColumn);
  b.put(BS, back);
  b.put(Space, all);
  b.put(BS, all);
}

void drawPromptAndLine(const BufferAccess& b) {
  drawPromptText(*b.session, b.session->shownPrompt);
  // The view's text, and at least what lies before the cursor, so the
  // console cursor ends at its column even where zero-width characters at
  // the view's left edge let the line run past the right edge.
  std::ptrdiff_t shown = 0;
  for (std::ptrdiff_t i = b.viewstart; i < b.length; ++i) {
    int w = b.width(b.cells[i]);
    // With viewwidth 10 and 9 columns shown, a one-column cell stops the loop unless it lies
    // before the cursor.
    if (shown + w >= b.viewwidth && i >= b.cursor) break;
    b.putCell(i);
    shown += w;
  }
  b.put(BS, shown - b.widthBetween(b.viewstart, b.cursor));
}

bool placeLine(const BufferAccess& b, std::span<const Char> chars, std::ptrdiff_t to) {
  auto n = static_cast<std::ptrdiff_t>(chars.size());
  // Refused before anything is changed, so the old line stays whole.
  if (n >= ReadLineBuffer::Cells) return false;
  std::copy(chars.begin(), chars.end(), b.cells);
  b.length = n;
  b.cursor = std::clamp<std::ptrdiff_t>(to, 0, n);
  b.viewstart = b.widthBetween(0, b.cursor) < b.viewwidth ? 0 : viewStartShowing(b, b.cursor);
  return true;
}

void redrawPromptAndLine(const BufferAccess& b) {
  wipePromptAndLine(b);
  drawPromptAndLine(b);
}

}  // namespace tamro::detail
