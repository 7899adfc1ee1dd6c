// Tab completion: asks the editor's completer for candidates, then
// replaces the word before the cursor, rings, or lists the candidates below
// the line and draws the prompt and the line again under them. A long
// listing asks first and stops at each screenful (completion_menu.h);
// menu-complete steps the word through the candidates.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "completion.h"
#include "completion_menu.h"
#include "editor.h"
#include "prompt.h"
#include "read.h"
#include "tamro/keys.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::CR;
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

// The terminal's rows where it tells them, else 24.
constexpr int UnknownRows = 24;
constexpr std::string_view More = "--More--";

void putAscii(EditBuffer& b, std::string_view s) {
  for (char c : s) b.put(static_cast<Char>(c));
}

// Waits for a key with `asking` shown.
void waitFor(EditBuffer& b, detail::CompletionListing::Waiting waiting, std::string asking) {
  detail::CompletionListing& l = b.read().completion.listing;
  putAscii(b, asking);
  l.asking = std::move(asking);
  l.waiting = waiting;
}

// The listing's rows from the next one on, each on a row of its own, the
// descriptions in their style when colour is on; at a screenful, with more
// to come, "--More--" and a wait for the key that goes on. Once the last is
// shown, the prompt and the line below them.
void showRows(EditBuffer& b) {
  detail::CompletionListing& l = b.read().completion.listing;
  while (l.next < l.rows.size()) {
    std::span<const Char> row = l.rows[l.next];
    std::size_t plain = l.descriptions.empty() ? row.size() : l.descriptions[l.next];
    for (Char c : row.first(plain)) {
      if (Char shown = detail::drawable(c)) b.put(shown);
    }
    if (plain < row.size()) detail::drawStyled(b.out(), b.read().settings.descriptionStyle, row.subspan(plain));
    b.put(LF);
    ++l.next;
    ++l.shown;
    if (l.paged && l.shown >= l.page - 1 && l.next < l.rows.size()) {
      waitFor(b, detail::CompletionListing::Waiting::More, std::string(More));
      return;
    }
  }
  l = {};
  detail::drawPromptAndLine(b);
}

// The candidates on the lines below this one, then the line again; at or
// above the query threshold, asks first.
void listCandidates(EditBuffer& b, std::span<const detail::Listed> listed) {
  detail::CompletionListing& l = b.read().completion.listing;
  const detail::Settings& s = b.read().settings;
  int rows = b.editor().console->rows();
  l = {};
  l.rows = listRows(b, listed);
  bool described = std::any_of(listed.begin(), listed.end(), [](const auto& c) { return !c.description.empty(); });
  if (described && b.read().highlight.on) l.descriptions = descriptionStarts(b, listed, l.rows);
  l.page = rows > 0 ? rows : UnknownRows;
  l.paged = s.pageCompletions;
  b.put(LF);
  if (s.completionQuery > 0 && std::ssize(listed) >= s.completionQuery) {
    waitFor(b, detail::CompletionListing::Waiting::Query,
            "Display all " + std::to_string(listed.size()) + " possibilities? (y or n)");
    return;
  }
  showRows(b);
}

// "--More--" wiped: the console cursor at the start of its row, which is blank.
void wipeMore(EditBuffer& b) {
  b.put(CR);
  b.put(detail::Space, std::ssize(More));
  b.put(CR);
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

namespace {
// Puts `text` in place of the word from `start` to the cursor, the cursor
// after it, drawing nothing; false when it does not fit.
bool placeWord(EditBuffer& b, std::ptrdiff_t start, std::span<const Char> text) {
  Text chars(b.text().begin(), b.text().begin() + start);
  chars.insert(chars.end(), text.begin(), text.end());
  chars.insert(chars.end(), b.text().begin() + b.cursor, b.text().end());
  return detail::placeLine(b, chars, start + std::ssize(text));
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
  const detail::Settings& s = b.read().settings;
  detail::TabAction action = detail::planTab(b.text().subspan(start, b.cursor - start), candidates,
                                             b.read().chains.follows(detail::Chain::TabRang), s.completionFoldCase);
  // Listed at once: after the common prefix is put in, or instead of the bell.
  bool showAll = s.showAllIfAmbiguous && candidates.size() > 1;
  if (spaceAfter(b, candidates, answer.noSpace) &&
      (action.kind == detail::TabAction::Replace || action.kind == detail::TabAction::Nothing)) {
    action = {detail::TabAction::Replace, candidates.front()};
    action.text.push_back(detail::Space);
  }
  switch (action.kind) {
    case detail::TabAction::Nothing:
      break;
    case detail::TabAction::Replace:
      // Listed at once, the prefix shows on the line drawn under the list
      // (the row above keeps the word as typed, as Readline's does).
      if (showAll && placeWord(b, start, action.text)) {
        listCandidates(b, listed);
      } else if (!detail::replaceRange(b, start, b.cursor, action.text)) {
        b.put(BEL);
      }
      // A common prefix of several: the next Tab lists them, as after a bell.
      if (candidates.size() > 1) b.read().chains.mark(detail::Chain::TabRang);
      break;
    case detail::TabAction::Bell:
      if (showAll) {
        listCandidates(b, listed);
      } else {
        b.put(BEL);
      }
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

namespace detail {

bool listingWaits(const Read& read) { return read.completion.listing.waiting != CompletionListing::Waiting::Nothing; }
const std::string& listingAsks(const Read& read) { return read.completion.listing.asking; }

bool listingKey(ReadLineBuffer& line, KeyPress key) {
  EditBuffer& b = edit(line);
  Read& read = b.read();
  CompletionListing& l = read.completion.listing;
  bool query = l.waiting == CompletionListing::Waiting::Query;
  // What the key before chained on goes on past the listing's keys.
  for (Chain c : {Chain::MenuCycle, Chain::TabRang}) {
    if (read.chains.follows(c)) read.chains.mark(c);
  }
  Char c = key.unicode;
  bool alone = !HasModifiers(key.modifiers, Modifiers::Alt);
  bool yes = alone && (c == 'y' || c == 'Y' || c == ' ');
  bool no = alone && (c == 'n' || c == 'N' || key.keycode == vk::Back || (!query && (c == 'q' || c == 'Q')));
  bool abort = alone && c == Ctrl('G');
  bool cancel = read.editor.bindingOf(key) == KeyFuncCancel;
  if (abort) b.put(BEL);
  if (no || abort || cancel) {
    if (query) {
      b.put(LF);
    } else {
      wipeMore(b);
    }
    l = {};
    drawPromptAndLine(b);
    return !cancel;
  }
  if (yes) {
    if (query) {
      b.put(LF);
    } else {
      wipeMore(b);
    }
    l.waiting = CompletionListing::Waiting::Nothing;
    l.shown = 0;
    showRows(b);
    return true;
  }
  if (!query && alone && c == CR) {  // Enter: one row more
    wipeMore(b);
    l.waiting = CompletionListing::Waiting::Nothing;
    l.shown = l.page - 2;
    showRows(b);
    return true;
  }
  b.put(BEL);
  return true;
}

}  // namespace detail

namespace {
// The text a cycle puts in for the candidate at `i` (its count: the text
// shown after the last).
Text menuText(const detail::MenuCycle& m, std::ptrdiff_t i) {
  if (i == std::ssize(m.candidates)) return m.afterLast;
  Text t = m.candidates[static_cast<std::size_t>(i)];
  if (m.space && t.back() != '/') t.push_back(detail::Space);
  return t;
}

// Puts the cycle's text for `m.index` in place of the word; the bell when
// it does not fit.
void showMenuText(EditBuffer& b, detail::MenuCycle& m) {
  if (!detail::replaceRange(b, m.start, m.end, menuText(m, m.index))) {
    b.put(BEL);
    return;
  }
  m.end = b.cursor;
}

// menu-complete: forward, or backward.
KeyFuncResult menuComplete(ReadLineBuffer& line, bool backward) {
  EditBuffer& b = edit(line);
  detail::Read& read = b.read();
  detail::MenuCycle& m = read.completion.menu;
  if (read.chains.follows(detail::Chain::MenuCycle) && !m.candidates.empty()) {
    auto n = std::ssize(m.candidates) + 1;  // the candidates and the text after the last
    m.index = (m.index + (backward ? n - 1 : 1)) % n;
    if (m.index == n - 1) b.put(BEL);  // round to the start, as Readline rings
    // The whole cycle is one undo step: once its first key changed the line,
    // what the next ones do joins that step (it is noted outside any step,
    // so undo takes the line back to where the cycle began).
    if (m.stepKept) {
      read.undo.open = false;
      read.undo.pending = {};
    }
    showMenuText(b, m);
    m.stepKept = m.stepKept || !std::ranges::equal(m.before, b.text());
    read.chains.mark(detail::Chain::MenuCycle);
    return Continue;
  }
  if (!b.editor().completers.plain && !b.editor().completers.rich) return Continue;
  std::ptrdiff_t start = detail::completionStart(b.text(), b.cursor);
  std::optional<Completions> asked = ask(b, start);
  if (!asked) return Continue;
  std::vector<detail::Listed> listed = detail::listedCandidates(asked->candidates);
  if (listed.empty()) {
    b.put(BEL);
    return Continue;
  }
  Text word(b.text().begin() + start, b.text().begin() + b.cursor);
  m = {};
  for (const detail::Listed& l : listed) m.candidates.push_back(l.text);
  bool fold = read.settings.completionFoldCase;
  Text prefix = detail::commonPrefix(m.candidates, fold, word);
  auto same = [fold](Char x, Char y) { return x == y || (fold && detail::foldedCase(x) == detail::foldedCase(y)); };
  bool extends = prefix.size() >= word.size() && std::equal(word.begin(), word.end(), prefix.begin(), same);
  m.afterLast = extends ? prefix : word;
  m.start = start;
  m.end = b.cursor;
  // As Readline's menu-complete, a space after each candidate whatever
  // SetCompletionSpace says, unless the completer asks none.
  m.space = !asked->noSpace && (b.cursor == b.length || !detail::isSpace(b.cells[b.cursor]));
  m.before.assign(b.text().begin(), b.text().end());
  m.beforeCursor = b.cursor;
  m.index = backward ? std::ssize(m.candidates) - 1 : 0;
  showMenuText(b, m);
  m.stepKept = !std::ranges::equal(m.before, b.text());
  if (m.candidates.size() == 1) {
    m = {};  // one candidate: no cycle, the next key completes afresh
    return Continue;
  }
  read.chains.mark(detail::Chain::MenuCycle);
  if (read.settings.showAllIfAmbiguous) listCandidates(b, listed);
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncMenuComplete(ReadLineBuffer& line) { return menuComplete(line, false); }
KeyFuncResult KeyFuncMenuCompleteBackward(ReadLineBuffer& line) { return menuComplete(line, true); }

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
