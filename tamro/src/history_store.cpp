#include "history_store.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "files.h"
#include "tamro/history.h"
#include "utf.h"

namespace tamro::detail {

namespace {

constexpr char Separator = '\xFF';
constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

// Writes the first `max` characters of `in` to `out` as UTF-8 that
// decodeUtf8 reads back as it reads `in`: each byte at which no
// well-formed sequence begins becomes U+FFFD. Returns the bytes written, at
// most 4 * max.
std::size_t writeWellFormed(char* out, std::string_view in, std::size_t max) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  char* at = out;
  std::size_t i = 0;
  for (std::size_t chars = 0; i < in.size() && chars < max; ++chars) {
    if (bytes[i] < 0x80) {  // a run of ASCII at once
      std::size_t to = std::min(in.size(), i + (max - chars));
      std::size_t j = i + 1;
      while (j < to && bytes[j] < 0x80) ++j;
      at = std::copy_n(in.data() + i, j - i, at);
      chars += j - i - 1;
      i = j;
      continue;
    }
    int tail = utf8Tail(bytes[i]);
    std::size_t len = tail > 0 ? static_cast<std::size_t>(tail) + 1 : 0;
    bool whole = len > 0 && in.size() - i >= len;
    for (std::size_t k = 1; whole && k < len; ++k) whole = utf8Continues(bytes[i], k, bytes[i + k]);
    if (whole) {
      at = std::copy_n(in.data() + i, len, at);
      i += len;
    } else {
      at = std::copy(ReplacementUtf8.begin(), ReplacementUtf8.end(), at);
      ++i;
    }
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

History::History(const History& other)
    : chunks_(other.chunks_),
      end_(other.end_),
      starts_(other.starts_),
      ids_(other.ids_),
      first_(other.first_),
      capacity_(other.capacity_),
      unique_(other.unique_),
      nextId_(other.nextId_) {
  // Two histories never take entries into one chunk.
  if (!chunks_.empty()) {
    const HistoryChunk& last = *chunks_.back();
    auto own = std::make_shared<HistoryChunk>(last.capacity);
    std::copy_n(last.bytes.get(), last.used, own->bytes.get());
    own->used = last.used;
    own->base = last.base;
    chunks_.back() = std::move(own);
  }
}

History& History::operator=(const History& other) {
  if (&other != this) *this = History(other);
  return *this;
}

History& History::operator=(History&& other) noexcept {
  if (&other == this) return *this;
  chunks_ = std::move(other.chunks_);
  end_ = other.end_;
  starts_ = std::move(other.starts_);
  ids_ = std::move(other.ids_);
  first_ = std::exchange(other.first_, 0);
  capacity_ = other.capacity_;
  unique_ = other.unique_;
  nextId_ = other.nextId_;
  other.chunks_.clear();
  other.starts_.clear();
  other.ids_.clear();
  return *this;
}

std::size_t History::chunkAt(Offset at) const {
  auto after = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                                [](Offset o, const std::shared_ptr<HistoryChunk>& c) { return o < c->base; });
  return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

std::string_view History::bytes(Offset from, Offset to) const {
  const HistoryChunk& c = *chunks_[chunkAt(from)];
  return {c.bytes.get() + (from - c.base), static_cast<std::size_t>(to - from)};
}

char* History::room() {
  if (chunks_.empty() || chunks_.back()->capacity - chunks_.back()->used < MaxEntryBytes) {
    // Chunks grow with the history up to MaxChunk, so a short one takes little.
    Offset held = size() > 0 ? end_ - starts_[first_] : 0;
    std::size_t capacity =
        std::max(MaxEntryBytes, static_cast<std::size_t>(std::clamp<Offset>(held, MinChunk, MaxChunk)));
    auto c = std::make_shared<HistoryChunk>(capacity);
    c->base = end_;
    // A chunk left with no entry in it goes now rather than with the oldest.
    if (!chunks_.empty() && chunks_.back()->used == 0) chunks_.pop_back();
    chunks_.push_back(std::move(c));
  }
  HistoryChunk& last = *chunks_.back();
  return last.bytes.get() + last.used;
}

bool History::add(std::span<const Char> line) {
  if (capacity_ == 0) return false;
  std::string utf8;
  for (Char c : line.first(std::min(line.size(), MaxEntry))) appendUtf8(utf8, c);
  char* to = room();
  std::copy(utf8.begin(), utf8.end(), to);
  return finishEntry(utf8.size());
}

bool History::add(std::string_view utf8) {
  if (capacity_ == 0) return false;
  char* to = room();
  return finishEntry(writeWellFormed(to, utf8, MaxEntry));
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

bool History::finishEntry(std::size_t length) {
  HistoryChunk& last = *chunks_.back();
  std::string_view line(last.bytes.get() + last.used, length);
  if (line.empty() || (size() > 0 && utf8(size() - 1) == line)) return false;
  last.bytes[last.used + length] = Separator;
  last.used += length + 1;
  starts_.push_back(end_);
  end_ += length + 1;
  ids_.push_back(nextId_++);
  if (unique_) dropEarlierCopies();
  dropOldest();
  return true;
}

void History::dropEarlierCopies() {
  std::string_view newest = utf8(size() - 1);
  std::size_t copies = 0;
  for (std::size_t i = 0; i + 1 < size(); ++i) copies += utf8(i) == newest ? 1 : 0;
  if (copies == 0) return;
  // The entries kept are written to new chunks: the old ones may be shared
  // with a snapshot, and stay as they are for it.
  History old = std::move(*this);
  capacity_ = old.capacity_;
  unique_ = false;  // no copies are left to drop once these are written
  nextId_ = old.nextId_;
  end_ = old.end_;
  starts_.reserve(old.size() - copies);
  ids_.reserve(old.size() - copies);
  for (std::size_t i = 0; i < old.size(); ++i) {
    std::string_view e = old.utf8(i);
    if (i + 1 < old.size() && e == newest) continue;
    char* to = room();
    std::copy(e.begin(), e.end(), to);
    HistoryChunk& last = *chunks_.back();
    last.bytes[last.used + e.size()] = Separator;
    last.used += e.size() + 1;
    starts_.push_back(end_);
    end_ += e.size() + 1;
    ids_.push_back(old.id(i));
  }
  unique_ = true;
}

Text History::entry(std::size_t i) const { return decodeUtf8(utf8(i)); }

void History::setCapacity(std::size_t n) {
  capacity_ = n;
  dropOldest();
  // A history made much smaller gives back what it no longer needs.
  if (starts_.capacity() > 2 * starts_.size() + 512) {
    starts_.shrink_to_fit();
    ids_.shrink_to_fit();
  }
}

void History::clear() {
  chunks_ = {};
  starts_ = std::vector<Offset>();
  ids_ = std::vector<EntryId>();
  first_ = 0;
}

void History::dropOldest() {
  if (size() <= capacity_) return;
  std::size_t drop = size() - capacity_;
  first_ += drop;
  // The chunks that hold no entry left go (the newest stays, to take more).
  Offset kept = size() > 0 ? starts_[first_] : end_;
  std::size_t gone = 0;
  while (gone + 1 < chunks_.size() && chunks_[gone + 1]->base <= kept) ++gone;
  chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(gone));
  if (first_ < size()) return;
  // As many starts are left of dropped entries as there are entries: moving
  // those down costs no more than adding them did.
  starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(first_));
  ids_.erase(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(first_));
  first_ = 0;
}

std::size_t History::entryAt(Offset offset) const {
  auto begin = starts_.begin() + static_cast<std::ptrdiff_t>(first_);
  return static_cast<std::size_t>(std::upper_bound(begin, starts_.end(), offset) - begin) - 1;
}

HistorySnapshot History::snapshot() const {
  HistorySnapshot s;
  s.entries = size();
  if (size() == 0) return s;
  Offset from = starts_[first_];
  for (std::size_t c = chunkAt(from); c < chunks_.size(); ++c) {
    const HistoryChunk& chunk = *chunks_[c];
    Offset begin = std::max(from, chunk.base);
    Offset end = chunk.base + chunk.used;
    if (begin < end) s.pieces.push_back({chunks_[c], bytes(begin, end)});
  }
  return s;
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
  // A block lies in one chunk.
  constexpr std::size_t Block = 8192;
  for (std::size_t hi = end; hi > 0;) {
    std::size_t lo = hi - 1;
    Offset to = endOf(hi - 1);
    Offset base = chunks_[chunkAt(starts_[first_ + lo])]->base;
    while (lo > 0 && to - starts_[first_ + lo - 1] <= Block && starts_[first_ + lo - 1] >= base) --lo;
    Offset from = starts_[first_ + lo];
    std::string_view block = bytes(from, to);
    std::size_t found = block.find(n);
    if (found != std::string_view::npos) {
      for (std::size_t later; (later = block.find(n, found + 1)) != std::string_view::npos;) found = later;
      std::size_t i = entryAt(from + found);
      std::string_view before = bytes(starts_[first_ + i], from + found);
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

bool writeHistoryFile(const HistorySnapshot& snapshot, bool keepLineEnds, const FileWrite& write) {
  auto buffer = std::make_unique_for_overwrite<char[]>(HistoryFileWriteBuffer);
  std::size_t used = 0;
  // Writes out what the buffer holds when fewer than `need` bytes are free.
  auto makeRoom = [&](std::size_t need) {
    if (HistoryFileWriteBuffer - used >= need) return true;
    return write(std::string_view(buffer.get(), std::exchange(used, 0)));
  };
  for (const HistorySnapshot::Piece& piece : snapshot.pieces) {
    for (std::string_view rest = piece.bytes; !rest.empty();) {
      if (!makeRoom(2)) return false;
      char* out = buffer.get() + used;
      std::size_t n = std::min(rest.size(), HistoryFileWriteBuffer - used);
      std::string_view run = rest.substr(0, n);
      if (run.find('\n') == std::string_view::npos &&
          (!keepLineEnds || run.find(LineEndEscape) == std::string_view::npos)) {
        // The usual case: the bytes as they are, each entry's 0xFF its line end.
        for (std::size_t i = 0; i < n; ++i) out[i] = run[i] == Separator ? '\n' : run[i];
        used += n;
      } else {
        // A byte may take two: as many as leave room for that.
        n = std::min(rest.size(), (HistoryFileWriteBuffer - used) / 2);
        for (char c : rest.substr(0, n)) {
          if (c == Separator) {
            buffer[used++] = '\n';
          } else if (c == '\n' && !keepLineEnds) {
            buffer[used++] = ' ';
          } else if (c == '\n' || (keepLineEnds && c == LineEndEscape)) {
            buffer[used++] = LineEndEscape;
            buffer[used++] = c == '\n' ? 'n' : c;
          } else {
            buffer[used++] = c;
          }
        }
      }
      rest.remove_prefix(n);
    }
  }
  return used == 0 || write(std::string_view(buffer.get(), used));
}

std::string formatHistoryFile(const History& history, bool keepLineEnds) {
  std::string out;
  writeHistoryFile(history.snapshot(), keepLineEnds, [&](std::string_view piece) {
    out.append(piece);
    return true;
  });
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

HistoryFileResult saveHistoryFile(const HistorySnapshot& snapshot, std::string_view path, bool keepLineEnds) {
  std::string error =
      saveFile(path, [&](const FileWrite& write) { return writeHistoryFile(snapshot, keepLineEnds, write); });
  if (!error.empty()) return {false, error, 0};
  return {true, {}, snapshot.entries};
}

HistoryFileResult saveHistoryFile(const History& history, std::string_view path, bool keepLineEnds) {
  return saveHistoryFile(history.snapshot(), path, keepLineEnds);
}

}  // namespace tamro::detail

namespace tamro::detail {

HistoryFileResult mergeHistoryFile(std::span<const std::string> newer, std::size_t capacity, bool unique,
                                   std::string_view path, bool keepLineEnds) {
  History merged;
  merged.setCapacity(capacity);
  merged.setUnique(unique);
  HistoryFileParser parser(merged);
  std::string error = updateShared(
      path, [&](std::string_view piece) { parser.take(piece); },
      [&](const FileWrite& write) {
        parser.finish();
        for (const std::string& line : newer) merged.add(line);
        return writeHistoryFile(merged.snapshot(), keepLineEnds, write);
      });
  if (!error.empty()) return {false, error, 0};
  return {true, {}, merged.size()};
}

}  // namespace tamro::detail
