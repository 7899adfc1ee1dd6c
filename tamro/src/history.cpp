/*
 * Keeps lines in a deque, oldest in front, with a browsing position equal to the entry count while
 * a line is being typed. Leaving that line copies it to typed_, which next returns after the
 * newest entry. Adding, clearing or resizing puts the position back at the count, because dropped
 * entries shift the indexes.
 */
#include "history.h"

#include <algorithm>

#include "utf.h"

namespace tamro::detail {

bool History::add(std::span<const Char> line) {
  // Cut before the repeat check: a 300-character line entered twice matches its stored 255
  // characters and is refused.
  line = line.first(std::min(line.size(), MaxEntry));
  endBrowsing();
  if (line.empty() || capacity_ == 0) return false;
  if (!entries_.empty() && std::equal(entries_.back().begin(), entries_.back().end(), line.begin(), line.end()))
    return false;
  entries_.emplace_back(line.begin(), line.end());
  dropOldest();
  // endBrowsing ran before the insertion, so its count is stale here.
  position_ = entries_.size();
  return true;
}

bool History::add(std::string_view utf8) { return add(decodeUtf8(utf8)); }

void History::setCapacity(std::size_t n) {
  capacity_ = n;
  dropOldest();
  endBrowsing();
}

void History::clear() {
  entries_.clear();
  endBrowsing();
}

void History::dropOldest() {
  while (entries_.size() > capacity_) entries_.pop_front();
}

void History::endBrowsing() {
  position_ = entries_.size();
  typed_.clear();
}

void History::leaveTyped(std::span<const Char> current) {
  if (position_ == entries_.size()) typed_.assign(current.begin(), current.end());
}

const Text* History::previous(std::span<const Char> current) {
  if (position_ == 0) return nullptr;
  // Must precede the decrement, since leaveTyped tests the old position.
  leaveTyped(current);
  return &entries_[--position_];
}

const Text* History::next() {
  if (position_ >= entries_.size()) return nullptr;
  ++position_;
  return position_ == entries_.size() ? &typed_ : &entries_[position_];
}

void History::moveTo(std::size_t i, std::span<const Char> current) {
  if (i >= entries_.size()) return;
  leaveTyped(current);
  position_ = i;
}

std::optional<History::Match> History::findBefore(std::span<const Char> needle, std::size_t end) const {
  // Testing before decrementing lets `end` 0 skip the loop without the unsigned index wrapping.
  for (std::size_t i = std::min(end, entries_.size()); i-- > 0;) {
    const Text& e = entries_[i];
    // find_end returns the end for an empty needle, which would read as no match.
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
    // A CR ending an unterminated last line stays.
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
