// The edit buffer, the key functions, the key tables and the read loop.
//
// Drawing uses relative movement only: a character advances the console
// cursor by its width, BS (0x08) moves it back one column, a space erases
// one column, and BEL (0x07) sounds once when End has to scroll. Between
// keys the console cursor stands at the view column of `cursor`, that is
// getWidthBetween(viewstart, cursor) columns right of where ReadLine began.
// Text is drawn only while it ends before column `viewwidth`.
#include "tamro/readline.h"

#include <algorithm>

#include "editor.h"
#include "output.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace {
constexpr Char BS = 0x08;
constexpr Char BEL = 0x07;
constexpr Char Space = 0x20;
constexpr std::ptrdiff_t ViewWidth = 60;
// No line is wider than two columns a cell: Repaint erases at most this far.
constexpr std::ptrdiff_t WidestLine = 2 * ReadLineBuffer::Cells;

detail::Output& drawTo(detail::Output* out) { return out ? *out : detail::processSession().out; }
}  // namespace

using detail::getCharWidth;

// ---- The edit buffer ----

ReadLineBuffer::ReadLineBuffer() noexcept
    : buffer{}, length(0), cursor(0), unicode(0), keycode(0), viewstart(0), viewwidth(0), out(nullptr) {}

bool ReadLineBuffer::Insert(std::ptrdiff_t pos, std::span<const Char> c) {
  auto n = static_cast<std::ptrdiff_t>(c.size());
  if (pos < 0 || pos > length || length + n >= Cells) return false;
  std::copy_backward(buffer + pos, buffer + length, buffer + length + n);
  std::copy(c.begin(), c.end(), buffer + pos);
  length += n;
  return true;
}

std::ptrdiff_t ReadLineBuffer::InsertString(std::ptrdiff_t pos, std::string_view s) {
  std::vector<Char> list = detail::decodeUtf8(s);
  if (!Insert(pos, list)) return -1;
  return static_cast<std::ptrdiff_t>(list.size());
}

std::ptrdiff_t ReadLineBuffer::Delete(std::ptrdiff_t pos, std::ptrdiff_t n) {
  if (pos < 0 || n < 0 || length - n < pos) return 0;
  std::ptrdiff_t delw = getWidthBetween(pos, pos + n);
  std::copy(buffer + pos + n, buffer + length, buffer + pos);
  length -= n;
  return delw;
}

std::ptrdiff_t ReadLineBuffer::getWidthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const {
  from = std::max<std::ptrdiff_t>(from, 0);
  to = std::min(to, Cells);
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += getCharWidth(buffer[i]);
  return w;
}

void ReadLineBuffer::Repaint(std::ptrdiff_t pos, std::ptrdiff_t del) {
  if (pos < 0 || pos > length) return;
  del = std::min(del, WidestLine);  // a huge count would not fit in memory
  detail::Output& o = drawTo(out);
  std::ptrdiff_t vp = getWidthBetween(viewstart, pos);
  std::ptrdiff_t bs = 0;
  for (std::ptrdiff_t i = pos; i < length; ++i) {
    int w1 = getCharWidth(buffer[i]);
    vp += w1;
    if (vp >= viewwidth) break;
    o.putRep(buffer[i], 1);
    bs += w1;
  }
  o.putRep(Space, del);
  o.putRep(BS, bs + del);
}

std::string ReadLineBuffer::String() const {
  std::string s;
  for (std::ptrdiff_t i = 0; i < length; ++i) detail::appendUtf8(s, buffer[i]);
  return s;
}

// ---- Key functions ----

namespace detail {

Output& Editor::out(ReadLineBuffer& b) { return drawTo(b.out); }

// Scrolls the view right so that the character at `cursor`, which would
// reach the right edge, ends just inside it: by one character, or by two
// when it is wider than the first one shown. Redraws the view up to and
// including that character and erases one column after it.
void Editor::scrollToShow(ReadLineBuffer& b) {
  put(b, BS, b.getWidthBetween(b.viewstart, b.cursor));
  if (getCharWidth(b.buffer[b.viewstart]) < getCharWidth(b.buffer[b.cursor])) b.viewstart += 1;
  b.viewstart += 1;
  for (std::ptrdiff_t i = b.viewstart; i <= b.cursor; ++i) put(b, b.buffer[i]);
  put(b, Space);
  put(b, BS);
}

KeyFuncResult Editor::insertSelf(ReadLineBuffer& b) {
  Char ch = b.unicode;
  if (ch < 0x20) return Continue;
  if (!b.Insert(b.cursor, std::span<const Char>(&ch, 1))) return Continue;
  std::ptrdiff_t w = b.getWidthBetween(b.viewstart, b.cursor);
  int w1 = getCharWidth(ch);
  if (w + w1 < b.viewwidth) {
    b.Repaint(b.cursor, -w1);
  } else {
    scrollToShow(b);
  }
  b.cursor += 1;
  return Continue;
}

KeyFuncResult Editor::head(ReadLineBuffer& b) {
  put(b, BS, b.getWidthBetween(b.viewstart, b.cursor));
  b.cursor = 0;
  b.viewstart = 0;
  b.Repaint(0, 1);
  return Continue;
}

KeyFuncResult Editor::backword(ReadLineBuffer& b) {
  if (b.cursor <= 0) return Continue;
  b.cursor -= 1;
  if (b.cursor < b.viewstart) {
    b.viewstart -= 1;
    b.Repaint(b.cursor, 1);
  } else {
    put(b, BS, getCharWidth(b.buffer[b.cursor]));
  }
  return Continue;
}

KeyFuncResult Editor::tail(ReadLineBuffer& b) {
  if (b.getWidthBetween(b.viewstart, b.length) >= b.viewwidth) {
    put(b, BEL);
    put(b, BS, b.getWidthBetween(b.viewstart, b.cursor));
    // The view starts at the earliest index from which the end of the line
    // still ends before the right edge.
    b.viewstart = b.length - 1;
    std::ptrdiff_t w = getCharWidth(b.buffer[b.viewstart]);
    while (b.viewstart > 0) {
      int w2 = getCharWidth(b.buffer[b.viewstart - 1]);
      if (w + w2 >= b.viewwidth) break;
      w += w2;
      b.viewstart -= 1;
    }
    b.cursor = b.viewstart;
  }
  for (; b.cursor < b.length; ++b.cursor) put(b, b.buffer[b.cursor]);
  return Continue;
}

KeyFuncResult Editor::forward(ReadLineBuffer& b) {
  if (b.cursor >= b.length) return Continue;
  if (b.getWidthBetween(b.viewstart, b.cursor + 1) < b.viewwidth) {
    put(b, b.buffer[b.cursor]);
  } else {
    scrollToShow(b);
  }
  b.cursor += 1;
  return Continue;
}

KeyFuncResult Editor::backSpace(ReadLineBuffer& b) {
  if (b.cursor <= 0) return Continue;
  b.cursor -= 1;
  std::ptrdiff_t delw = b.Delete(b.cursor, 1);
  if (b.cursor < b.viewstart) {
    b.viewstart = b.cursor;  // the console cursor is already at the left edge
  } else {
    put(b, BS, delw);
  }
  b.Repaint(b.cursor, delw);
  return Continue;
}

KeyFuncResult Editor::deleteChar(ReadLineBuffer& b) {
  std::ptrdiff_t delw = b.Delete(b.cursor, 1);
  b.Repaint(b.cursor, delw);
  return Continue;
}

}  // namespace detail

KeyFuncResult KeyFuncPass(ReadLineBuffer&) { return Continue; }
KeyFuncResult KeyFuncEnter(ReadLineBuffer&) { return Enter; }
KeyFuncResult KeyFuncInsertSelf(ReadLineBuffer& b) { return detail::Editor::insertSelf(b); }
KeyFuncResult KeyFuncHead(ReadLineBuffer& b) { return detail::Editor::head(b); }
KeyFuncResult KeyFuncBackword(ReadLineBuffer& b) { return detail::Editor::backword(b); }
KeyFuncResult KeyFuncTail(ReadLineBuffer& b) { return detail::Editor::tail(b); }
KeyFuncResult KeyFuncForward(ReadLineBuffer& b) { return detail::Editor::forward(b); }
KeyFuncResult KeyFuncBackSpace(ReadLineBuffer& b) { return detail::Editor::backSpace(b); }
KeyFuncResult KeyFuncDelete(ReadLineBuffer& b) { return detail::Editor::deleteChar(b); }

// ---- Key tables ----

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

// ---- The read loop ----

namespace detail {

namespace {
// Holds a terminal in key mode for a whole line, however the line ends.
class LineScope {
 public:
  explicit LineScope(Console& console) : console_(console) { console_.beginLine(); }
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;
  ~LineScope() { console_.endLine(); }

 private:
  Console& console_;
};
}  // namespace

KeyFuncResult Editor::press(ReadLineBuffer& b, KeyPress key) {
  b.unicode = key.unicode;
  b.keycode = key.keycode;
  // Only the character decides the table; keys without one go by key code.
  KeyFunc f = b.unicode != 0 ? KeyMap.lookup(b.unicode) : ZeroMap.lookup(b.keycode);
  if (!f) f = b.unicode != 0 ? KeyFuncInsertSelf : KeyFuncPass;
  return f(b);
}

std::string Editor::readLine(Session& session) {
  ReadLineBuffer b;
  b.viewwidth = ViewWidth;
  b.out = &session.out;
  LineScope scope(session.console);
  for (;;) {
    KeyInput::Next next = session.keys.next(session.out);
    if (next.ended) break;  // return what was typed, whatever Enter is bound to
    if (press(b, next.key) == Enter) break;
  }
  session.out.putRep('\n', 1);
  session.out.flush();
  return b.String();
}

}  // namespace detail

std::string ReadLine() { return detail::Editor::readLine(detail::processSession()); }

void Print(std::string_view text) {
  detail::Output& out = detail::processSession().out;
  out.putText(text);
  out.flush();
}

}  // namespace tamro
