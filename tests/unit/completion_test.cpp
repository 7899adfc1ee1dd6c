// Completion's pure parts: the word replaced, the candidates' common prefix
// and the column layout of a candidate list.
#include "completion.h"

#include <gtest/gtest.h>

#include "utf.h"
#include "width.h"

namespace tamro::detail {
namespace {

std::string str(std::span<const Char> text) {
  std::string s;
  for (Char c : text) appendUtf8(s, c);
  return s;
}

std::vector<Text> texts(std::initializer_list<const char*> items) {
  std::vector<Text> out;
  for (const char* i : items) out.push_back(decodeUtf8(i));
  return out;
}

std::vector<std::string> rows(std::initializer_list<const char*> items, std::ptrdiff_t width) {
  std::vector<std::string> out;
  for (const Text& row : columnRows(texts(items), width, WidthRule::Fixed)) out.push_back(str(row));
  return out;
}

TEST(Completion, TheWordBeforeTheCursor) {
  struct {
    const char* line;
    std::ptrdiff_t cursor, start;
  } cases[] = {
      {"", 0, 0},     {"hel", 3, 0},  {"say hel", 7, 4}, {"say hel", 5, 4},  // the part before the cursor
      {"say ", 4, 4}, {"a\tb", 3, 2}, {"x.y/z", 5, 0},   {"ab", 99, 0},     {"ab", -1, 0}, {"\u4E00 \u4E8C", 3, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(completionStart(decodeUtf8(c.line), c.cursor), c.start) << c.line;
}

TEST(Completion, TheWordAfterTheCursor) {
  struct {
    const char* line;
    std::ptrdiff_t cursor, end;
  } cases[] = {
      {"", 0, 0},        {"hel", 3, 3}, {"hel", 0, 3}, {"say hello now", 7, 9},
      {"say hel", 3, 3},  // on the space: no word after the cursor
      {"a\tb", 0, 1},    {"ab", 99, 2}, {"ab", -1, 2}, {"\u4E00\u4E8C \u4E09", 0, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(completionEnd(decodeUtf8(c.line), c.cursor), c.end) << c.line;
}

TEST(Completion, ListedCandidatesByTextKeepingTheFirstOfARepeat) {
  std::vector<Listed> got = listedCandidates({
      {"help", "", "show help"},
      {"", "empty", "never listed"},
      {"hello", "HELLO", ""},
      {"help", "again", "a repeat"},
      {"\xFF", "", ""},
  });
  std::vector<std::string> seen;
  for (const Listed& l : got) seen.push_back(str(l.text) + "|" + str(l.display) + "|" + str(l.description));
  EXPECT_EQ(seen, (std::vector<std::string>{"hello|HELLO|", "help|help|show help", "\uFFFD|\uFFFD|"}));
}

std::vector<std::string> described(const std::vector<Candidate>& items, std::ptrdiff_t width) {
  std::vector<std::string> out;
  for (const Text& row : describedRows(listedCandidates(items), width, WidthRule::Fixed)) out.push_back(str(row));
  return out;
}

TEST(Completion, DescribedRowsOneACandidate) {
  const std::vector<Candidate> items = {{"ls", "", "list files"}, {"mkdir", "", "make a directory"}, {"rm", "", ""}};
  // Display texts padded to the widest (5), then "  -- " from column 10.
  EXPECT_EQ(described(items, 80),
            (std::vector<std::string>{"ls     -- list files", "mkdir  -- make a directory", "rm"}));
  // Each row narrower than the width: descriptions cut, whole characters,
  // with no space left at the cut.
  EXPECT_EQ(described(items, 16), (std::vector<std::string>{"ls     -- list", "mkdir  -- make", "rm"}));
  // Not one character fits: the description and its dashes are left out.
  EXPECT_EQ(described(items, 11), (std::vector<std::string>{"ls", "mkdir", "rm"}));
  EXPECT_EQ(described(items, 0), (std::vector<std::string>{"ls", "mkdir", "rm"}));
  // Widths in columns: 一 is 2, é 2 under the fixed rule.
  EXPECT_EQ(described({{"a", "\u4E00", "\u00E9\u00E9x"}, {"b", "", "y"}}, 12),
            (std::vector<std::string>{"\u4E00  -- \u00E9\u00E9", "b   -- y"}));
  EXPECT_TRUE(describedRows({}, 80, WidthRule::Fixed).empty());
}

TEST(Completion, CandidatesSortedWithoutDuplicatesOrEmptyOnes) {
  std::vector<Text> got = sortedCandidates({"help", "", "hello", "help", "Help", "\xFF", "\u00E9"});
  std::vector<std::string> names;
  for (const Text& t : got) names.push_back(str(t));
  EXPECT_EQ(names, (std::vector<std::string>{"Help", "hello", "help", "\u00E9", "\uFFFD"}));
  EXPECT_TRUE(sortedCandidates({}).empty());
}

TEST(Completion, CommonPrefix) {
  struct {
    std::vector<Text> candidates;
    const char* prefix;
  } cases[] = {
      {{}, ""},
      {texts({"hello"}), "hello"},
      {texts({"help", "hello"}), "hel"},
      {texts({"help", "hello", "history"}), "h"},
      {texts({"quit", "help"}), ""},
      {texts({"ab", "abc"}), "ab"},                // one is a prefix of the other
      {texts({"caf\u00E9", "caf\u00E8"}), "caf"},  // whole characters, never part of one
  };
  for (const auto& c : cases) EXPECT_EQ(str(commonPrefix(c.candidates)), c.prefix);
}

TEST(Completion, WhatTabDoes) {
  using K = TabAction::Kind;
  struct {
    const char* word;
    std::vector<Text> candidates;
    bool again;
    K kind;
    const char* text;
  } cases[] = {
      {"hel", {}, false, K::Bell, ""},
      {"hel", {}, true, K::Bell, ""},
      {"his", texts({"history"}), false, K::Replace, "history"},
      {"", texts({"quit"}), false, K::Replace, "quit"},
      {"HIS", texts({"history"}), false, K::Replace, "history"},  // the caller's candidates decide
      {"quit", texts({"quit"}), false, K::Nothing, ""},
      {"h", texts({"hello", "help"}), false, K::Replace, "hel"},
      {"hel", texts({"hello", "help"}), false, K::Bell, ""},  // the prefix adds nothing
      {"hel", texts({"hello", "help"}), true, K::List, ""},
      {"x", texts({"hello", "quit"}), false, K::Bell, ""},  // nothing in common
      {"", texts({"hello", "quit"}), true, K::List, ""},
  };
  for (const auto& c : cases) {
    TabAction a = planTab(decodeUtf8(c.word), c.candidates, c.again);
    EXPECT_EQ(a.kind, c.kind) << c.word << " again=" << c.again;
    EXPECT_EQ(str(a.text), c.text) << c.word << " again=" << c.again;
  }
}

TEST(Completion, ColumnsFitTheWidth) {
  // 5 items, widest 5, pitch 7: three columns need 7+7+5 = 19 < 20.
  EXPECT_EQ(rows({"a", "bb", "ccc", "dddd", "eeeee"}, 20),
            (std::vector<std::string>{"a      ccc    eeeee", "bb     dddd"}));
  // One column less when the row would fill the width exactly.
  EXPECT_EQ(rows({"a", "bb", "ccc", "dddd", "eeeee"}, 19),
            (std::vector<std::string>{"a      dddd", "bb     eeeee", "ccc"}));
  // All on one row when they fit.
  EXPECT_EQ(rows({"help", "hello", "history", "quit"}, 80),
            (std::vector<std::string>{"help     hello    history  quit"}));
  // No empty column: 4 items in room for 3 take two columns of two.
  EXPECT_EQ(rows({"a", "b", "c", "d"}, 8), (std::vector<std::string>{"a  c", "b  d"}));
}

TEST(Completion, ColumnsInANarrowOrNoWidth) {
  for (std::ptrdiff_t width : {0, -1, 3, 5}) {
    EXPECT_EQ(rows({"abcde", "x"}, width), (std::vector<std::string>{"abcde", "x"})) << width;
  }
  EXPECT_TRUE(columnRows({}, 80, WidthRule::Fixed).empty());
}

TEST(Completion, ColumnsMeasureDisplayWidth) {
  // 一二 is 4 columns, é is 2: the pitch is 6 and padding counts columns.
  std::vector<std::string> got = rows({"\u4E00\u4E8C", "\u00E9", "ab"}, 80);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "\u4E00\u4E8C  \u00E9    ab");
  for (const Text& row : columnRows(texts({"\u4E00\u4E8C", "\u00E9", "ab", "x\u0301"}), 14, WidthRule::Fixed)) {
    std::ptrdiff_t w = 0;
    for (Char c : row) w += getCharWidth(c);
    EXPECT_LT(w, 14);
  }
}

TEST(Completion, ColumnsMeasureClustersByTheProfile) {
  // A family is 2 columns in tmux, 6 drawn per code point: the pitch follows.
  const char* family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  auto row = [&](const WidthProfile& p) {
    std::vector<Text> r = columnRows(texts({family, "ab"}), 80, {WidthRule::Terminal, p});
    return r.size() == 1 ? str(r[0]) : std::string();
  };
  EXPECT_EQ(row(TmuxProfile), std::string(family) + "  ab");
  EXPECT_EQ(row(PerCodePointProfile), std::string(family) + "  ab");
  std::vector<Text> both = columnRows(texts({family, "ab", "cd"}), 12, {WidthRule::Terminal, TmuxProfile});
  EXPECT_EQ(both.size(), 1u) << "three of pitch 4 fit in 12 in tmux";
  EXPECT_EQ(columnRows(texts({family, "ab", "cd"}), 12, {WidthRule::Terminal, PerCodePointProfile}).size(), 3u)
      << "pitch 8 per code point: one a row";
}

}  // namespace
}  // namespace tamro::detail
