/*
 * Holds accepted lines in a deque and gives each a serial id, so that a browser can keep its place
 * while entries are added and dropped. An entry's id is firstId_ plus its index, so whatever
 * removes entries from the front must advance firstId_ by as many. The browser stores ids and
 * turns them back into indexes through olderThan at each step. The last two functions convert
 * entries from and to the text of the history file.
 */
#include "history.h"

#include <algorithm>
#include <utility>

#include "utf.h"

namespace tamro::detail {

bool History::add(std::span<const Char> line) {
  // Cut before the comparison below, so a 300-character line entered twice equals its stored 255
  // characters and is not added again.
  line = line.first(std::min(line.size(), MaxEntry));
  if (line.empty() || capacity_ == 0) return false;
  if (!entries_.empty() && std::equal(entries_.back().begin(), entries_.back().end(), line.begin(), line.end()))
    return false;
  entries_.emplace_back(line.begin(), line.end());
  dropOldest();
  return true;
}

bool History::add(std::string_view utf8) { return add(decodeUtf8(utf8)); }

void History::setCapacity(std::size_t n) {
  capacity_ = n;
  dropOldest();
}

void History::clear() {
  // Must come before the entries go, since nextId() counts them: with firstId_ 3 and four entries
  // it becomes 7, and no old id is reused.
  firstId_ = nextId();
  entries_.clear();
}

void History::dropOldest() {
  for (; entries_.size() > capacity_; ++firstId_) entries_.pop_front();
}

// ---- Browsing ----

namespace {
// How many of the entries are older than the one with id `at`, dropped or not.
std::size_t olderThan(const History& h, EntryId at) { return at <= h.id(0) ? 0 : std::min(at - h.id(0), h.size()); }
}  // namespace

void HistoryBrowser::leaveTyped(std::span<const Char> current) {
  // The typed line is saved only on the way out of it, so callers run this before they set at_.
  if (at_) return;
  typed_.assign(current.begin(), current.end());
  end_ = history_.nextId();
}

std::optional<Text> HistoryBrowser::show(std::size_t i) {
  at_ = history_.id(i);
  return history_.entry(i);
}

std::optional<Text> HistoryBrowser::previous(std::span<const Char> current) {
  // With ids 5 to 9 held and 7 shown, two are older and index 1 (id 6) comes next; a dropped id 3
  // gives 0, so nothing.
  std::size_t older = at_ ? olderThan(history_, *at_) : history_.size();
  if (older == 0) return std::nullopt;
  leaveTyped(current);
  return show(older - 1);
}

std::optional<Text> HistoryBrowser::next() {
  if (!at_) return std::nullopt;
  // The first entry newer than the one shown, which may have been dropped.
  std::size_t newer = olderThan(history_, *at_ + 1);
  // Ids from end_ on were added after the typed line was left, so reaching one brings that line
  // back instead.
  if (newer < history_.size() && history_.id(newer) < end_) return show(newer);
  at_.reset();
  return std::exchange(typed_, {});
}

void HistoryBrowser::moveTo(std::size_t i, std::span<const Char> current) {
  if (i >= history_.size()) return;
  leaveTyped(current);
  at_ = history_.id(i);
}

void HistoryBrowser::reset() {
  at_.reset();
  typed_.clear();
}

std::optional<History::Match> History::findBefore(std::span<const Char> needle, std::size_t end) const {
  for (std::size_t i = std::min(end, entries_.size()); i-- > 0;) {
    const Text& e = entries_[i];
    if (needle.empty()) return Match{i, 0};
    auto found = std::find_end(e.begin(), e.end(), needle.begin(), needle.end());
    if (found != e.end()) return Match{i, static_cast<std::size_t>(found - e.begin())};
  }
  return std::nullopt;
}

// ---- The history file ----

std::vector<Text> parseHistoryFile(std::string_view bytes) {
  std::vector<Text> entries;
  while (!bytes.empty()) {
    std::size_t eol = bytes.find('\n');
    std::string_view line = bytes.substr(0, eol);
    bytes.remove_prefix(eol == std::string_view::npos ? bytes.size() : eol + 1);
    // Only a CR that an LF followed goes; an unterminated last line keeps its own.
    if (eol != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    Text text = decodeUtf8(line);
    if (text.size() > History::MaxEntry) text.resize(History::MaxEntry);
    if (!text.empty()) entries.push_back(std::move(text));
  }
  return entries;
}

std::string formatHistoryFile(const History& history) {
  std::string out;
  for (std::size_t i = 0; i < history.size(); ++i) {
    for (Char c : history.at(i)) appendUtf8(out, c == '\n' ? Char{' '} : c);
    out.push_back('\n');
  }
  return out;
}

}  // namespace tamro::detail
