// The incremental search: Ctrl+R starts it (Ctrl+S forward), and while it is on each
// key narrows it, searches again, widens it, puts the line back or accepts
// the match, as the editor's SearchMap says. Its state stands in place of the prompt, as
// "(search)'wor': " or "(failed search)'xyz': " ("(i-search)" and
// "(failed i-search)" going forward), and the entry found is
// the line, with the cursor at the match. BEL when a step finds nothing.
#include <string_view>

#include "search.h"

#include <algorithm>
#include <memory>

#include "editor.h"
#include "prompt.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "utf.h"
#include "width.h"

namespace tamro {

namespace detail {

namespace {

Text searchPrompt(const HistorySearch& s) {
  const char* reverse = s.failing() ? "(failed search)'" : "(search)'";
  const char* forward = s.failing() ? "(failed i-search)'" : "(i-search)'";
  Text t = decodeUtf8(s.forward() ? forward : reverse);
  t.insert(t.end(), s.needle().begin(), s.needle().end());
  t.push_back('\'');
  t.push_back(':');
  t.push_back(' ');
  return t;
}

// Draws the search's state and the line it shows in place of the prompt and line.
void show(EditBuffer& b) {
  SearchMode& m = *b.read().search;
  wipePromptAndLine(b);
  b.read().prompt.shown = searchPrompt(m.search);
  if (const auto& found = m.search.match()) {
    placeLine(b, b.editor().history.entry(found->entry), static_cast<std::ptrdiff_t>(found->pos));
  } else {
    placeLine(b, m.original, m.cursor);
    b.viewstart = m.viewstart;
  }
  drawPromptAndLine(b);
}

// Ends the search with the prompt back in its place and the line as `finish` leaves it.
template <typename Finish>
void endSearch(EditBuffer& b, Finish finish) {
  wipePromptAndLine(b);
  b.read().prompt.shown = b.read().prompt.text;
  finish();
  b.read().search.reset();
  drawPromptAndLine(b);
}

void restore(EditBuffer& b) {
  SearchMode& m = *b.read().search;
  endSearch(b, [&] {
    placeLine(b, m.original, m.cursor);
    b.viewstart = m.viewstart;
  });
}

// The characters of the history's longest entry.
std::size_t longestEntry(const History& h) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < h.size(); ++i) n = std::max(n, h.entry(i).size());
  return n;
}

// A character the search text may hold: one that is drawn as itself.
bool isTyped(KeyPress key) {
  ModifiedKey k = ModifiedKey::Of(key);
  return isScalarValue(key.unicode) && drawable(key.unicode) == key.unicode && key.unicode != 0 &&
         !HasModifiers(k.modifiers, Modifiers::Alt) && !HasModifiers(k.modifiers, Modifiers::Ctrl);
}
}  // namespace

void startSearch(ReadLineBuffer& line, bool forward) {
  EditBuffer& b = edit(line);
  const History& h = b.editor().history;
  // Forward from the entry shown, or from the end when none is.
  std::optional<EntryId> at = b.read().history.browsing.entry();
  std::size_t begin = at && h.size() > 0 && *at >= h.id(0) ? h.olderThan(*at) : h.size();
  SearchMode& m =
      *(b.read().search = std::make_unique<SearchMode>(forward ? HistorySearch(h, begin) : HistorySearch(h)));
  m.original.assign(b.cells, b.cells + b.length);
  m.cursor = b.cursor;
  m.viewstart = b.viewstart;
  show(b);
}

void cancelSearch(ReadLineBuffer& line) { restore(edit(line)); }

void acceptSearch(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  SearchMode& m = *b.read().search;
  if (const auto& found = m.search.match()) b.read().history.browsing.moveTo(found->entry, m.original);
  endSearch(b, [] {});
}

KeyFuncResult searchKey(ReadLineBuffer& line, KeyPress key) {
  EditBuffer& b = edit(line);
  HistorySearch& s = b.read().search->search;
  bool stepped = true;
  switch (b.editor().tables.searchMap->lookup(ModifiedKey::Of(key))) {
    case SearchAction::Again:
      stepped = s.again();
      break;
    case SearchAction::Forward:
      stepped = s.againForward();
      break;
    case SearchAction::Widen:
      stepped = s.widen();
      break;
    case SearchAction::Keep:
      acceptSearch(line);
      return Continue;
    case SearchAction::Restore:
      restore(b);
      return Continue;
    case SearchAction::None:
      if (isTyped(key)) {
        // Text longer than every entry cannot match: it goes no further.
        if (s.failing() && s.needle().size() > longestEntry(b.editor().history)) {
          b.put(BEL);
          return Continue;
        }
        stepped = s.narrow(key.unicode);
        break;
      }
      [[fallthrough]];
    case SearchAction::Accept:
      // The match goes into the line and the key then does what it does.
      acceptSearch(line);
      return b.editor().bindingOf(key)(line);
  }
  show(b);
  if (!stepped) b.put(BEL);
  return Continue;
}

}  // namespace detail

KeyFuncResult KeyFuncSearchBack(ReadLineBuffer& line) {
  detail::startSearch(line, false);
  return Continue;
}

KeyFuncResult KeyFuncSearchForward(ReadLineBuffer& line) {
  detail::startSearch(line, true);
  return Continue;
}

}  // namespace tamro
