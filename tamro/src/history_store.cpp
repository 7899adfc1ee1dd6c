#include "history_store.h"

#include <algorithm>
#include <utility>

#include "files.h"
#include "tamro/history.h"
#include "utf.h"

namespace tamro::detail {

namespace {

constexpr char Separator = '\xFF';
constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

// Appends the first `max` characters of `in` to `out` as UTF-8 that
// decodeUtf8 reads back as it reads `in`: each byte at which no
// well-formed sequence begins becomes U+FFFD.
void appendWellFormed(std::string& out, std::string_view in, std::size_t max) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  for (std::size_t chars = 0; i < in.size() && chars < max; ++chars) {
    if (bytes[i] < 0x80) {  // a run of ASCII at once
      std::size_t to = std::min(in.size(), i + (max - chars));
      std::size_t j = i + 1;
      while (j < to && bytes[j] < 0x80) ++j;
      out.append(in.substr(i, j - i));
      chars += j - i - 1;
      i = j;
      continue;
    }
    int tail = utf8Tail(bytes[i]);
    std::size_t len = tail > 0 ? static_cast<std::size_t>(tail) + 1 : 0;
    bool whole = len > 0 && in.size() - i >= len;
    for (std::size_t k = 1; whole && k < len; ++k) whole = utf8Continues(bytes[i], k, bytes[i + k]);
    if (whole) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append(ReplacementUtf8);
      ++i;
    }
  }
}

}  // namespace

History& History::operator=(History&& other) noexcept {
  if (&other == this) return *this;
  text_ = std::move(other.text_);
  starts_ = std::move(other.starts_);
  ids_ = std::move(other.ids_);
  first_ = std::exchange(other.first_, 0);
  capacity_ = other.capacity_;
  unique_ = other.unique_;
  nextId_ = other.nextId_;
  other.text_.clear();
  other.starts_.clear();
  other.ids_.clear();
  return *this;
}

bool History::add(std::span<const Char> line) {
  if (capacity_ == 0) return false;
  std::size_t start = text_.size();
  for (Char c : line.first(std::min(line.size(), MaxEntry))) appendUtf8(text_, c);
  return finishEntry(start);
}

bool History::add(std::string_view utf8) {
  if (capacity_ == 0) return false;
  std::size_t start = text_.size();
  appendWellFormed(text_, utf8, MaxEntry);
  return finishEntry(start);
}

std::size_t History::add(const History& other) {
  if (&other == this) return add(History(other));
  std::size_t added = 0;
  for (std::size_t i = 0; i < other.size(); ++i) added += add(other.utf8(i)) ? 1 : 0;
  return added;
}

std::size_t History::add(History&& other) {
  if (&other == this || size() > 0 || capacity_ == 0 || (unique_ && !other.unique_)) return add(std::as_const(other));
  EntryId next = nextId();
  std::size_t keep = capacity_;
  bool unique = unique_;
  std::size_t added = other.size();
  *this = std::move(other);
  for (EntryId& id : ids_) id = next++;
  nextId_ = next;
  unique_ = unique;
  setCapacity(keep);
  return added;
}

bool History::finishEntry(std::size_t start) {
  std::string_view line = std::string_view(text_).substr(start);
  // The newest entry ends with the 0xFF just before `start`.
  if (line.empty() ||
      (size() > 0 && std::string_view(text_).substr(starts_.back(), start - 1 - starts_.back()) == line)) {
    text_.resize(start);
    return false;
  }
  text_.push_back(Separator);
  starts_.push_back(start);
  ids_.push_back(nextId_++);
  if (unique_) dropEarlierCopies();
  dropOldest();
  return true;
}

void History::dropEarlierCopies() {
  std::string_view newest = utf8(size() - 1);
  std::size_t kept = first_;
  std::string text;
  std::size_t written = 0;  // the bytes of text_ before this are in `text`
  for (std::size_t i = first_; i + 1 < starts_.size(); ++i) {
    std::size_t from = starts_[i];
    std::size_t to = starts_[i + 1];
    if (std::string_view(text_).substr(from, to - from - 1) == newest) {
      text.append(text_, written, from - written);
      written = to;
      continue;
    }
    starts_[kept] = from - (written - text.size());
    ids_[kept] = ids_[i];
    ++kept;
  }
  if (written == 0) return;  // no copy: nothing moved
  starts_[kept] = starts_.back() - (written - text.size());
  ids_[kept] = ids_.back();
  text.append(text_, written);
  text_ = std::move(text);
  starts_.resize(kept + 1);
  ids_.resize(kept + 1);
}

Text History::entry(std::size_t i) const { return decodeUtf8(utf8(i)); }

void History::setCapacity(std::size_t n) {
  capacity_ = n;
  dropOldest();
  // A history made much smaller gives back what it no longer needs.
  if (text_.capacity() > 2 * text_.size() + 4096) {
    text_.shrink_to_fit();
    starts_.shrink_to_fit();
  }
}

void History::clear() {
  text_ = std::string();
  starts_ = std::vector<std::size_t>();
  ids_ = std::vector<EntryId>();
  first_ = 0;
}

void History::dropOldest() {
  if (size() <= capacity_) return;
  std::size_t drop = size() - capacity_;
  first_ += drop;
  if (first_ < size()) return;
  // As much is left of dropped entries as there are entries: moving those
  // down costs no more than adding them did.
  std::size_t base = first_ < starts_.size() ? starts_[first_] : text_.size();
  text_.erase(0, base);
  starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(first_));
  ids_.erase(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(first_));
  for (std::size_t& s : starts_) s -= base;
  first_ = 0;
}

std::size_t History::entryAt(std::size_t offset) const {
  auto begin = starts_.begin() + static_cast<std::ptrdiff_t>(first_);
  return static_cast<std::size_t>(std::upper_bound(begin, starts_.end(), offset) - begin) - 1;
}

// ---- Browsing ----

std::size_t History::olderThan(EntryId at) const {
  auto begin = ids_.begin() + static_cast<std::ptrdiff_t>(first_);
  return static_cast<std::size_t>(std::lower_bound(begin, ids_.end(), at) - begin);
}

void HistoryBrowser::leaveTyped(std::span<const Char> current) {
  if (at_) return;
  typed_.assign(current.begin(), current.end());
  end_ = history_.nextId();
}

std::optional<Text> HistoryBrowser::show(std::size_t i) {
  at_ = history_.id(i);
  return history_.entry(i);
}

std::optional<Text> HistoryBrowser::previous(std::span<const Char> current) {
  std::size_t older = at_ ? history_.olderThan(*at_) : history_.size();
  if (older == 0) return std::nullopt;
  leaveTyped(current);
  return show(older - 1);
}

std::optional<Text> HistoryBrowser::next() {
  if (!at_) return std::nullopt;
  // The first entry newer than the one shown, which may have been dropped.
  std::size_t newer = history_.olderThan(*at_ + 1);
  if (newer < history_.size() && history_.id(newer) < end_) return show(newer);
  at_.reset();
  return std::exchange(typed_, {});
}

void HistoryBrowser::moveTo(std::size_t i, std::span<const Char> current) {
  if (i >= history_.size()) return;
  leaveTyped(current);
  at_ = history_.id(i);
}

std::optional<Text> HistoryBrowser::last() {
  if (!at_) return std::nullopt;
  at_.reset();
  return std::exchange(typed_, {});
}

void HistoryBrowser::reset() {
  at_.reset();
  typed_.clear();
}

std::optional<History::Match> History::findFrom(std::span<const Char> needle, std::size_t begin) const {
  for (std::size_t i = begin; i < size(); ++i) {
    Text e = entry(i);
    auto found = std::search(e.begin(), e.end(), needle.begin(), needle.end());
    if (found != e.end() || needle.empty()) return Match{i, static_cast<std::size_t>(found - e.begin())};
  }
  return std::nullopt;
}

std::optional<History::Match> History::findBefore(std::span<const Char> needle, std::size_t end) const {
  end = std::min(end, size());
  if (end == 0) return std::nullopt;
  if (needle.empty()) return Match{end - 1, 0};
  std::string n;
  for (Char c : needle) appendUtf8(n, c);
  // UTF-8 matches UTF-8 only at whole characters, so the bytes are searched
  // as they are: a block of entries at a time from the newest back, each
  // block forwards (which the library does fastest), the last match in the
  // first block with one being the one wanted.
  constexpr std::size_t Block = 8192;
  std::string_view all(text_);
  for (std::size_t hi = end; hi > 0;) {
    std::size_t lo = hi - 1;
    std::size_t to = endOf(hi - 1);
    while (lo > 0 && to - starts_[first_ + lo - 1] <= Block) --lo;
    std::size_t from = starts_[first_ + lo];
    std::string_view block = all.substr(from, to - from);
    std::size_t found = block.find(n);
    if (found != std::string_view::npos) {
      for (std::size_t later; (later = block.find(n, found + 1)) != std::string_view::npos;) found = later;
      std::size_t i = entryAt(from + found);
      std::string_view before = all.substr(starts_[first_ + i], from + found - starts_[first_ + i]);
      // Characters before the match: the bytes that begin one.
      auto pos = static_cast<std::size_t>(std::count_if(
          before.begin(), before.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
      return Match{i, pos};
    }
    hi = lo;
  }
  return std::nullopt;
}

// ---- The history file ----

void HistoryFileParser::take(std::string_view piece) {
  while (!piece.empty()) {
    std::size_t eol = piece.find('\n');
    std::string_view part = piece.substr(0, eol);
    piece.remove_prefix(eol == std::string_view::npos ? piece.size() : eol + 1);
    if (eol != std::string_view::npos && line_.empty()) {
      endLine(part, true);  // a whole line in this piece, the usual case
      continue;
    }
    line_.append(part.substr(0, LineBytes + 1 - std::min(line_.size(), LineBytes + 1)));
    if (eol != std::string_view::npos) {
      endLine(line_, true);
      line_.clear();
    }
  }
}

void HistoryFileParser::finish() {
  if (!line_.empty()) endLine(line_, false);
  line_.clear();
}

// A line longer than LineBytes has at least MaxEntry characters in its
// first LineBytes bytes (none takes more than 4), and how each of those
// decodes depends on no byte after them; its CR, if any, lies beyond.
void HistoryFileParser::endLine(std::string_view line, bool feed) {
  if (line.size() > LineBytes) {
    line = line.substr(0, LineBytes);
  } else if (feed && line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  if (line.find(LineEndEscape) == std::string_view::npos) {
    if (into_.add(line)) ++added_;
    return;
  }
  std::string decoded;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (line[i] == LineEndEscape && (next == 'n' || next == LineEndEscape)) {
      decoded.push_back(next == 'n' ? '\n' : LineEndEscape);
      ++i;
    } else {
      decoded.push_back(line[i]);
    }
  }
  if (into_.add(decoded)) ++added_;
}

namespace {
void appendLine(std::string& out, std::string_view entry, bool keepLineEnds) {
  if (keepLineEnds) {
    for (char c : entry) {
      if (c == '\n' || c == LineEndEscape) out.push_back(LineEndEscape);
      out.push_back(c == '\n' ? 'n' : c);
    }
  } else {
    std::size_t at = out.size();
    out.append(entry);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\n', ' ');
  }
  out.push_back('\n');
}
}  // namespace

std::string formatHistoryFile(const History& history, bool keepLineEnds) {
  std::string out;
  for (std::size_t i = 0; i < history.size(); ++i) appendLine(out, history.utf8(i), keepLineEnds);
  return out;
}

std::string formatHistoryLine(std::string_view entry, bool keepLineEnds) {
  std::string out;
  appendLine(out, entry, keepLineEnds);
  return out;
}

HistoryFileResult loadHistoryFile(History& history, std::string_view path) {
  // Read into a history of its own, so that a failure part way adds nothing.
  History loaded;
  loaded.setCapacity(history.capacity());
  loaded.setUnique(history.unique());
  HistoryFileParser parser(loaded);
  FileRead r = readFile(path, [&](std::string_view piece) { parser.take(piece); });
  if (r.status == FileRead::Status::Failed) return {false, r.error, 0};
  parser.finish();
  return {true, {}, history.add(std::move(loaded))};
}

HistoryFileResult saveHistoryFile(const History& history, std::string_view path, bool keepLineEnds) {
  std::string error = saveFile(path, formatHistoryFile(history, keepLineEnds));
  if (!error.empty()) return {false, error, 0};
  return {true, {}, history.size()};
}

}  // namespace tamro::detail

namespace tamro::detail {

HistoryFileResult appendHistoryFile(std::string_view entry, std::string_view path, bool keepLineEnds) {
  std::string error = appendShared(path, formatHistoryLine(entry, keepLineEnds));
  if (!error.empty()) return {false, error, 0};
  return {true, {}, 1};
}

HistoryFileResult mergeHistoryFile(std::span<const std::string> newer, std::size_t capacity, bool unique,
                                   std::string_view path, bool keepLineEnds) {
  History merged;
  merged.setCapacity(capacity);
  merged.setUnique(unique);
  HistoryFileParser parser(merged);
  std::string error = updateShared(
      path, [&](std::string_view piece) { parser.take(piece); },
      [&] {
        parser.finish();
        for (const std::string& line : newer) merged.add(line);
        return formatHistoryFile(merged, keepLineEnds);
      });
  if (!error.empty()) return {false, error, 0};
  return {true, {}, merged.size()};
}

}  // namespace tamro::detail
