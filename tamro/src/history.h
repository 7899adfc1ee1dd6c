// History: the lines a session has accepted, newest last, with the state of
// browsing through them and a reverse substring search. Holds characters as
// the edit buffer does; knows nothing of drawing or keys.
#pragma once

#include <cstddef>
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

class History {
 public:
  static constexpr std::size_t DefaultCapacity = 1000;
  // An entry holds at most as many characters as the edit buffer does.
  static constexpr std::size_t MaxEntry = 255;

  // Adds `line` as the newest entry, cut at MaxEntry characters. An empty
  // line and a repeat of the newest entry are not added (false). The
  // oldest entry goes when the history is full. Ends browsing.
  bool add(std::span<const Char> line);
  bool add(std::string_view utf8);

  // At most `n` entries are kept; the oldest beyond that are dropped at
  // once. 0 keeps none. Ends browsing.
  void setCapacity(std::size_t n);
  std::size_t capacity() const { return capacity_; }

  std::size_t size() const { return entries_.size(); }
  // Entry `i`, 0 being the oldest.
  const Text& at(std::size_t i) const { return entries_[i]; }
  void clear();

  // ---- Browsing ----
  // The position is an entry's index, or size() for the line being typed.
  std::size_t position() const { return position_; }

  // Back to the line being typed, forgetting the copy kept of it.
  void endBrowsing();

  // The entry before the current position, or nullptr at the oldest. When
  // it leaves the line being typed, `current` is kept as that line.
  const Text* previous(std::span<const Char> current);

  // The entry after the current position, or the kept line being typed
  // after the newest; nullptr when already at the line being typed.
  const Text* next();

  // Goes to entry `i` (as accepting a search match does), keeping `current`
  // as the line being typed when it leaves that line.
  void moveTo(std::size_t i, std::span<const Char> current);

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
  std::size_t position_ = 0;  // == entries_.size() while not browsing
  Text typed_;                // the line being typed, kept while browsing

  void dropOldest();
  void leaveTyped(std::span<const Char> current);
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
