// The editing keys beyond the defaults: drawing the line again,
// transposing, changing case, quoted insert, the Ctrl+X prefix, the bell and
// suspending the program. Each changes the line through the view
// primitives, so it scrolls as every other key does.
#include <algorithm>
#include <utility>

#include "editor.h"
#include "paste.h"
#include "prefix_keys.h"
#include "prompt.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::edit;
using detail::EditBuffer;
using detail::Text;

// Swaps the cells [from, middle) and [middle, to) with [between) left
// between them, the cursor after them.
void swapRuns(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t firstEnd, std::ptrdiff_t secondStart,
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
  EditBuffer& b = edit(line);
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

KeyFuncResult KeyFuncRedraw(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  b.put(detail::LF);
  detail::drawPromptAndLine(b);
  return Continue;
}

KeyFuncResult KeyFuncTransposeChars(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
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
  EditBuffer& b = edit(line);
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
  edit(line).read().prefix.quoting = true;
  return Continue;
}

KeyFuncResult KeyFuncCtrlX(ReadLineBuffer& line) {
  edit(line).read().prefix.prefixed = true;
  return Continue;
}

KeyFuncResult KeyFuncBell(ReadLineBuffer& line) {
  edit(line).put(BEL);
  return Continue;
}

KeyFuncResult KeyFuncSuspend(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::EditorCore& e = b.editor();
  if (!e.console->canSuspend()) {
    b.put(BEL);
    return Continue;
  }
  // The line is drawn again on the row the shell leaves after `fg`.
  detail::awayFromLine(b, [&] { e.console->suspend(); });
  detail::drawPromptAndLine(b);
  return Continue;
}

}  // namespace tamro
