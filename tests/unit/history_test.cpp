// The history store (adding, capacity, reverse search), browsing it and the
// history file's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "history_entries.h"
#include "history_store.h"
#include "support.h"
#include "utf.h"

namespace tamro::test {
namespace {

using detail::History;
using detail::Text;

TEST(History, AddSkipsEmptyLinesAndARepeatOfTheNewest) {
  History h;
  EXPECT_TRUE(h.add("one"));
  EXPECT_FALSE(h.add(""));
  EXPECT_TRUE(h.add("two"));
  EXPECT_FALSE(h.add("two"));
  EXPECT_TRUE(h.add("one"));  // a repeat of an older entry is added
  EXPECT_TRUE(h.add("one "));
  EXPECT_EQ(entries(h), (std::vector<std::string>{"one", "two", "one", "one "}));
}

TEST(History, AddCutsALineAt255Characters) {
  History h;
  h.add(std::string(300, 'a'));
  EXPECT_EQ(h.entry(0).size(), 255u);
  // A 300-character line and its first 255 characters count as a repeat.
  EXPECT_FALSE(h.add(std::string(255, 'a')));
  EXPECT_EQ(h.size(), 1u);
}

// Another history's entries, as adding each would: copied, or moved into
// an empty history, where their ids go on from the last one it gave.
TEST(History, AddingAHistoryAddsEachEntry) {
  History into = with({"x", "a"});
  EXPECT_EQ(into.add(with({"a", "b", "c"})), 2u);  // "a" repeats the newest
  EXPECT_EQ(entries(into), (std::vector<std::string>{"x", "a", "b", "c"}));
  EXPECT_EQ(into.add(into), 4u);
  EXPECT_EQ(entries(into), (std::vector<std::string>{"x", "a", "b", "c", "x", "a", "b", "c"}));

  History empty = with({"gone"});
  empty.clear();
  empty.setCapacity(2);
  History moved = with({"a", "b", "c"});
  EXPECT_EQ(empty.add(std::move(moved)), 3u);
  EXPECT_EQ(entries(empty), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(empty.capacity(), 2u);
  EXPECT_EQ(empty.id(0), 2u);  // "gone" had id 0, and a, b, c came after it
  // What was moved from is empty, and its ids go on.
  EXPECT_EQ(moved.size(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.nextId(), 3u);
  EXPECT_TRUE(moved.add("d"));
  EXPECT_EQ(entries(moved), (std::vector<std::string>{"d"}));
}

// An entry is kept as well-formed UTF-8 that reads back as decodeUtf8 reads
// the line added, cut at 255 characters however many bytes they take.
TEST(History, KeepsWellFormedUtf8) {
  const std::string lines[] = {
      std::string("a\xFF\xC0\xAF") + "b",
      "\xE4\xB8",                       // a sequence cut short
      "\xED\xA0\x80 \xF4\x90\x80\x80",  // a surrogate, a value past U+10FFFF
      "ok \xF0\x9F\x98\x80",
      rep("\xE4\xB8\x80", 300),
      rep("\xFF", 300),
      std::string(254, 'a') + "\xE4\xB8\x80z",
      std::string(254, 'a') + "\xE4\xB8",
  };
  for (const std::string& line : lines) {
    History h;
    ASSERT_TRUE(h.add(line));
    Text want = detail::decodeUtf8(line);
    want.resize(std::min(want.size(), History::MaxEntry));
    EXPECT_EQ(h.entry(0), want) << line;
    EXPECT_EQ(h.utf8(0), utf8(want)) << line;
  }
  // From the edit buffer, a value that is no Unicode scalar value.
  History h;
  h.add(Text{'a', 0xD800, 0x110000, -1, 0x10FFFF});
  EXPECT_EQ(h.entry(0), (Text{'a', 0xFFFD, 0xFFFD, 0xFFFD, 0x10FFFF}));
}

TEST(History, CapacityDropsTheOldest) {
  History h;
  EXPECT_EQ(h.capacity(), 1000u);
  for (int i = 0; i < 1005; ++i) h.add(std::to_string(i));
  EXPECT_EQ(h.size(), 1000u);
  EXPECT_EQ(h.utf8(0), "5");
  EXPECT_EQ(h.utf8(999), "1004");

  h.setCapacity(2);  // shrinking drops at once, oldest first
  EXPECT_EQ(entries(h), (std::vector<std::string>{"1003", "1004"}));
  h.add("x");
  EXPECT_EQ(entries(h), (std::vector<std::string>{"1004", "x"}));

  h.setCapacity(0);
  EXPECT_FALSE(h.add("y"));
  EXPECT_EQ(h.size(), 0u);
}

TEST(HistoryBrowser, BrowsingKeepsTheLineBeingTyped) {
  History h = with({"one", "two"});
  detail::HistoryBrowser b(h);
  Text typed = detail::decodeUtf8("draft");
  EXPECT_EQ(utf8(b.next()), "(none)");  // already at the line being typed
  EXPECT_EQ(utf8(b.previous(typed)), "two");
  // What is passed later is an edited entry, not the typed line: not kept.
  EXPECT_EQ(utf8(b.previous(detail::decodeUtf8("two, edited"))), "one");
  EXPECT_EQ(utf8(b.previous(typed)), "(none)");  // the oldest stays
  EXPECT_EQ(b.entry(), h.id(0));
  EXPECT_EQ(utf8(b.next()), "two");
  EXPECT_EQ(utf8(b.next()), "draft");  // after the newest comes the typed line
  EXPECT_EQ(utf8(b.next()), "(none)");
  EXPECT_EQ(b.entry(), std::nullopt);

  // Reset goes back to the typed line and forgets it.
  b.previous(typed);
  b.reset();
  EXPECT_EQ(b.entry(), std::nullopt);
  EXPECT_EQ(utf8(b.previous(Text{})), "two");
  EXPECT_EQ(utf8(b.next()), "");

  History empty;
  detail::HistoryBrowser none(empty);
  EXPECT_EQ(none.previous(typed), std::nullopt);
  EXPECT_EQ(none.next(), std::nullopt);
}

TEST(HistoryBrowser, MoveToKeepsTheTypedLineOnce) {
  History h = with({"a", "b", "c"});
  detail::HistoryBrowser b(h);
  b.moveTo(1, detail::decodeUtf8("typed"));
  b.moveTo(0, detail::decodeUtf8("not kept"));
  EXPECT_EQ(utf8(b.next()), "b");
  EXPECT_EQ(utf8(b.next()), "c");
  EXPECT_EQ(utf8(b.next()), "typed");
  b.moveTo(7, Text{});  // out of range: nothing happens
  EXPECT_EQ(b.entry(), std::nullopt);
}

// Entries added or dropped while an entry is shown: the browser stays on
// it, or from a dropped one goes on to what is left.
TEST(HistoryBrowser, StaysOnItsEntryWhileTheHistoryChanges) {
  struct {
    const char* name;
    int ups;                                   // Up presses before the change
    void (*change)(History&);                  // what happens between the keys
    std::vector<std::string> downs, upsAfter;  // Down presses from there, then Up presses from the start
  } cases[] = {
      // What was added after the typed line was left comes after it.
      {"an entry added", 1, [](History& h) { h.add("x"); }, {"typed"}, {"two", "one"}},
      {"an entry added while on the oldest", 3, [](History& h) { h.add("x"); }, {"two", "three", "typed"}, {"(none)"}},
      {"the oldest dropped by the capacity, not the one shown",
       2,
       [](History& h) { h.setCapacity(2); },
       {"three", "typed"},
       {"(none)"}},
      {"the one shown dropped: down reaches the oldest left",
       3,
       [](History& h) {
         h.setCapacity(2);
         h.add("x");
       },
       {"three", "typed"},
       {"(none)"}},
      {"the history cleared: down reaches the typed line", 2, [](History& h) { h.clear(); }, {"typed"}, {"(none)"}},
  };
  for (const auto& c : cases) {
    for (bool down : {true, false}) {
      History h = with({"one", "two", "three"});
      detail::HistoryBrowser b(h);
      for (int i = 0; i < c.ups; ++i) b.previous(detail::decodeUtf8("typed"));
      c.change(h);
      std::vector<std::string> got;
      for (std::size_t i = 0; i < (down ? c.downs : c.upsAfter).size(); ++i)
        got.push_back(utf8(down ? b.next() : b.previous(Text{})));
      EXPECT_EQ(got, down ? c.downs : c.upsAfter) << c.name << (down ? ", then Down" : ", then Up");
    }
  }
}

TEST(History, FindBeforeGivesTheNewestEntryAndTheLastOccurrence) {
  History h = with({"hello world", "x", "word word", "y"});
  using M = History::Match;
  struct {
    std::string needle;
    std::size_t end;
    std::optional<M> found;
  } cases[] = {
      {"wor", 4, M{2, 5}},                                   // newest match, last occurrence in it
      {"wor", 2, M{0, 6}},                                   // searching on, below the entry found
      {"wor", 99, M{2, 5}},                                  // an end past the newest is the newest
      {"word w", 4, M{2, 0}},   {"hello", 0, std::nullopt},  // nothing before the oldest
      {"zzz", 4, std::nullopt}, {"", 3, M{2, 0}},            // the empty needle matches any entry
      {"o w", 1, M{0, 4}},      {"dx", 4, std::nullopt},     // no match runs from one entry into the next
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.findBefore(detail::decodeUtf8(c.needle), c.end), c.found) << c.needle << " before " << c.end;
  }
  // Characters, not bytes: the position counts code points.
  History wide = with({"\u4E00\u4E8Cab\u4E8C"});
  EXPECT_EQ(wide.findBefore(detail::decodeUtf8("\u4E8C"), 1), (M{0, 4}));
}

// Adds (long lines, repeats, controls, wide and malformed characters),
// capacity changes and clears in a long pseudo-random run, against a plain
// list of decoded entries: the same entries, ids and search results, the
// searches running over many of the store's blocks.
TEST(History, KeepsWhatAPlainListWould) {
  History h;
  std::size_t capacity = 300;
  h.setCapacity(capacity);
  std::deque<Text> list;
  detail::EntryId firstId = 0;
  std::uint32_t seed = 1;
  auto random = [&](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>(seed >> 8) % n;
  };
  const Char letters[] = {'a', 'b', 'c', ' ', '\n', 0, 0x4E00, 0xE9, 0x1F600, 0xD800};
  auto line = [&](std::size_t length) {
    Text t(length);
    for (Char& c : t) c = letters[random(std::size(letters))];
    return t;
  };
  auto clean = [](Text t) {
    t.resize(std::min(t.size(), History::MaxEntry));
    for (Char& c : t) c = detail::isScalarValue(c) ? c : 0xFFFD;
    return t;
  };
  auto drop = [&] {
    for (; list.size() > capacity; ++firstId) list.pop_front();
  };
  for (int step = 0; step < 6000; ++step) {
    std::size_t r = random(200);
    if (r == 0) {
      h.clear();
      firstId += list.size();
      list.clear();
    } else if (r == 1) {
      capacity = random(400);
      h.setCapacity(capacity);
      drop();
    } else {
      Text t = r < 10 ? line(random(300)) : r < 60 && !list.empty() ? list.back() : line(random(12));
      Text kept = clean(t);
      bool added = capacity > 0 && !kept.empty() && (list.empty() || list.back() != kept);
      ASSERT_EQ(h.add(t), added) << "step " << step;
      if (added) list.push_back(kept);
      drop();
    }
    ASSERT_EQ(h.size(), list.size()) << "step " << step;
    if (list.empty()) continue;
    ASSERT_EQ(h.id(0), firstId) << "step " << step;
    ASSERT_EQ(h.entry(list.size() - 1), list.back()) << "step " << step;
    if (step % 100 != 0) continue;
    for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(h.entry(i), list[i]) << "step " << step;
    for (int k = 0; k < 20; ++k) {
      Text needle = clean(line(1 + random(3)));
      std::size_t end = random(list.size() + 2);
      std::optional<History::Match> want;
      for (std::size_t i = std::min(end, list.size()); i-- > 0 && !want;) {
        auto at = std::find_end(list[i].begin(), list[i].end(), needle.begin(), needle.end());
        if (at != list[i].end()) want = History::Match{i, static_cast<std::size_t>(at - list[i].begin())};
      }
      ASSERT_EQ(h.findBefore(needle, end), want) << "step " << step << ", needle " << utf8(needle);
    }
  }
}

// With setUnique, each line is held once, where it was last added.
TEST(History, UniqueKeepsOnlyTheLastCopy) {
  struct {
    std::vector<std::string_view> added;
    std::size_t capacity;
    std::vector<std::string> kept;
  } cases[] = {
      {{"a", "b", "a"}, 10, {"b", "a"}},
      {{"a", "b", "c", "b", "a"}, 10, {"c", "b", "a"}},
      {{"x", "a", "x", "b", "x"}, 10, {"a", "b", "x"}},
      {{"a", "a"}, 10, {"a"}},
      {{"a", "b", "c", "a"}, 3, {"b", "c", "a"}},  // the copy goes, not the oldest
      {{"a", "b", "c", "d", "b"}, 3, {"c", "d", "b"}},
      {{"ab", "a", "b", "a b"}, 10, {"ab", "a", "b", "a b"}},  // whole entries only
  };
  for (const auto& c : cases) {
    History h;
    h.setCapacity(c.capacity);
    h.setUnique(true);
    for (std::string_view line : c.added) h.add(line);
    EXPECT_EQ(entries(h), c.kept) << ::testing::PrintToString(c.added);
  }
}

// Unique adds against a plain list, over many drops of copies and of the
// oldest: the entries, each one's id from when it was added, and searches.
TEST(History, UniqueKeepsWhatAPlainListWould) {
  History h;
  h.setUnique(true);
  std::size_t capacity = 40;
  h.setCapacity(capacity);
  std::deque<std::pair<std::string, detail::EntryId>> list;
  detail::EntryId next = 0;
  std::uint32_t seed = 7;
  auto random = [&](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>(seed >> 8) % n;
  };
  for (int step = 0; step < 5000; ++step) {
    if (random(100) == 0) {
      capacity = 1 + random(60);
      h.setCapacity(capacity);
    } else {
      std::string line = "l" + std::to_string(random(50)) + std::string(random(3), 'x');
      bool added = list.empty() || list.back().first != line;
      ASSERT_EQ(h.add(line), added) << "step " << step;
      if (added) {
        std::erase_if(list, [&](const auto& e) { return e.first == line; });
        list.emplace_back(line, next++);
      }
    }
    while (list.size() > capacity) list.pop_front();
    ASSERT_EQ(h.size(), list.size()) << "step " << step;
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(h.utf8(i), list[i].first) << "step " << step;
      ASSERT_EQ(h.id(i), list[i].second) << "step " << step;
    }
    ASSERT_EQ(h.nextId(), next);
    std::string needle = std::to_string(random(50)) + std::string(random(2), 'x');
    std::optional<std::size_t> want;
    for (std::size_t i = list.size(); i-- > 0 && !want;)
      if (list[i].first.find(needle) != std::string::npos) want = i;
    std::optional<History::Match> got = h.findBefore(detail::decodeUtf8(needle), list.size());
    ASSERT_EQ(got ? std::optional(got->entry) : std::nullopt, want) << "step " << step << ", needle " << needle;
  }
}

// A browser on an entry stays on it when an older copy of a line is
// dropped, and Down goes on to the entries after it.
TEST(HistoryBrowser, StaysOnItsEntryWhenACopyIsDropped) {
  History h = with({"one", "two", "three"});
  h.setUnique(true);
  detail::HistoryBrowser b(h);
  b.previous(detail::decodeUtf8("typed"));
  EXPECT_EQ(utf8(b.previous(Text{})), "two");
  h.add("one");  // "one" moves from before "two" to the end
  EXPECT_EQ(b.entry(), h.id(0));
  EXPECT_EQ(utf8(b.next()), "three");
  EXPECT_EQ(utf8(b.next()), "typed");
  EXPECT_EQ(utf8(b.previous(Text{})), "one");
  EXPECT_EQ(utf8(b.previous(Text{})), "three");
  EXPECT_EQ(utf8(b.previous(Text{})), "two");
  EXPECT_EQ(utf8(b.previous(Text{})), "(none)");
}

// ---- The file format ----

// The entries a history file gives, its bytes handed to the parser in
// pieces of `piece` bytes (0: all at once).
std::vector<std::string> parsed(std::string_view file, std::size_t piece = 0) {
  History h;
  h.setCapacity(1000000);
  detail::HistoryFileParser parser(h);
  for (std::size_t at = 0; at < file.size(); at += piece ? piece : file.size())
    parser.take(file.substr(at, piece ? piece : file.size()));
  parser.finish();
  EXPECT_EQ(parser.added(), h.size());
  return entries(h);
}

// However the file comes in pieces, the same entries.
std::vector<std::string> parsedInPieces(std::string_view file) {
  std::vector<std::string> whole = parsed(file);
  for (std::size_t piece : {1, 2, 3, 7, 1020, 1021, 1022})
    EXPECT_EQ(parsed(file, piece), whole) << "in pieces of " << piece;
  return whole;
}

TEST(HistoryFile, ParseDecodesCutsAndKeepsControls) {
  struct {
    const char* name;
    std::string file;
    std::vector<std::string> entries;
  } cases[] = {
      {"plain", "one\ntwo\n", {"one", "two"}},
      {"no final line feed", "one\ntwo", {"one", "two"}},
      {"empty lines", "\n\none\n\n\n", {"one"}},
      {"CRLF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR kept", "a\rb\n", {"a\rb"}},
      {"invalid UTF-8",
       "a\xFF\xC0\xAF"
       "b\n\xE4\xB8",
       {"a\uFFFD\uFFFD\uFFFD"
        "b",
        "\uFFFD\uFFFD"}},
      {"escape sequences", "\x1B[31mred\x1B[0m\n\x1B]0;title\x07\n", {"\x1B[31mred\x1B[0m", "\x1B]0;title\x07"}},
      {"NUL and C1", std::string("a\0b\xC2\x9B\n", 6), {std::string("a\0b\xC2\x9B", 5)}},
      {"empty file", "", {}},
      {"CR at the end of the file kept", "a\r\nb\r", {"a", "b\r"}},
      {"a repeat of the line before", "a\na\nb\na\n", {"a", "b", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsedInPieces(c.file), c.entries) << c.name;
}

TEST(HistoryFile, ParseCutsLongLinesAt255Characters) {
  std::string wide = rep("\u4E00", 300);
  std::string emoji = rep("\U0001F600", 300);
  auto got = parsedInPieces(std::string(1000, 'a') + "\n" + wide + "\n" + emoji + "\r\nnext\n" +
                            std::string(100000, 'b') + "\r\n" + rep("\xFF", 1021) + "\nlast");
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], std::string(255, 'a'));
  EXPECT_EQ(got[1], rep("\u4E00", 255));  // cut at characters, never inside one
  EXPECT_EQ(got[2], rep("\U0001F600", 255));
  EXPECT_EQ(got[3], "next");
  EXPECT_EQ(got[4], std::string(255, 'b'));  // the rest of a long line is skipped
  EXPECT_EQ(got[5], rep("\uFFFD", 255));
  EXPECT_EQ(got[6], "last");
  // A line of exactly 255 characters of four bytes, then CR LF: the CR is dropped.
  EXPECT_EQ(parsedInPieces(rep("\U0001F600", 255) + "\r\nx"), (std::vector<std::string>{rep("\U0001F600", 255), "x"}));
}

TEST(HistoryFile, FormatRoundTrips) {
  History h = with({"one", "\u4E00 wide", "\x1B[1mbold", "two\nlines"});
  std::string file = detail::formatHistoryFile(h);
  EXPECT_EQ(file, "one\n\u4E00 wide\n\x1B[1mbold\ntwo lines\n");
  EXPECT_EQ(parsed(file), (std::vector<std::string>{"one", "\u4E00 wide", "\x1B[1mbold", "two lines"}));
  EXPECT_EQ(detail::formatHistoryFile(History{}), "");
}

// Kept line ends (an editor with a validator) go on the entry's one line
// as U+001F 'n', U+001F itself doubled, and come back as they were.
TEST(HistoryFile, KeptLineEndsRoundTripOnOneLine) {
  std::vector<std::string> kept = {"(a\nb)", "two\n\nrows\n", "unit\x1Fsep", "\x1Fn", "plain"};
  History h = with({kept[0], kept[1], kept[2], kept[3], kept[4]});
  std::string file = detail::formatHistoryFile(h, true);
  EXPECT_EQ(file,
            "(a\x1Fnb)\ntwo\x1Fn\x1Fnrows\x1Fn\nunit\x1F\x1F"
            "sep\n\x1F\x1Fn\nplain\n");
  EXPECT_EQ(parsedInPieces(file), kept);
  EXPECT_EQ(detail::formatHistoryLine("a\nb", true), "a\x1Fnb\n");
}

// A file written before loads as it did, but for U+001F followed by 'n' or
// by another U+001F; a lone one stays as it is.
TEST(HistoryFile, AFileOfBeforeLoadsTheSame) {
  std::string before = "one\ntwo lines\n\x1B[1mbold\nunit\x1Fsep\nends\x1F\n";
  EXPECT_EQ(parsedInPieces(before),
            (std::vector<std::string>{"one", "two lines", "\x1B[1mbold", "unit\x1Fsep", "ends\x1F"}));
  EXPECT_EQ(parsed("a\x1Fnb\nc\x1F\x1F\n"), (std::vector<std::string>{"a\nb", "c\x1F"}));
}

// ---- A save streamed from a snapshot ----

// Entries of every length up to the longest, wide and four-byte characters,
// kept line ends and U+001F among them, so that chunk and buffer edges fall
// inside entries, escapes and characters.
std::string variedEntry(std::size_t i) {
  static const std::string parts[] = {"ls -l ", "\u4E00", "\U0001F600", "a\nb", "\x1F", "\x1Fn", "end"};
  std::string e = std::to_string(i) + " ";
  for (std::size_t k = 0; k < (i * 37) % 90; ++k) e += parts[(i + k) % std::size(parts)];
  return e;
}

// What the file holds, entry by entry, as a line each.
std::string lineByLine(const History& h, bool keepLineEnds) {
  std::string out;
  for (std::size_t i = 0; i < h.size(); ++i) out += detail::formatHistoryLine(h.utf8(i), keepLineEnds);
  return out;
}

std::string streamed(const detail::HistorySnapshot& s, bool keepLineEnds) {
  std::string out;
  EXPECT_TRUE(detail::writeHistoryFile(s, keepLineEnds, [&](std::string_view piece) {
    EXPECT_LE(piece.size(), detail::HistoryFileWriteBuffer);
    EXPECT_FALSE(piece.empty());
    out.append(piece);
    return true;
  }));
  return out;
}

TEST(HistoryFile, AStreamedSaveHoldsEachEntryAsItsLine) {
  struct Case {
    const char* name;
    std::size_t capacity;
    bool unique;
    std::size_t adds;
  };
  for (Case c : {Case{"one chunk", 1000, false, 40}, Case{"many chunks", 5000, false, 4000},
                 Case{"oldest dropped", 700, false, 4000}, Case{"unique", 300, true, 1500}}) {
    History h;
    h.setCapacity(c.capacity);
    h.setUnique(c.unique);
    for (std::size_t i = 0; i < c.adds; ++i) h.add(variedEntry(c.unique ? i % 400 : i));
    for (bool keep : {false, true}) {
      EXPECT_EQ(streamed(h.snapshot(), keep), lineByLine(h, keep)) << c.name << (keep ? ", line ends kept" : "");
      if (h.size() <= History::DefaultCapacity) {
        EXPECT_EQ(parsedInPieces(streamed(h.snapshot(), true)), entries(h)) << c.name;
      }
    }
  }
}

// A snapshot shares the history's text and stays as it was taken, whatever
// is added, dropped, made unique or cleared after.
TEST(HistoryFile, ASnapshotStaysAsItWasTaken) {
  History h;
  h.setCapacity(2000);
  for (std::size_t i = 0; i < 2000; ++i) h.add(variedEntry(i));
  std::string before = lineByLine(h, true);
  detail::HistorySnapshot s = h.snapshot();
  EXPECT_EQ(s.entries, 2000u);
  for (std::size_t i = 0; i < 3000; ++i) h.add(variedEntry(i % 2500));  // drops every entry the snapshot holds
  h.setUnique(true);
  h.add(variedEntry(2400));
  h.setCapacity(10);
  EXPECT_EQ(streamed(s, true), before);
  History copy = h;
  h.clear();
  h.add("after");
  copy.add("in the copy");
  EXPECT_EQ(streamed(s, true), before);
  EXPECT_EQ(entries(h), (std::vector<std::string>{"after"}));
  EXPECT_EQ(copy.utf8(copy.size() - 1), "in the copy");
  EXPECT_EQ(copy.size(), 10u);
}

// A write that fails ends the save: nothing more is handed over.
TEST(HistoryFile, AStreamedSaveStopsAtAFailedWrite) {
  History h;
  h.setCapacity(20000);
  for (std::size_t i = 0; i < 20000; ++i) h.add(variedEntry(i));
  int writes = 0;
  EXPECT_FALSE(detail::writeHistoryFile(h.snapshot(), false, [&](std::string_view) { return ++writes < 2; }));
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(detail::writeHistoryFile(History{}.snapshot(), false, [](std::string_view) { return false; }));
}

}  // namespace
}  // namespace tamro::test
