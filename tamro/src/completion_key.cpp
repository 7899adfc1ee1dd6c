// Tab completion: asks the editor's completer for candidates, then
// replaces the word before the cursor, rings, or lists the candidates below
// the line and draws the prompt and the line again under them.
#include <mutex>
#include <string>
#include <utility>

#include "buffer_access.h"
#include "completion.h"
#include "editor.h"
#include "prompt.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::BufferAccess;
using detail::LF;
using detail::Text;

// The line as UTF-8 and the cursor's byte offset in it.
std::pair<std::string, std::size_t> utf8Line(const BufferAccess& b) {
  std::string s = detail::utf8Of(b.text().first(static_cast<std::size_t>(b.cursor)));
  std::size_t cursor = s.size();
  s += detail::utf8Of(b.text().subspan(static_cast<std::size_t>(b.cursor)));
  return {std::move(s), cursor};
}

// The width a list may take: the prompt's columns and the view's.
std::ptrdiff_t listWidth(const BufferAccess& b) { return b.line().promptWidth + b.viewwidth; }

// The candidates in columns on the lines below this one, then the line again.
void listCandidates(const BufferAccess& b, std::span<const Text> candidates) {
  b.put(LF);
  for (const Text& row : detail::columnRows(candidates, listWidth(b), b.line().rule, b.line().profile)) {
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
  // A copy: the completer may replace itself while it runs.
  std::shared_ptr<const Completer> completer = b.editor().completer;
  if (!completer || !*completer) return Continue;
  auto [text, cursor] = utf8Line(b);
  std::vector<Text> candidates = detail::sortedCandidates((*completer)(text, cursor));
  std::ptrdiff_t start = detail::completionStart(b.text(), b.cursor);
  detail::TabAction action =
      detail::planTab(b.text().subspan(start, b.cursor - start), candidates, b.line().tabRang.follows());
  switch (action.kind) {
    case detail::TabAction::Nothing:
      break;
    case detail::TabAction::Replace:
      if (!detail::replaceRange(b, start, b.cursor, action.text)) b.put(BEL);
      // A common prefix of several: the next Tab lists them, as after a bell.
      if (candidates.size() > 1) b.line().tabRang.mark();
      break;
    case detail::TabAction::Bell:
      b.put(BEL);
      if (candidates.size() > 1) b.line().tabRang.mark();
      break;
    case detail::TabAction::List:
      listCandidates(b, candidates);
      b.line().tabRang.mark();
      break;
  }
  return Continue;
}

void Editor::SetCompletion(Completer complete) {
  bool on = static_cast<bool>(complete);
  {
    std::lock_guard hold(core_->lock);
    core_->completer = on ? std::make_shared<const Completer>(std::move(complete)) : nullptr;
  }
  if (on) {
    GetKeyMap()[Ctrl('I')] = KeyFuncComplete;  // Tab
  } else {
    GetKeyMap().erase(Ctrl('I'));
  }
}

}  // namespace tamro
