// The read loop, ReadLine and Print.
#include "read_loop.h"

#include <algorithm>

#include "buffer_access.h"
#include "tamro/readline.h"

namespace tamro {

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

namespace {
// The view's width by the session's setting; a fitted view leaves out the
// prompt and the terminal's last column.
std::ptrdiff_t viewWidthFor(Session& session) {
  int columns = session.viewColumns;
  if (columns != FitTerminal) return columns;
  int terminal = session.console.columns();
  if (terminal <= 0) return DefaultViewWidth;
  return std::max(MinViewWidth, terminal - session.promptWidth - 1);
}
}  // namespace

void startLine(ReadLineBuffer& b, Session& session) {
  BufferAccess a(b);
  a.viewwidth = viewWidthFor(session);
  a.session = &session;
  session.lineRule = session.widthRule;
}

KeyFuncResult press(ReadLineBuffer& b, KeyPress key) {
  BufferAccess a(b);
  a.unicode = key.unicode;
  a.keycode = key.keycode;
  // Only the character decides the table; keys without one go by key code.
  KeyFunc f = key.unicode != 0 ? KeyMap.lookup(key.unicode) : ZeroMap.lookup(key.keycode);
  if (!f) f = key.unicode != 0 ? KeyFuncInsertSelf : KeyFuncPass;
  return f(b);
}

std::string readLine(Session& session) {
  ReadLineBuffer b;
  startLine(b, session);
  // Held while a key is handled and drawn; let go while the next one is
  // waited for (a nested line, read from a key function, keeps the outer
  // hold meanwhile).
  std::unique_lock hold(session.lock);
  LineScope scope(session.console);
  for (;;) {
    hold.unlock();
    KeyInput::Next next = session.keys.next(session.out);
    hold.lock();
    if (next.ended) break;  // return what was typed, whatever Enter is bound to
    if (press(b, next.key) == Enter) break;
  }
  session.out.putRep('\n', 1);
  session.out.flush();
  return b.String();
}

void print(Session& session, std::string_view text) {
  std::lock_guard hold(session.lock);
  session.out.putText(text);
  session.out.flush();
}

}  // namespace detail

std::string ReadLine() { return detail::readLine(detail::processSession()); }

void Print(std::string_view text) { detail::print(detail::processSession(), text); }

}  // namespace tamro
