// The history keys: Up and Down through an editor's History, and the last
// argument of an entry.
#include <optional>
#include <utility>

#include "editor.h"
#include "history_browse.h"
#include "history_keys.h"
#include "read.h"
#include "tamro/keys.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::edit;
using detail::EditBuffer;
using detail::Text;

// Shows `entry` as the line with the cursor at its end, the view scrolled as End does.
KeyFuncResult show(EditBuffer& b, const std::optional<Text>& entry) {
  if (entry) detail::replaceLine(b, *entry, static_cast<std::ptrdiff_t>(entry->size()));
  return Continue;
}

// Shows `entry`, the place the browser has just come to from `from`: the
// line and its undo steps are kept for `from`, and an entry edited before
// during this read comes back as it was left, with its own undo steps when
// it was among the last entries left (HistoryKeysState::UndoListsKept).
KeyFuncResult moveTo(EditBuffer& b, std::optional<detail::EntryId> from, std::optional<Text> entry) {
  if (!entry) return Continue;
  detail::Read& l = b.read();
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
  return show(b, entry);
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

}  // namespace tamro
