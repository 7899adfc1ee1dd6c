// The key functions and the default key tables.
//
// Each key function reads like its description: guard, change the buffer,
// draw. They draw with relative movement only (see cursor.h): BEL (0x07)
// sounds once when End has to scroll.
#include <span>

#include "buffer_access.h"
#include "cursor.h"
#include "tamro/readline.h"
#include "width.h"

namespace tamro {

namespace {
constexpr Char BS = 0x08;
constexpr Char BEL = 0x07;
constexpr Char Space = 0x20;

using detail::BufferAccess;
using detail::getCharWidth;

// Scrolls the view right so that the character at `cursor`, which would
// reach the right edge, ends just inside it: by one character, or by two
// when it is wider than the first one shown. Redraws the view up to and
// including that character and erases one column after it.
void scrollToShow(const BufferAccess& b) {
  b.put(BS, b.widthBetween(b.viewstart, b.cursor));
  if (getCharWidth(b.cells[b.viewstart]) < getCharWidth(b.cells[b.cursor])) b.viewstart += 1;
  b.viewstart += 1;
  for (std::ptrdiff_t i = b.viewstart; i <= b.cursor; ++i) b.put(b.cells[i]);
  b.put(Space);
  b.put(BS);
}
}  // namespace

KeyFuncResult KeyFuncPass(ReadLineBuffer&) { return Continue; }

KeyFuncResult KeyFuncEnter(ReadLineBuffer&) { return Enter; }

KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& line) {
  BufferAccess b(line);
  Char ch = b.unicode;
  if (ch < 0x20) return Continue;
  if (!line.Insert(b.cursor, std::span<const Char>(&ch, 1))) return Continue;
  std::ptrdiff_t w = b.widthBetween(b.viewstart, b.cursor);
  int w1 = getCharWidth(ch);
  if (w + w1 < b.viewwidth) {
    line.Repaint(b.cursor, -w1);
  } else {
    scrollToShow(b);
  }
  b.cursor += 1;
  return Continue;
}

KeyFuncResult KeyFuncHead(ReadLineBuffer& line) {
  BufferAccess b(line);
  b.put(BS, b.widthBetween(b.viewstart, b.cursor));
  b.cursor = 0;
  b.viewstart = 0;
  line.Repaint(0, 1);
  return Continue;
}

KeyFuncResult KeyFuncBackword(ReadLineBuffer& line) {
  BufferAccess b(line);
  if (b.cursor <= 0) return Continue;
  detail::moveCursor(b, b.cursor - 1);
  return Continue;
}

KeyFuncResult KeyFuncTail(ReadLineBuffer& line) {
  BufferAccess b(line);
  if (b.widthBetween(b.viewstart, b.length) >= b.viewwidth) {
    b.put(BEL);
    b.put(BS, b.widthBetween(b.viewstart, b.cursor));
    b.viewstart = detail::viewStartShowing(b, b.length);
    b.cursor = b.viewstart;
  }
  for (; b.cursor < b.length; ++b.cursor) b.put(b.cells[b.cursor]);
  return Continue;
}

KeyFuncResult KeyFuncForward(ReadLineBuffer& line) {
  BufferAccess b(line);
  if (b.cursor >= b.length) return Continue;
  if (b.widthBetween(b.viewstart, b.cursor + 1) < b.viewwidth) {
    b.put(b.cells[b.cursor]);
  } else {
    scrollToShow(b);
  }
  b.cursor += 1;
  return Continue;
}

KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& line) {
  BufferAccess b(line);
  if (b.cursor <= 0) return Continue;
  b.cursor -= 1;
  std::ptrdiff_t delw = line.Delete(b.cursor, 1);
  if (b.cursor < b.viewstart) {
    b.viewstart = b.cursor;  // the console cursor is already at the left edge
  } else {
    b.put(BS, delw);
  }
  line.Repaint(b.cursor, delw);
  return Continue;
}

KeyFuncResult KeyFuncDelete(ReadLineBuffer& line) {
  BufferAccess b(line);
  std::ptrdiff_t delw = line.Delete(b.cursor, 1);
  line.Repaint(b.cursor, delw);
  return Continue;
}

// ---- The default key tables ----

namespace {
using CharRow = KeyTable<Char, KeyFunc>::Row;
using CodeRow = KeyTable<KeyCode, KeyFunc>::Row;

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
// clang-format on
}  // namespace

constinit KeyTable<Char, KeyFunc> KeyMap{KeyMapDefaults};
constinit KeyTable<KeyCode, KeyFunc> ZeroMap{ZeroMapDefaults};

}  // namespace tamro
