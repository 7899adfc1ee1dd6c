// The read loop, ReadLine and Print.
#include "readline_loop.h"

#include <algorithm>

#include "buffer_access.h"
#include "prompt.h"
#include "search_mode.h"
#include "tamro/readline.h"
#include "utf.h"
#include "width.h"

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

// Keeps the session's promptWidth as it was before a read that sets its own.
class PromptWidthScope {
 public:
  explicit PromptWidthScope(Session& session) : session_(session), outer_(session.promptWidth) {}
  PromptWidthScope(const PromptWidthScope&) = delete;
  PromptWidthScope& operator=(const PromptWidthScope&) = delete;
  ~PromptWidthScope() { session_.promptWidth = outer_; }

 private:
  Session& session_;
  std::ptrdiff_t outer_;
};

// Makes `line` the session's line being read, for as long as it is read.
class ReadingScope {
 public:
  ReadingScope(Session& session, ReadLineBuffer& line) : session_(session), outer_(session.line) {
    session_.line = &line;
  }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;
  ~ReadingScope() { session_.line = outer_; }

 private:
  Session& session_;
  ReadLineBuffer* outer_;
};

constexpr Char LF = 0x0A;
}  // namespace

namespace {
// The view's width by the session's setting; a fitted view leaves out the
// prompt and the terminal's last column.
std::ptrdiff_t viewWidthFor(Session& session) {
  int columns = session.viewColumns;
  if (columns != FitTerminal) return columns;
  int terminal = session.console.columns();
  if (terminal <= 0) return DefaultViewWidth;
  std::ptrdiff_t prompt = session.promptWidth > 0 ? session.promptWidth : session.printedPromptWidth.load();
  return std::max<std::ptrdiff_t>(MinViewWidth, terminal - prompt - 1);
}
}  // namespace

void startLine(ReadLineBuffer& b, Session& session) {
  BufferAccess a(b);
  a.viewwidth = viewWidthFor(session);
  a.session = &session;
  session.lineRule = session.widthRule;
  session.kills.newLine();
  session.tabRang.reset();
}

namespace {
// What keys in a row share: a kill joins the previous key's, a Tab after a
// Tab that rang lists.
void endOfKey(Session& session) {
  session.kills.keyDone();
  session.tabRang.keyDone();
}
}  // namespace

KeyFunc modifiedBinding(KeyPress key) {
  ModifiedKey k = ModifiedKey::Of(key);
  bool modified = HasModifiers(k.modifiers, Modifiers::Alt) || HasModifiers(k.modifiers, Modifiers::Ctrl);
  return modified ? ModifiedMap.lookup(k) : nullptr;
}

KeyFunc bindingOf(KeyPress key) {
  if (KeyFunc f = modifiedBinding(key)) return f;
  // Only the character decides the table; keys without one go by key code.
  KeyFunc f = key.unicode != 0 ? KeyMap.lookup(key.unicode) : ZeroMap.lookup(key.keycode);
  if (!f) f = key.unicode != 0 ? KeyFuncInsertSelf : KeyFuncPass;
  return f;
}

KeyFuncResult press(ReadLineBuffer& b, KeyPress key) {
  BufferAccess a(b);
  a.unicode = key.unicode;
  a.keycode = key.keycode;
  a.session->keyModifiers = key.modifiers;
  KeyFuncResult r = a.session->search ? searchKey(b, key) : bindingOf(key)(b);
  endOfKey(*a.session);
  return r;
}

KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key) {
  if (modifiedBinding(key)) return press(b, key);
  // The ESC before the key acts as the Escape key; when that ends the line,
  // the key waits for the next read.
  if (press(b, EscapeKey) == Enter) {
    BufferAccess(b).session->keys.putBack(key);
    return Enter;
  }
  return press(b, key);
}

LineResult readLine(Session& session, std::string_view prompt) {
  // Held while a key is handled and drawn; let go while the next one is
  // waited for (a nested line, read from a key function, keeps the outer
  // hold meanwhile).
  std::unique_lock hold(session.lock);
  session.lineEnd = LineEnd::Entered;
  session.search.reset();
  session.browsing.reset();
  PromptWidthScope promptWidth(session);
  session.lineRule = session.widthRule;  // the prompt is measured by it too
  startPrompt(session, prompt);
  ReadLineBuffer b;
  startLine(b, session);
  session.out.flush();
  LineScope scope(session.console);
  ReadingScope reading(session, b);
  for (;;) {
    hold.unlock();
    KeyInput::Next next = session.keys.next(session.out);
    hold.lock();
    if (next.ended) {  // what was typed is the line, whatever Enter is bound to
      if (session.search) acceptSearch(b);
      if (b.Length() == 0) session.lineEnd = LineEnd::InputEnded;
      break;
    }
    if ((next.afterEscape ? pressAfterEscape(b, next.key) : press(b, next.key)) == Enter) break;
  }
  session.out.putRep('\n', 1);
  session.out.flush();
  return {session.lineEnd == LineEnd::Entered ? b.String() : std::string(), session.lineEnd};
}

std::string readLine(Session& session) { return readLine(session, {}).text; }

void print(Session& session, std::string_view text) {
  std::lock_guard hold(session.lock);
  session.out.putText(text);
  session.out.flush();
}

void printAbove(Session& session, std::string_view text) {
  std::lock_guard hold(session.lock);
  if (text.ends_with('\n')) text.remove_suffix(1);  // one line end, given or not
  if (session.line) wipePromptAndLine(BufferAccess(*session.line));
  Text chars = decodeUtf8(text);
  for (Char c : chars) {
    if (c == LF) {
      session.out.putRep(LF, 1);
    } else if (Char d = drawable(c)) {
      session.out.putRep(d, 1);
    }
  }
  session.out.putRep(LF, 1);
  if (session.line) drawPromptAndLine(BufferAccess(*session.line));
  session.out.flush();
}

}  // namespace detail

std::string ReadLine() { return detail::readLine(detail::processSession()); }

std::string ReadLine(std::string_view prompt) { return detail::readLine(detail::processSession(), prompt).text; }

LineResult GetLine(std::string_view prompt) { return detail::readLine(detail::processSession(), prompt); }

void Print(std::string_view text) { detail::print(detail::processSession(), text); }

void PrintAbove(std::string_view text) { detail::printAbove(detail::processSession(), text); }

}  // namespace tamro
