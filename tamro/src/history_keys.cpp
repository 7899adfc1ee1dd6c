// The history keys: Up and Down through an editor's History, its first and
// last entries, the searches by prefix and substring, the last and first
// arguments of an entry, and Ctrl+O's offer of the next entry.
#include <algorithm>
#include <optional>
#include <utility>

#include "editor.h"
#include "history_browse.h"
#include "history_keys.h"
#include "read.h"
#include "tamro/keys.h"
#include "undo_keys.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::edit;
using detail::EditBuffer;
using detail::Text;

// Shows `entry` as the line with the cursor at `cursor`, at its end when
// none, the view scrolled as End does.
KeyFuncResult show(EditBuffer& b, const std::optional<Text>& entry, std::optional<std::ptrdiff_t> cursor) {
  if (entry) detail::replaceLine(b, *entry, cursor.value_or(static_cast<std::ptrdiff_t>(entry->size())));
  return Continue;
}

// Shows `entry`, the place the browser has just come to from `from`: the
// line and its undo steps are kept for `from`, and an entry edited before
// during this read comes back as it was left, with its own undo steps when
// it was among the last entries left (HistoryKeysState::UndoListsKept).
KeyFuncResult moveTo(EditBuffer& b, std::optional<detail::EntryId> from, std::optional<Text> entry,
                     std::optional<std::ptrdiff_t> cursor = std::nullopt) {
  if (!entry) return Continue;
  detail::Read& l = b.read();
  detail::leaveUndoList(b);
  l.history.leave(from, Text(b.text().begin(), b.text().end()), std::move(l.undo.list));
  l.undo.list = {};
  auto kept = l.history.edited.find(l.history.browsing.entry());
  if (kept != l.history.edited.end()) {
    entry = std::move(kept->second.text);
    l.undo.list = std::move(kept->second.undo);
    l.undo.list.skipKey();
    l.history.forget(kept->first);
    l.history.edited.erase(kept);
  }
  return show(b, entry, cursor);
}

// Whether `entry` holds `needle`: at its start, or anywhere for a substring.
bool holds(const Text& entry, const Text& needle, bool substring) {
  if (!substring) return entry.size() >= needle.size() && std::equal(needle.begin(), needle.end(), entry.begin());
  return std::search(entry.begin(), entry.end(), needle.begin(), needle.end()) != entry.end();
}

// The history search by prefix (the text before the cursor, which stays
// where it is) or by substring (the cursor at the end), back or forward
// from where the browser stands. The needle is kept while the searches
// follow each other, and an entry the same as the one shown last is passed
// over. With an empty needle, the entry before or after, as Up and Down.
KeyFuncResult searchHistory(ReadLineBuffer& line, bool substring, bool back) {
  EditBuffer& b = edit(line);
  detail::Read& l = b.read();
  auto& state = l.history.search;
  if (!l.chains.follows(detail::Chain::HistorySeek) || state.substring != substring) {
    state.needle.assign(b.text().begin(), b.text().begin() + b.cursor);
    state.substring = substring;
    state.found.clear();
  }
  l.chains.mark(detail::Chain::HistorySeek);
  if (state.needle.empty()) return back ? KeyFuncHistoryBack(line) : KeyFuncHistoryForward(line);
  const detail::History& h = b.editor().history;
  detail::HistoryBrowser& browsing = l.history.browsing;
  std::optional<std::size_t> match;
  if (back) {
    for (std::size_t i = browsing.olderEnd(); i-- > 0 && !match;) {
      Text e = h.entry(i);
      if (holds(e, state.needle, substring) && e != state.found) match = i;
    }
  } else {
    for (std::size_t i = browsing.newerBegin(); i < browsing.newerEnd() && !match; ++i) {
      Text e = h.entry(i);
      if (holds(e, state.needle, substring) && e != state.found) match = i;
    }
  }
  if (!match) {
    b.put(detail::BEL);
    return Continue;
  }
  state.found = h.entry(*match);
  std::optional<detail::EntryId> from = browsing.entry();
  browsing.moveTo(*match, b.text());
  std::optional<std::ptrdiff_t> cursor;
  if (!substring) cursor = static_cast<std::ptrdiff_t>(state.needle.size());
  return moveTo(b, from, state.found, cursor);
}

// Word `n` (from 0) of `entry`, words being runs of non-whitespace; nothing
// when it has fewer.
std::optional<Text> nthWord(const Text& entry, std::size_t n) {
  auto at = entry.begin();
  for (;;) {
    while (at != entry.end() && detail::isSpace(*at)) ++at;
    if (at == entry.end()) return std::nullopt;
    auto end = at;
    while (end != entry.end() && !detail::isSpace(*end)) ++end;
    if (n-- == 0) return Text(at, end);
    at = end;
  }
}

// The last run of non-whitespace characters in `entry`.
Text lastWord(const Text& entry) {
  auto end = entry.end();
  while (end != entry.begin() && detail::isSpace(*(end - 1))) --end;
  auto start = end;
  while (start != entry.begin() && !detail::isSpace(*(start - 1))) --start;
  return Text(start, end);
}
}  // namespace

namespace detail {
void showHistoryEntry(EditBuffer& b, std::size_t i) {
  std::optional<EntryId> from = b.read().history.browsing.entry();
  b.read().history.browsing.moveTo(i, b.text());
  moveTo(b, from, b.editor().history.entry(i));
}

std::size_t shownHistoryIndex(const EditBuffer& b) {
  const History& h = b.editor().history;
  std::optional<EntryId> at = b.read().history.browsing.entry();
  return at ? h.olderThan(*at) : h.size();
}
}  // namespace detail

KeyFuncResult KeyFuncHistoryBack(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::optional<detail::EntryId> from = b.read().history.browsing.entry();
  return moveTo(b, from, b.read().history.browsing.previous(b.text()));
}

KeyFuncResult KeyFuncHistoryForward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::optional<detail::EntryId> from = b.read().history.browsing.entry();
  return moveTo(b, from, b.read().history.browsing.next());
}

KeyFuncResult KeyFuncLastArgument(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::Read& l = b.read();
  const detail::History& h = b.editor().history;
  bool again = l.chains.follows(detail::Chain::LastArgument);
  std::size_t back = again ? l.history.lastArgument.entries + 1 : 1;
  std::ptrdiff_t from = again ? l.history.lastArgument.from : b.cursor;
  std::ptrdiff_t to = again ? l.history.lastArgument.to : b.cursor;
  if (back > h.size()) {
    b.put(detail::BEL);
    return Continue;
  }
  Text word = lastWord(h.entry(h.size() - back));
  if (!detail::replaceRange(b, from, to, word)) {
    b.put(detail::BEL);
    return Continue;
  }
  l.chains.mark(detail::Chain::LastArgument);
  l.history.lastArgument.from = from;
  l.history.lastArgument.to = from + static_cast<std::ptrdiff_t>(word.size());
  l.history.lastArgument.entries = back;
  return Continue;
}

KeyFuncResult KeyFuncHistorySearchBack(ReadLineBuffer& line) { return searchHistory(line, false, true); }
KeyFuncResult KeyFuncHistorySearchForward(ReadLineBuffer& line) { return searchHistory(line, false, false); }
KeyFuncResult KeyFuncHistorySubstringSearchBack(ReadLineBuffer& line) { return searchHistory(line, true, true); }
KeyFuncResult KeyFuncHistorySubstringSearchForward(ReadLineBuffer& line) { return searchHistory(line, true, false); }

KeyFuncResult KeyFuncHistoryHead(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::HistoryBrowser& browsing = b.read().history.browsing;
  if (browsing.olderEnd() == 0) return Continue;  // at the oldest, or no history
  std::optional<detail::EntryId> from = browsing.entry();
  browsing.moveTo(0, b.text());
  return moveTo(b, from, b.editor().history.entry(0));
}

KeyFuncResult KeyFuncHistoryTail(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::optional<detail::EntryId> from = b.read().history.browsing.entry();
  return moveTo(b, from, b.read().history.browsing.last());
}

KeyFuncResult KeyFuncOperateAndGetNext(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  b.editor().offered = b.read().history.browsing.entry();
  return KeyFuncEnter(line);
}

KeyFuncResult KeyFuncFirstArgument(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::size_t before = b.read().history.browsing.olderEnd();
  std::optional<Text> word = before == 0 ? std::nullopt : nthWord(b.editor().history.entry(before - 1), 1);
  if (!word || !detail::replaceRange(b, b.cursor, b.cursor, *word)) b.put(detail::BEL);
  return Continue;
}

namespace detail {
std::optional<Text> takeOffered(Read& read, bool use) {
  std::optional<EntryId> offered = std::exchange(read.editor.offered, std::nullopt);
  if (!offered || !use) return std::nullopt;
  const History& h = read.editor.history;
  std::size_t next = h.olderThan(*offered + 1);
  if (next >= h.size()) return std::nullopt;
  read.history.browsing.moveTo(next, {});
  return h.entry(next);
}
}  // namespace detail

}  // namespace tamro
