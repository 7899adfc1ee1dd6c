// The editing keys beyond the defaults: undo and redo, drawing the line
// again, transposing, changing case, quoted insert, the Ctrl+X prefix, the
// bell and suspending the program. Each changes the line through the view
// primitives, so it scrolls as every other key does.
#include <algorithm>
#include <utility>

#include "buffer_access.h"
#include "prompt.h"
#include "tamro/keys.h"
#include "text.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::BufferAccess;
using detail::LineState;
using detail::Text;

// Where the cursor goes when the line becomes `to`: after the part that
// differs from the line now, as Readline leaves it (after text an undo puts
// back, where text it takes out was).
std::ptrdiff_t changeEnd(std::span<const Char> now, std::span<const Char> to) {
  std::size_t most = std::min(now.size(), to.size());
  std::size_t head = 0;
  while (head < most && now[head] == to[head]) ++head;
  std::size_t tail = 0;
  while (tail < most - head && now[now.size() - 1 - tail] == to[to.size() - 1 - tail]) ++tail;
  return static_cast<std::ptrdiff_t>(to.size() - tail);
}

// Shows `state` as the line, or rings when there is none.
KeyFuncResult show(const BufferAccess& b, const std::optional<LineState>& state) {
  if (!state || !detail::replaceLine(b, state->text, changeEnd(b.text(), state->text))) b.put(BEL);
  return Continue;
}

LineState current(const BufferAccess& b) { return {Text(b.text().begin(), b.text().end()), b.cursor}; }

// Swaps the cells [from, middle) and [middle, to) with [between) left
// between them, the cursor after them.
void swapRuns(const BufferAccess& b, std::ptrdiff_t from, std::ptrdiff_t firstEnd, std::ptrdiff_t secondStart,
              std::ptrdiff_t to) {
  std::span<const Char> t = b.text();
  Text swapped(t.begin() + secondStart, t.begin() + to);
  swapped.insert(swapped.end(), t.begin() + firstEnd, t.begin() + secondStart);
  swapped.insert(swapped.end(), t.begin() + from, t.begin() + firstEnd);
  detail::replaceRange(b, from, to, swapped);
}

// Simple case mappings: ASCII, Latin-1, Greek and Cyrillic.
Char upper(Char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}
Char lower(Char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Changes the case of the word after the cursor, by `map(c, first)` where
// `first` says `c` is the word's first letter, and moves past it.
template <typename Map>
KeyFuncResult changeCase(ReadLineBuffer& line, Map map) {
  BufferAccess b(line);
  std::ptrdiff_t end = detail::wordEnd(b.text(), b.cursor);
  Text changed(b.text().begin() + b.cursor, b.text().begin() + end);
  bool first = true;
  for (Char& c : changed) {
    if (!detail::isWordChar(c)) continue;
    c = map(c, first);
    first = false;
  }
  detail::replaceRange(b, b.cursor, end, changed);
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncUndo(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.line().undo.undo(current(b)));
}

KeyFuncResult KeyFuncRedo(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.line().undo.redo(current(b)));
}

KeyFuncResult KeyFuncRedraw(ReadLineBuffer& line) {
  BufferAccess b(line);
  b.put(detail::LF);
  detail::drawPromptAndLine(b);
  return Continue;
}

KeyFuncResult KeyFuncTransposeChars(ReadLineBuffer& line) {
  BufferAccess b(line);
  if (b.cursor == 0 || b.length < 2) {
    b.put(BEL);
    return Continue;
  }
  // At the end of the line the two characters before the cursor swap.
  std::ptrdiff_t middle = b.cursor == b.length ? b.prevStop(b.cursor) : b.cursor;
  std::ptrdiff_t from = b.prevStop(middle);
  std::ptrdiff_t to = b.nextStop(middle);
  swapRuns(b, from, middle, middle, to);
  return Continue;
}

KeyFuncResult KeyFuncTransposeWords(ReadLineBuffer& line) {
  BufferAccess b(line);
  std::span<const Char> t = b.text();
  std::ptrdiff_t secondEnd = detail::wordEnd(t, b.cursor);
  std::ptrdiff_t secondStart = detail::wordStart(t, secondEnd);
  std::ptrdiff_t firstStart = detail::wordStart(t, secondStart);
  std::ptrdiff_t firstEnd = detail::wordEnd(t, firstStart);
  if (firstStart == secondStart || secondStart < firstEnd) {
    b.put(BEL);
    return Continue;
  }
  swapRuns(b, firstStart, firstEnd, secondStart, secondEnd);
  return Continue;
}

KeyFuncResult KeyFuncUpcaseWord(ReadLineBuffer& line) {
  return changeCase(line, [](Char c, bool) { return upper(c); });
}

KeyFuncResult KeyFuncDowncaseWord(ReadLineBuffer& line) {
  return changeCase(line, [](Char c, bool) { return lower(c); });
}

KeyFuncResult KeyFuncCapitalizeWord(ReadLineBuffer& line) {
  return changeCase(line, [](Char c, bool first) { return first ? upper(c) : lower(c); });
}

KeyFuncResult KeyFuncQuotedInsert(ReadLineBuffer& line) {
  BufferAccess(line).line().quoting = true;
  return Continue;
}

KeyFuncResult KeyFuncCtrlX(ReadLineBuffer& line) {
  BufferAccess(line).line().prefixed = true;
  return Continue;
}

KeyFuncResult KeyFuncBell(ReadLineBuffer& line) {
  BufferAccess(line).put(BEL);
  return Continue;
}

KeyFuncResult KeyFuncSuspend(ReadLineBuffer& line) {
  BufferAccess b(line);
  detail::EditorCore& e = b.editor();
  if (!e.console->canSuspend()) {
    b.put(BEL);
    return Continue;
  }
  // Off the line first, so that what the shell writes starts a row of its
  // own; the line is drawn again on the row the shell leaves after `fg`. The
  // terminal's paste mode is the shell's meanwhile.
  bool paste = b.line().pasteWritten;
  if (paste) e.out.putText(detail::PasteModeOff);
  b.put(detail::LF);
  e.out.flush();
  e.console->suspend();
  if (paste) e.out.putText(detail::PasteModeOn);
  detail::drawPromptAndLine(b);
  return Continue;
}

}  // namespace tamro
