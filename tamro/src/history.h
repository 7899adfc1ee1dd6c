// History: the lines a session has accepted, newest last, and a reverse
// substring search through them; HistoryBrowser: where one line being read
// stands in a History as Up and Down move it. Knows nothing of drawing or
// keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

// One line of text as the edit buffer holds it: code points.
using Text = std::vector<Char>;

// An entry's serial number: each entry added gets the next one, so an id
// names the same entry however many are added or dropped around it.
using EntryId = std::uint64_t;

class History {
 public:
  static constexpr std::size_t DefaultCapacity = 1000;
  // An entry holds at most as many characters as the edit buffer does.
  static constexpr std::size_t MaxEntry = 255;

  // Adds `line` as the newest entry, cut at MaxEntry characters. An empty
  // line and a repeat of the newest entry are not added (false). The
  // oldest entry goes when the history is full.
  bool add(std::span<const Char> line);
  bool add(std::string_view utf8);

  // At most `n` entries are kept; the oldest beyond that are dropped at
  // once. 0 keeps none.
  void setCapacity(std::size_t n);
  std::size_t capacity() const { return capacity_; }

  std::size_t size() const { return entries_.size(); }
  // Entry `i`, 0 being the oldest.
  const Text& at(std::size_t i) const { return entries_[i]; }
  Text entry(std::size_t i) const { return entries_[i]; }
  void clear();

  // The id of entry `i`, and of the entry the next add makes. The ids of
  // the entries held run from id(0) to nextId() - 1.
  EntryId id(std::size_t i) const { return firstId_ + i; }
  EntryId nextId() const { return firstId_ + size(); }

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

 private:
  std::deque<Text> entries_;
  std::size_t capacity_ = DefaultCapacity;
  EntryId firstId_ = 0;  // the oldest entry's id

  void dropOldest();
};

// The place of the line being read in a History as the history keys move
// it: an entry, named by its id, or the line being typed, of which it keeps
// a copy while an entry is shown. The typed line comes after the entries
// there were when it was left; those added since come after it, so Down
// from the newest of them brings the typed line back. Entries added or
// dropped meanwhile never move it: it stays on its entry, and from a
// dropped one the next older entry is none and the next newer one the
// oldest left (or the typed line).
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

// The history file: UTF-8 text, one entry a line.

// The entries in `bytes`, oldest first: each line decoded (a malformed byte
// becomes U+FFFD) and cut at History::MaxEntry characters; a CR before a
// line's LF is dropped, other control characters are kept. Empty lines give
// no entry.
std::vector<Text> parseHistoryFile(std::string_view bytes);

// The file's contents for `history`, oldest entry first, each ended by LF.
// A line feed inside an entry is written as a space, so an entry stays one line.
std::string formatHistoryFile(const History& history);

}  // namespace tamro::detail
