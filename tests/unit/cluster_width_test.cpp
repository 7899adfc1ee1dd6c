// Cluster widths by profile: how each preset splits a cluster into cells and
// how wide it draws them, against what tmux 3.3a and pyte showed.
#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <string>
#include <vector>

#include "cluster_width.h"
#include "grapheme.h"
#include "width.h"

namespace {

using tamro::Char;
using tamro::detail::clusterWidth;
using tamro::detail::PerCodePointProfile;
using tamro::detail::TmuxProfile;
using tamro::detail::UnicodeProfile;
using tamro::detail::WidthProfile;

// The cells' widths joined by '+': "2+2" for two cells of two columns.
std::string cells(const std::vector<Char>& cluster, const WidthProfile& profile) {
  std::span<const Char> s(cluster);
  std::string out;
  const auto size = static_cast<std::ptrdiff_t>(s.size());
  for (std::ptrdiff_t pos = 0; pos < size;) {
    tamro::detail::Cell cell = tamro::detail::nextCell(s, pos, profile);
    if (cell.end <= pos) return "no progress at " + std::to_string(pos);
    if (!out.empty()) out += "+";
    out += std::to_string(cell.width);
    pos = cell.end;
  }
  return out;
}

int sum(const std::string& cellWidths) {
  int total = 0;
  for (char c : cellWidths) {
    if (c != '+') total += c - '0';
  }
  return total;
}

struct ClusterCase {
  const char* what;
  std::vector<Char> cluster;
  const char* perCodePoint;
  const char* tmux;
  const char* unicode;
};

// The per-code-point and tmux columns are what pyte 0.8.0 (wcwidth 0.2.5,
// fed one code point at a time) and tmux 3.3a showed, in sum, but where a
// comment says otherwise (tools/measure_cluster_widths.py prints them).
const ClusterCase kCases[] = {
    {"a", {'a'}, "1", "1", "1"},
    {"é precomposed, ambiguous", {0x00E9}, "1", "1", "1"},
    {"α, ambiguous", {0x03B1}, "1", "1", "1"},
    {"e + two combining marks", {'e', 0x0301, 0x0308}, "1", "1", "1"},
    // pyte: 4, wcwidth 0.2.5 gives the medial and final jamo a column each.
    {"Hangul jamo L V T", {0x1100, 0x1161, 0x11A8}, "2", "2", "2"},
    {"Thai กำ: SARA AM spaces", {0x0E01, 0x0E33}, "1+1", "1+1", "1"},
    {"Devanagari षि: a spacing vowel sign", {0x0937, 0x093F}, "1+1", "1+1", "1"},
    {"中", {0x4E2D}, "2", "2", "2"},
    {"👍🏽 thumbs up, skin tone", {0x1F44D, 0x1F3FD}, "2+2", "2+2", "2"},
    {"☝🏽 text-default base, skin tone", {0x261D, 0x1F3FD}, "1+2", "1+2", "2"},
    {"a + skin tone: no modifier base", {'a', 0x1F3FD}, "1+2", "1+2", "1"},
    {"👍 + U+FE0F: wide already", {0x1F44D, 0xFE0F}, "2", "2", "2"},
    {"❤ alone", {0x2764}, "1", "1", "1"},
    {"❤️ U+2764 U+FE0F", {0x2764, 0xFE0F}, "1", "1", "2"},
    {"1️⃣ keycap", {'1', 0xFE0F, 0x20E3}, "1", "1", "2"},
    // pyte: 1, wcwidth 0.2.5 gives regional indicators one column.
    {"🇫 a lone regional indicator", {0x1F1EB}, "2", "1", "2"},
    // pyte: 2.
    {"🇫🇷 flag", {0x1F1EB, 0x1F1F7}, "2+2", "2", "2"},
    {"👨‍👩‍👧 family", {0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}, "2+2+2", "2", "2"},
    {"❤️‍🔥 heart on fire", {0x2764, 0xFE0F, 0x200D, 0x1F525}, "1+2", "1", "2"},
    {"❤‍🔥 without U+FE0F", {0x2764, 0x200D, 0x1F525}, "1+2", "1", "1"},
    {"🏳️‍🌈 rainbow flag", {0x1F3F3, 0xFE0F, 0x200D, 0x1F308}, "1+2", "1", "2"},
    {"👩🏽‍💻 skin tone inside a ZWJ sequence", {0x1F469, 0x1F3FD, 0x200D, 0x1F4BB}, "2+2+2", "2+2", "2"},
    {"a + ZWJ", {'a', 0x200D}, "1", "1", "1"},
    // pyte and tmux: 2, both give U+0600 a column; the terminal rule gives
    // format characters none.
    {"Prepend U+0600 + a", {0x0600, 'a'}, "0+1", "0+1", "1"},
    {"a lone combining mark", {0x0301}, "0", "0", "0"},
    {"CR LF: two placeholders", {'\r', '\n'}, "1+1", "1+1", "1+1"},
};

TEST(ClusterWidth, PresetsCellByCell) {
  const std::pair<const char*, WidthProfile> presets[] = {
      {"per code point", PerCodePointProfile}, {"tmux", TmuxProfile}, {"unicode", UnicodeProfile}};
  for (const ClusterCase& c : kCases) {
    const char* want[] = {c.perCodePoint, c.tmux, c.unicode};
    ASSERT_EQ(tamro::detail::nextClusterEnd(c.cluster, 0), static_cast<std::ptrdiff_t>(c.cluster.size()))
        << c.what << " is not one cluster";
    for (std::size_t i = 0; i < std::size(presets); ++i) {
      EXPECT_EQ(cells(c.cluster, presets[i].second), want[i]) << c.what << ", " << presets[i].first;
      EXPECT_EQ(clusterWidth(c.cluster, presets[i].second), sum(want[i])) << c.what << ", " << presets[i].first;
    }
  }
}

TEST(ClusterWidth, AmbiguousTwoColumns) {
  struct Case {
    const char* what;
    std::vector<Char> cluster;
    int width;  // under every preset
  };
  const Case cases[] = {
      {"é", {0x00E9}, 2},
      {"α", {0x03B1}, 2},
      {"ü + combining diaeresis: the base counts", {0x00FC, 0x0308}, 2},
      {"①", {0x2460}, 2},
      {"private use", {0xE000}, 2},
      {"e: not ambiguous", {'e', 0x0301}, 1},
      {"中: wide already", {0x4E2D}, 2},
      {"a combining mark is ambiguous but takes no column", {0x0300}, 0},
  };
  for (WidthProfile p : {PerCodePointProfile, TmuxProfile, UnicodeProfile}) {
    p.ambiguousWidth = 2;
    for (const Case& c : cases) EXPECT_EQ(clusterWidth(c.cluster, p), c.width) << c.what;
  }
}

// A cluster of one code point is as wide as the terminal rule says, under
// every preset but for tmux's lone regional indicators; with wide ambiguous
// characters, those the rule gives one column take two.
TEST(ClusterWidth, OneCodePointAsTheTerminalRule) {
  int mismatches = 0;
  for (Char c = 0; c <= 0x10FFFF; ++c) {
    const Char one[] = {c};
    int rule = tamro::detail::getTerminalCharWidth(c);
    auto props = tamro::detail::charProperties(c);
    int wide = rule == 1 && props.eastAsianAmbiguous() ? 2 : rule;
    int tmux = props.graphemeBreak() == tamro::detail::GraphemeBreak::RegionalIndicator ? 1 : rule;
    WidthProfile wideAmbiguous = UnicodeProfile;
    wideAmbiguous.ambiguousWidth = 2;
    bool same = clusterWidth(one, PerCodePointProfile) == rule && clusterWidth(one, TmuxProfile) == tmux &&
                clusterWidth(one, wideAmbiguous) == wide;
    if (!same && ++mismatches <= 10) ADD_FAILURE() << "U+" << std::hex << c;
  }
  EXPECT_EQ(mismatches, 0);
}

// Per code point, a text's clusters sum to the terminal rule's widths of its
// code points, however the clusters are cut.
TEST(ClusterWidth, PerCodePointSumsTheTerminalRule) {
  const std::vector<Char> text{'e',     0x0301,  0x1F1EB, 0x1F1F7, 0x1F1E9, 0x1F468, 0x200D, 0x1F469, 0x1100,
                               0x1161,  0x11A8,  0x0E01,  0x0E33,  '\r',    '\n',    0x2764, 0xFE0F,  0x0600,
                               0x1F44D, 0x1F3FD, 0x4E2D,  0x00E9,  0,       0x00AD,  -3,     0x110000};
  int want = 0;
  for (Char c : text) want += tamro::detail::getTerminalCharWidth(c);
  int got = 0;
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  for (std::ptrdiff_t pos = 0; pos < size;) {
    std::ptrdiff_t end = tamro::detail::nextClusterEnd(text, pos);
    got += clusterWidth(
        std::span<const Char>(text).subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)),
        PerCodePointProfile);
    pos = end;
  }
  EXPECT_EQ(got, want);
}

}  // namespace
