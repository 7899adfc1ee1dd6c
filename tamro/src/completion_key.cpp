// Tab completion: asks the session's completer for candidates, then
// replaces the word before the cursor, rings, or lists the candidates below
// the line and draws the prompt and the line again under them.
#include <mutex>
#include <string>
#include <utility>

#include "buffer_access.h"
#include "completion.h"
#include "cursor.h"
#include "prompt.h"
#include "session.h"
#include "tamro/editing.h"
#include "tamro/readline.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace {
using detail::BufferAccess;
using detail::Text;
constexpr Char BEL = 0x07;
constexpr Char LF = 0x0A;

std::span<const Char> lineOf(const BufferAccess& b) { return {b.cells, static_cast<std::size_t>(b.length)}; }

// The line as UTF-8 and the cursor's byte offset in it.
std::pair<std::string, std::size_t> utf8Line(const BufferAccess& b) {
  std::string s;
  for (std::ptrdiff_t i = 0; i < b.cursor; ++i) detail::appendUtf8(s, b.cells[i]);
  std::size_t cursor = s.size();
  for (std::ptrdiff_t i = b.cursor; i < b.length; ++i) detail::appendUtf8(s, b.cells[i]);
  return {std::move(s), cursor};
}

// The width a list may take: the prompt's columns and the view's.
std::ptrdiff_t listWidth(const BufferAccess& b) { return b.session->promptWidth + b.viewwidth; }

// The candidates in columns on the lines below this one, then the line again.
void listCandidates(const BufferAccess& b, std::span<const Text> candidates) {
  b.put(LF);
  for (const Text& row : detail::columnRows(candidates, listWidth(b), b.session->lineRule)) {
    for (Char c : row) {
      if (Char shown = detail::drawable(c)) b.put(shown);
    }
    b.put(LF);
  }
  detail::drawPromptAndLine(b);
}
}  // namespace

KeyFuncResult KeyFuncComplete(ReadLineBuffer& line) {
  BufferAccess b(line);
  detail::Session& session = *b.session;
  if (!session.completer) return Continue;
  auto [text, cursor] = utf8Line(b);
  std::vector<Text> candidates = detail::sortedCandidates(session.completer(text, cursor));
  std::ptrdiff_t start = detail::completionStart(lineOf(b), b.cursor);
  detail::TabAction action =
      detail::planTab(lineOf(b).subspan(start, b.cursor - start), candidates, session.tabRang.follows());
  switch (action.kind) {
    case detail::TabAction::Nothing:
      break;
    case detail::TabAction::Replace:
      if (!detail::replaceRange(b, start, b.cursor, action.text)) b.put(BEL);
      // A common prefix of several: the next Tab lists them, as after a bell.
      if (candidates.size() > 1) session.tabRang.mark();
      break;
    case detail::TabAction::Bell:
      b.put(BEL);
      if (candidates.size() > 1) session.tabRang.mark();
      break;
    case detail::TabAction::List:
      listCandidates(b, candidates);
      session.tabRang.mark();
      break;
  }
  return Continue;
}

void SetCompletion(Completer complete) {
  bool on = static_cast<bool>(complete);
  detail::Session& session = detail::processSession();
  {
    std::lock_guard hold(session.lock);
    session.completer = std::move(complete);
  }
  if (on) {
    KeyMap[0x09] = KeyFuncComplete;  // Tab
  } else {
    KeyMap.erase(0x09);
  }
}

}  // namespace tamro
