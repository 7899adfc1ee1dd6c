// History: the lines an editor has accepted, newest last, and a reverse
// substring search through them; HistoryBrowser: where one line being read
// stands in a History as Up and Down move it. The entries are kept as UTF-8,
// end to end in chunks shared with the snapshots a save writes from; callers
// that edit one get a decoded copy. Knows nothing of drawing or keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files.h"
#include "tamro/types.h"

namespace tamro {
struct HistoryFileResult;  // tamro/history.h
}

namespace tamro::detail {

// One line of text as the edit buffer holds it: code points.
using Text = std::vector<Char>;

// An entry's serial number: each entry added gets the next one, so an id
// names the same entry however many are added or dropped around it.
using EntryId = std::uint64_t;

// A piece of a history's text: entries end to end, each followed by a 0xFF
// byte. Only a history's newest chunk takes more, and only past `used`,
// which no snapshot reaches; the bytes before `used` never change.
struct HistoryChunk {
  explicit HistoryChunk(std::size_t size) : bytes(std::make_unique_for_overwrite<char[]>(size)), capacity(size) {}
  std::unique_ptr<char[]> bytes;
  std::size_t capacity;
  std::size_t used = 0;
  std::uint64_t base = 0;  // where its first byte stands among the history's
};

// A history's entries at one moment, holding its chunks rather than a copy
// of their text: `pieces` are the entries' bytes, oldest first, each entry
// followed by a 0xFF byte. Taken under the editor's lock and read without
// it; it stays whole however the history changes meanwhile.
struct HistorySnapshot {
  struct Piece {
    std::shared_ptr<const HistoryChunk> chunk;  // keeps `bytes` alive
    std::string_view bytes;
  };
  std::vector<Piece> pieces;
  std::size_t entries = 0;
};

class History {
 public:
  static constexpr std::size_t DefaultCapacity = 1000;
  // An entry holds at most as many characters as the edit buffer does.
  static constexpr std::size_t MaxEntry = 255;

  History() = default;
  // A copy shares the full chunks, and copies the one still taking entries.
  History(const History& other);
  History& operator=(const History& other);
  // A history moved from is left empty, its ids going on from its last.
  History(History&& other) noexcept { *this = std::move(other); }
  History& operator=(History&& other) noexcept;

  // Adds `line` as the newest entry, cut at MaxEntry characters. An empty
  // line and a repeat of the newest entry are not added (false); with
  // setUnique, an earlier entry that is the same goes as it is added. The
  // oldest entry goes when the history is full. A value that is no
  // Unicode scalar value is kept as U+FFFD, and so is malformed UTF-8: one
  // U+FFFD for each byte at which no well-formed sequence begins.
  bool add(std::span<const Char> line);
  bool add(std::string_view utf8);
  // Adds the entries of `other`, oldest first, as add does; the number
  // added. Into an empty history, `other`'s entries are moved, not copied
  // (they get this history's ids).
  std::size_t add(const History& other);
  std::size_t add(History&& other);

  // At most `n` entries are kept; the oldest beyond that are dropped at
  // once. 0 keeps none.
  void setCapacity(std::size_t n);
  std::size_t capacity() const { return capacity_; }

  // Whether adding a line drops every earlier entry that is the same, so
  // each line is held once, where it was last added. Off by default.
  void setUnique(bool on) { unique_ = on; }
  bool unique() const { return unique_; }

  std::size_t size() const { return starts_.size() - first_; }
  // Entry `i`, 0 being the oldest: its UTF-8 (valid until the history
  // changes), and a decoded copy.
  std::string_view utf8(std::size_t i) const {
    Offset from = starts_[first_ + i];
    return bytes(from, endOf(i) - 1);
  }
  Text entry(std::size_t i) const;
  void clear();

  // The entries as they are now, sharing their text (see HistorySnapshot).
  HistorySnapshot snapshot() const;

  // The id of entry `i`, and of the entry the next add makes. The ids of
  // the entries held rise from id(0) to below nextId(); an entry that
  // setUnique drops leaves a gap.
  EntryId id(std::size_t i) const { return ids_[first_ + i]; }
  EntryId nextId() const { return nextId_; }
  // How many entries have an id below `at`: the index of the entry with id
  // `at`, or of the first newer one when that one is gone.
  std::size_t olderThan(EntryId at) const;

  // ---- Search ----
  struct Match {
    std::size_t entry;  // index of the entry
    std::size_t pos;    // index of the match's first character in it
    friend bool operator==(const Match&, const Match&) = default;
  };

  // The newest of the entries before index `end` that holds `needle`, and
  // where its last occurrence in it starts; nothing when none does. An
  // empty needle matches every entry, at position 0.
  std::optional<Match> findBefore(std::span<const Char> needle, std::size_t end) const;
  // The oldest of the entries from index `begin` on that holds `needle`,
  // and where its first occurrence in it starts.
  std::optional<Match> findFrom(std::span<const Char> needle, std::size_t begin) const;

 private:
  // A place among the bytes of the entries ever held, which run on from
  // chunk to chunk: each chunk's base is where the one before it ended.
  using Offset = std::uint64_t;
  // The largest chunk; a small history takes small ones.
  static constexpr std::size_t MaxChunk = 65536;
  static constexpr std::size_t MinChunk = 4096;
  // The most bytes an entry and its 0xFF take: each character 4 at most.
  static constexpr std::size_t MaxEntryBytes = 4 * MaxEntry + 1;

  // The entries from the oldest, each one's UTF-8 followed by a 0xFF byte,
  // which UTF-8 never holds, so no match of a needle runs from one entry
  // into the next; an entry never runs from one chunk into the next. Entry
  // i begins at starts_[first_ + i]; the starts before first_ are those of
  // dropped entries, and go once there have been as many of those as there
  // are entries. A chunk goes once every entry in it has.
  std::vector<std::shared_ptr<HistoryChunk>> chunks_;
  Offset end_ = 0;  // where the newest entry ends
  std::vector<Offset> starts_;
  std::vector<EntryId> ids_;  // each entry's id, beside its start
  std::size_t first_ = 0;
  std::size_t capacity_ = DefaultCapacity;
  bool unique_ = false;
  EntryId nextId_ = 0;

  // Where entry `i` ends, its 0xFF included.
  Offset endOf(std::size_t i) const { return first_ + i + 1 < starts_.size() ? starts_[first_ + i + 1] : end_; }
  // The chunk that holds byte `at`, and the bytes from `from` to `to`,
  // which lie in one chunk.
  std::size_t chunkAt(Offset at) const;
  std::string_view bytes(Offset from, Offset to) const;
  // Where the next entry's bytes go: room for MaxEntryBytes past the newest.
  char* room();
  // Makes the `length` bytes written at room() the newest entry, unless
  // they are none or repeat the newest: then they are left unused.
  bool finishEntry(std::size_t length);
  void dropOldest();
  // Drops the entries before the newest that are the same as it.
  void dropEarlierCopies();
  // The index of the entry that holds byte `offset`.
  std::size_t entryAt(Offset offset) const;
};

// The place of the line being read in a History as the history keys move
// it: an entry, named by its id, or the line being typed, of which it keeps
// a copy while an entry is shown. The typed line stands after the entries
// there were when it was left and before any added since, so Down from the
// newest of those brings it back. Entries added or dropped meanwhile never
// move the browser: it stays on its entry, and from a dropped one the next
// older entry is none and the next newer one the oldest left (or the typed
// line).
class HistoryBrowser {
 public:
  explicit HistoryBrowser(const History& history) : history_(history) {}

  // The entry before the current place, or nothing at the oldest. When it
  // leaves the line being typed, `current` is kept as that line.
  std::optional<Text> previous(std::span<const Char> current);

  // The entry after the current place, or the kept line being typed after
  // the newest; nothing when already at the line being typed.
  std::optional<Text> next();

  // Goes to entry `i` (as accepting a search match does), keeping `current`
  // as the line being typed when it leaves that line.
  void moveTo(std::size_t i, std::span<const Char> current);

  // Back to the line being typed, forgetting the copy kept of it.
  void reset();

  // Back to the line being typed from an entry: the copy kept of it;
  // nothing when already there.
  std::optional<Text> last();

  // The entries Up goes through from here, newest last: [0, olderEnd()).
  std::size_t olderEnd() const { return at_ ? history_.olderThan(*at_) : history_.size(); }
  // The entries Down goes through from here before the line being typed,
  // oldest first: [newerBegin(), newerEnd()); none at the line being typed.
  std::size_t newerBegin() const { return at_ ? history_.olderThan(*at_ + 1) : history_.size(); }
  std::size_t newerEnd() const { return at_ ? history_.olderThan(end_) : history_.size(); }

  // The id of the entry shown, or nothing at the line being typed.
  std::optional<EntryId> entry() const { return at_; }

 private:
  const History& history_;
  std::optional<EntryId> at_;
  EntryId end_ = 0;  // the first id after the typed line
  Text typed_;

  void leaveTyped(std::span<const Char> current);
  std::optional<Text> show(std::size_t i);
};

// ---- The history file: UTF-8 text, one entry a line ----

// What stands before a line end kept inside an entry's line ("\x1F" "n"),
// and before itself ("\x1F\x1F"): U+001F, a control no key types.
inline constexpr char LineEndEscape = '\x1F';

// Reads a history file a piece at a time as it comes, adding an entry for
// each line to a History: the line decoded as History::add decodes it and
// cut at History::MaxEntry characters; a CR before a line's LF is dropped,
// other control characters are kept (LineEndEscape followed by 'n' or by
// itself is read as a line end or as itself); an empty line gives no entry. Holds
// no more of a line than its first MaxEntry characters can take, however
// long it is.
class HistoryFileParser {
 public:
  explicit HistoryFileParser(History& into) : into_(into) {}
  void take(std::string_view piece);
  // Ends the last line, when the file does not end with a line feed.
  void finish();
  // The entries added.
  std::size_t added() const { return added_; }

 private:
  // What a line's first MaxEntry characters can take: the bytes a cut
  // line's characters are decoded from, whatever lies beyond them.
  static constexpr std::size_t LineBytes = 4 * History::MaxEntry;
  History& into_;
  std::string line_;  // the start of a line begun in an earlier piece, at most LineBytes + 1 bytes
  std::size_t added_ = 0;

  void endLine(std::string_view line, bool feed);
};

// The file's contents for `history`, oldest entry first, each ended by LF.
// A line feed inside an entry is written as a space, so an entry stays one
// line; with `keepLineEnds` (an editor with a validator) it is written as
// LineEndEscape followed by 'n', and a LineEndEscape of the entry's as two,
// which the parser reads back as they were.
std::string formatHistoryFile(const History& history, bool keepLineEnds = false);
// The same contents for `snapshot`, handed to `write` a buffered piece at a
// time (HistoryFileWriteBuffer bytes at most); false once `write` is.
inline constexpr std::size_t HistoryFileWriteBuffer = std::size_t{128} * 1024;
bool writeHistoryFile(const HistorySnapshot& snapshot, bool keepLineEnds, const FileWrite& write);
// One entry's line in the file, its LF included.
std::string formatHistoryLine(std::string_view entry, bool keepLineEnds = false);

// Adds the entries of the history file at `path` to `history` as add
// does; a history of capacity n keeps the newest n, and no more than those
// are held while the file is read. A missing file and the null device add
// none. A file that cannot be read, or is not a regular file, is an error,
// and then nothing is added.
HistoryFileResult loadHistoryFile(History& history, std::string_view path);

// Writes `history` to the file at `path`, as saveFile (files.h) does, a
// buffered piece at a time.
HistoryFileResult saveHistoryFile(const HistorySnapshot& snapshot, std::string_view path, bool keepLineEnds = false);
HistoryFileResult saveHistoryFile(const History& history, std::string_view path, bool keepLineEnds = false);

// A history file several processes share (SharedAppender, updateShared).
// Makes the file hold its entries, then those of `newer`, oldest first, as
// read into a history of `capacity` entries, unique as `unique`; all under
// one hold of the file's lock, so that nothing another process appends is lost.
HistoryFileResult mergeHistoryFile(std::span<const std::string> newer, std::size_t capacity, bool unique,
                                   std::string_view path, bool keepLineEnds = false);

}  // namespace tamro::detail
