// The reverse incremental search: Ctrl+R starts it, and while it is on each
// key narrows it, searches again, widens it, puts the line back or accepts
// the match. Its state stands in place of the prompt, as
// "(search)'wor': " or "(failed search)'xyz': ", and the entry found is
// the line, with the cursor at the match. BEL when a step finds nothing.
#include <string_view>

#include "buffer_access.h"
#include "prompt.h"
#include "readline_loop.h"
#include "search_mode.h"
#include "tamro/readline.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace detail {

namespace {
constexpr Char BEL = 0x07;
constexpr Char CtrlG = 0x07;
constexpr Char Esc = 0x1B;

Text searchPrompt(const HistorySearch& s) {
  Text t = decodeUtf8(s.failing() ? "(failed search)'" : "(search)'");
  t.insert(t.end(), s.needle().begin(), s.needle().end());
  t.push_back('\'');
  t.push_back(':');
  t.push_back(' ');
  return t;
}

// Draws the search's state and the line it shows in place of the prompt and line.
void show(const BufferAccess& b) {
  SearchMode& m = *b.session->search;
  wipePromptAndLine(b);
  b.session->shownPrompt = searchPrompt(m.search);
  if (const auto& found = m.search.match()) {
    placeLine(b, b.session->history.entry(found->entry), static_cast<std::ptrdiff_t>(found->pos));
  } else {
    placeLine(b, m.original, m.cursor);
    b.viewstart = m.viewstart;
  }
  drawPromptAndLine(b);
}

// Ends the search with the prompt back in its place and the line as `finish` leaves it.
template <typename Finish>
void endSearch(const BufferAccess& b, Finish finish) {
  wipePromptAndLine(b);
  b.session->shownPrompt = b.session->prompt;
  finish();
  b.session->search.reset();
  drawPromptAndLine(b);
}

void restore(const BufferAccess& b) {
  SearchMode& m = *b.session->search;
  endSearch(b, [&] {
    placeLine(b, m.original, m.cursor);
    b.viewstart = m.viewstart;
  });
}

// A character the search text may hold: one that is drawn as itself.
bool isTyped(KeyPress key) {
  ModifiedKey k = ModifiedKey::Of(key);
  return isScalarValue(key.unicode) && drawable(key.unicode) == key.unicode && key.unicode != 0 &&
         !HasModifiers(k.modifiers, Modifiers::Alt) && !HasModifiers(k.modifiers, Modifiers::Ctrl);
}
}  // namespace

void startSearch(ReadLineBuffer& line) {
  BufferAccess b(line);
  SearchMode& m = b.session->search.emplace(b.session->history);
  m.original.assign(b.cells, b.cells + b.length);
  m.cursor = b.cursor;
  m.viewstart = b.viewstart;
  show(b);
}

void cancelSearch(ReadLineBuffer& line) { restore(BufferAccess(line)); }

void acceptSearch(ReadLineBuffer& line) {
  BufferAccess b(line);
  SearchMode& m = *b.session->search;
  if (const auto& found = m.search.match()) b.session->browsing.moveTo(found->entry, m.original);
  endSearch(b, [] {});
}

KeyFuncResult searchKey(ReadLineBuffer& line, KeyPress key) {
  BufferAccess b(line);
  HistorySearch& s = b.session->search->search;
  KeyFunc bound = bindingOf(key);
  bool stepped = true;
  if (bound == KeyFuncSearchHistory) {
    stepped = s.again();
  } else if (bound == KeyFuncBackSpace) {
    stepped = s.widen();
  } else if (key.unicode == CtrlG || key.unicode == Esc) {
    restore(b);
    return Continue;
  } else if (isTyped(key)) {
    stepped = s.narrow(key.unicode);
  } else {
    // Any other key takes the match into the editor and then does what it does.
    acceptSearch(line);
    return bound(line);
  }
  show(b);
  if (!stepped) b.put(BEL);
  return Continue;
}

}  // namespace detail

KeyFuncResult KeyFuncSearchHistory(ReadLineBuffer& line) {
  detail::startSearch(line);
  return Continue;
}

}  // namespace tamro
