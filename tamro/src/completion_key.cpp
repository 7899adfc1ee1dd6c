// Tab completion: asks the editor's completer for candidates, then
// replaces the word before the cursor, rings, or lists the candidates below
// the line and draws the prompt and the line again under them.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "completion.h"
#include "editor.h"
#include "prompt.h"
#include "read.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::edit;
using detail::EditBuffer;
using detail::LF;
using detail::Text;

// The line as UTF-8 and the cursor's byte offset in it.
std::pair<std::string, std::size_t> utf8Line(EditBuffer& b) {
  std::string s = detail::utf8Of(b.text().first(static_cast<std::size_t>(b.cursor)));
  std::size_t cursor = s.size();
  s += detail::utf8Of(b.text().subspan(static_cast<std::size_t>(b.cursor)));
  return {std::move(s), cursor};
}

// Whether the one candidate gets a space after it (SetCompletionSpace).
bool spaceAfter(EditBuffer& b, std::span<const Text> candidates, bool noSpace) {
  if (!b.read().settings.completionSpace || noSpace || candidates.size() != 1 || candidates.front().back() == '/') {
    return false;
  }
  return b.cursor == b.length || !detail::isSpace(b.cells[b.cursor]);
}

// The width a list may take: the prompt's columns and the view's.
std::ptrdiff_t listWidth(EditBuffer& b) { return b.read().prompt.width + b.viewwidth; }

// The rows of the list: the display texts in columns, or one a row with
// their descriptions when any has one.
std::vector<Text> listRows(EditBuffer& b, std::span<const detail::Listed> listed) {
  bool described =
      std::any_of(listed.begin(), listed.end(), [](const detail::Listed& l) { return !l.description.empty(); });
  if (described) return detail::describedRows(listed, listWidth(b), b.read().measure);
  std::vector<Text> shown;
  shown.reserve(listed.size());
  for (const detail::Listed& l : listed) shown.push_back(l.display);
  return detail::columnRows(shown, listWidth(b), b.read().measure);
}

// Where each row's description starts in it (the row's end when it has
// none): after the display text, the padding to the widest and "  -- ".
std::vector<std::size_t> descriptionStarts(EditBuffer& b, std::span<const detail::Listed> listed,
                                           std::span<const Text> rows) {
  std::ptrdiff_t widest = 0;
  for (const detail::Listed& l : listed) widest = std::max(widest, b.read().measure.columns(l.display));
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Text& display = listed[i].display;
    auto pad = static_cast<std::size_t>(widest - b.read().measure.columns(display));
    std::size_t start = display.size() + pad + 5;
    starts.push_back(rows[i].size() > display.size() ? std::min(start, rows[i].size()) : rows[i].size());
  }
  return starts;
}

// The candidates on the lines below this one, then the line again. With
// colour on, the descriptions are drawn in their style.
void listCandidates(EditBuffer& b, std::span<const detail::Listed> listed) {
  b.put(LF);
  std::vector<Text> rows = listRows(b, listed);
  bool described = std::any_of(listed.begin(), listed.end(), [](const auto& l) { return !l.description.empty(); });
  std::vector<std::size_t> starts;
  if (described && b.read().highlight.on) starts = descriptionStarts(b, listed, rows);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::span<const Char> row = rows[r];
    std::size_t plain = starts.empty() ? row.size() : starts[r];
    for (Char c : row.first(plain)) {
      if (Char shown = detail::drawable(c)) b.put(shown);
    }
    if (plain < row.size()) detail::drawStyled(b.out(), b.read().settings.descriptionStyle, row.subspan(plain));
    b.put(LF);
  }
  detail::drawPromptAndLine(b);
}

// The byte offset in the line's UTF-8 of the character at `i`.
std::size_t byteOffset(EditBuffer& b, std::ptrdiff_t i) {
  return detail::utf8Of(b.text().first(static_cast<std::size_t>(i))).size();
}

// Asks whichever completer the editor has, outside the editor's lock: a
// completer may wait for a thread that prints, and other threads print
// meanwhile (PrintAbove draws the line again after its text). Each is a
// copy: a completer may replace itself while it runs. Nothing when the
// editor's current read is another one afterwards.
std::optional<Completions> ask(EditBuffer& b, std::ptrdiff_t start) {
  detail::EditorCore& e = b.editor();
  std::shared_ptr<const Completer> plain = e.completers.plain;
  std::shared_ptr<const CandidateCompleter> rich = e.completers.rich;
  auto [text, cursor] = utf8Line(b);
  std::size_t from = byteOffset(b, start);
  std::size_t end = byteOffset(b, detail::completionEnd(b.text(), b.cursor));
  const detail::Read* current = e.current();
  Completions answer;
  e.out.flush();  // what was drawn shows while the completer runs
  {
    detail::DrawLock::Released released(e.lock);
    if (plain && *plain) {
      for (std::string& c : (*plain)(text, cursor)) answer.candidates.push_back({std::move(c), {}, {}});
    } else if (rich && *rich) {
      answer = (*rich)(CompletionRequest{text, cursor, from, end});
    }
  }
  // Only the reading thread edits the line, so it is as it was; PrintAbove
  // may have drawn it again, which changes nothing here.
  if (e.current() != current) return std::nullopt;
  return answer;
}
}  // namespace

KeyFuncResult KeyFuncComplete(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (!b.editor().completers.plain && !b.editor().completers.rich) return Continue;
  std::ptrdiff_t start = detail::completionStart(b.text(), b.cursor);
  std::optional<Completions> asked = ask(b, start);
  if (!asked) return Continue;
  Completions& answer = *asked;
  std::vector<detail::Listed> listed = detail::listedCandidates(answer.candidates);
  std::vector<Text> candidates;
  candidates.reserve(listed.size());
  for (const detail::Listed& l : listed) candidates.push_back(l.text);
  detail::TabAction action = detail::planTab(b.text().subspan(start, b.cursor - start), candidates,
                                             b.read().chains.follows(detail::Chain::TabRang));
  if (spaceAfter(b, candidates, answer.noSpace) &&
      (action.kind == detail::TabAction::Replace || action.kind == detail::TabAction::Nothing)) {
    action = {detail::TabAction::Replace, candidates.front()};
    action.text.push_back(detail::Space);
  }
  switch (action.kind) {
    case detail::TabAction::Nothing:
      break;
    case detail::TabAction::Replace:
      if (!detail::replaceRange(b, start, b.cursor, action.text)) b.put(BEL);
      // A common prefix of several: the next Tab lists them, as after a bell.
      if (candidates.size() > 1) b.read().chains.mark(detail::Chain::TabRang);
      break;
    case detail::TabAction::Bell:
      b.put(BEL);
      if (candidates.size() > 1) b.read().chains.mark(detail::Chain::TabRang);
      break;
    case detail::TabAction::List:
      listCandidates(b, listed);
      b.read().chains.mark(detail::Chain::TabRang);
      break;
  }
  return Continue;
}

KeyFuncResult KeyFuncListCompletions(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (!b.editor().completers.plain && !b.editor().completers.rich) {
    b.put(BEL);
    return Continue;
  }
  std::optional<Completions> asked = ask(b, detail::completionStart(b.text(), b.cursor));
  if (!asked) return Continue;
  std::vector<detail::Listed> listed = detail::listedCandidates(asked->candidates);
  if (listed.empty()) {
    b.put(BEL);
  } else {
    listCandidates(b, listed);
  }
  return Continue;
}

namespace {
// Sets one form of completer, dropping the other, and binds Tab to
// complete; an empty one unbinds it.
template <typename F>
void setCompleter(Editor& e, detail::EditorCore& core, F complete) {
  bool on = static_cast<bool>(complete);
  {
    std::lock_guard hold(core.lock);
    auto made = on ? std::make_shared<const F>(std::move(complete)) : nullptr;
    if constexpr (std::is_same_v<F, Completer>) {
      core.completers.plain = std::move(made);
      core.completers.rich = nullptr;
    } else {
      core.completers.rich = std::move(made);
      core.completers.plain = nullptr;
    }
  }
  if (on) {
    e.GetKeyMap()[Ctrl('I')] = KeyFuncComplete;  // Tab
  } else {
    e.GetKeyMap().erase(Ctrl('I'));
  }
}
}  // namespace

void Editor::SetCompletion(Completer complete) { setCompleter(*this, *core_, std::move(complete)); }
void Editor::SetCompletion(CandidateCompleter complete) { setCompleter(*this, *core_, std::move(complete)); }
void Editor::SetCompletion(std::nullptr_t) { setCompleter(*this, *core_, Completer{}); }

}  // namespace tamro
