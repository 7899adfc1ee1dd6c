// Grapheme clusters: the property lookup, the cluster scans and the cluster
// widths, over ASCII and over mixed text, in time per code point; with the
// terminal rule's getTerminalCharWidth over the same text to compare.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <span>
#include <vector>

#include "cluster_width.h"
#include "grapheme.h"
#include "width.h"

namespace tamro::bench {
namespace {

// 4096 code points of printable ASCII.
const std::vector<Char>& ascii() {
  // Built on the first call and kept for the life of the program, so every later call returns a
  // reference to the same points. Google Benchmark may run a function several times while it
  // settles on an iteration count, and each of those runs reads the same text.
  static const std::vector<Char> points = [] {
    // The seed is fixed, so runs of the same build measure the same text and their times can be
    // compared.
    std::mt19937 rng(12345);
    std::vector<Char> v;
    for (int i = 0; i < 4096; ++i) v.push_back(std::uniform_int_distribution<Char>(0x20, 0x7E)(rng));
    return v;
  }();
  return points;
}

// About 4096 code points of clusters in the proportions of mixed-language
// text: mostly ASCII, then accented Latin, CJK and Hangul, combining
// sequences, Thai and Devanagari, emoji alone, with skin tones, as flags and
// ZWJ sequences.
const std::vector<Char>& mixed() {
  static const std::vector<Char> points = [] {
    struct Pick {
      std::vector<Char> cluster;  // a code point of it is drawn from [first, first + spread)
      Char spread;
      int weight;
    };
    // Weights count clusters, not code points: they add up to 92, so printable ASCII is 40 draws
    // in 92, while the family emoji, at 2 in 92, adds five code points each time.
    const Pick picks[] = {
        {{0x20}, 0x5F, 40},         {{0xC0}, 0x40, 8},          {{0x4E00}, 0x5000, 14},
        {{0xAC00}, 0x2BA4, 6},      {{'e', 0x0301}, 1, 4},      {{0x1100, 0x1161, 0x11A8}, 1, 2},
        {{0x0E01, 0x0E33}, 1, 2},   {{0x0915, 0x093F}, 4, 4},   {{0x1F600}, 0x40, 4},
        {{0x1F44D, 0x1F3FD}, 1, 2}, {{0x1F1EB, 0x1F1F7}, 1, 2}, {{0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}, 1, 2},
        {{0x2764, 0xFE0F}, 1, 2},
    };
    std::mt19937 rng(12345);
    int total = 0;
    for (const Pick& p : picks) total += p.weight;
    std::vector<Char> v;
    // The size is checked only between clusters, so the last one is kept whole and the text ends
    // with 4096 to 4100 code points.
    while (v.size() < 4096) {
      int w = std::uniform_int_distribution<int>(0, total - 1)(rng);
      // Walks the weights to the pick that w falls in: w = 45 passes the first (45 - 40 = 5) and
      // stops at the second, as 5 < 8. Since w is below the total, the walk ends inside the array.
      const Pick* p = picks;
      while (w >= p->weight) w -= (p++)->weight;
      std::vector<Char> cluster = p->cluster;
      // Only the first code point varies; the rest must stay as they are to join it. A spread of 1
      // adds 0, and the spread of 4 gives 0x0915 to 0x0918, each before 0x093F.
      cluster[0] += std::uniform_int_distribution<Char>(0, p->spread - 1)(rng);
      v.insert(v.end(), cluster.begin(), cluster.end());
    }
    return v;
  }();
  return points;
}

// n is the code points handled in one iteration. The rate is scaled by the iterations and then
// inverted into time per code point: 4096 points in 8.192 microseconds show as 2 ns.
void perCodePoint(benchmark::State& state, std::size_t n) {
  state.counters["per_cp"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_charProperties(benchmark::State& state, const std::vector<Char>& text) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (Char c : text) sum += detail::charProperties(c).bits();
    // Without a use of the sum the compiler could drop the lookups as dead code.
    benchmark::DoNotOptimize(sum);
  }
  perCodePoint(state, text.size());
}

void BM_getTerminalCharWidth(benchmark::State& state, const std::vector<Char>& text) {
  for (auto _ : state) {
    int sum = 0;
    for (Char c : text) sum += detail::getTerminalCharWidth(c);
    benchmark::DoNotOptimize(sum);
  }
  perCodePoint(state, text.size());
}

void BM_nextClusterEnd(benchmark::State& state, const std::vector<Char>& text) {
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  for (auto _ : state) {
    std::ptrdiff_t clusters = 0;
    // Each end is the next start, so the loop finishes only because the scan moves forward on
    // every call.
    for (std::ptrdiff_t pos = 0; pos < size; ++clusters) pos = detail::nextClusterEnd(text, pos);
    benchmark::DoNotOptimize(clusters);
  }
  perCodePoint(state, text.size());
}

void BM_prevClusterStart(benchmark::State& state, const std::vector<Char>& text) {
  for (auto _ : state) {
    std::ptrdiff_t clusters = 0;
    for (auto pos = static_cast<std::ptrdiff_t>(text.size()); pos > 0; ++clusters) {
      pos = detail::prevClusterStart(text, pos);
    }
    benchmark::DoNotOptimize(clusters);
  }
  perCodePoint(state, text.size());
}

void BM_GraphemeBreaker(benchmark::State& state, const std::vector<Char>& text) {
  for (auto _ : state) {
    // The breaker carries state from one code point to the next, so each pass starts with a fresh
    // one.
    detail::GraphemeBreaker b;
    int boundaries = 0;
    for (Char c : text) boundaries += b.next(c) ? 1 : 0;
    benchmark::DoNotOptimize(boundaries);
  }
  perCodePoint(state, text.size());
}

// Cluster by cluster, each one's width: what drawing a line costs.
void BM_clusterWidth(benchmark::State& state, const std::vector<Char>& text, const detail::WidthProfile& profile) {
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  std::span<const Char> s(text);
  for (auto _ : state) {
    int columns = 0;
    for (std::ptrdiff_t pos = 0; pos < size;) {
      std::ptrdiff_t end = detail::nextClusterEnd(s, pos);
      // Signed positions become the unsigned offset and count that subspan takes; the cluster is
      // viewed in place, not copied.
      columns +=
          detail::clusterWidth(s.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)), profile);
      pos = end;
    }
    benchmark::DoNotOptimize(columns);
  }
  perCodePoint(state, text.size());
}

BENCHMARK_CAPTURE(BM_charProperties, ascii, ascii());
BENCHMARK_CAPTURE(BM_charProperties, mixed, mixed());
BENCHMARK_CAPTURE(BM_getTerminalCharWidth, ascii, ascii());
BENCHMARK_CAPTURE(BM_getTerminalCharWidth, mixed, mixed());
BENCHMARK_CAPTURE(BM_GraphemeBreaker, ascii, ascii());
BENCHMARK_CAPTURE(BM_GraphemeBreaker, mixed, mixed());
BENCHMARK_CAPTURE(BM_nextClusterEnd, ascii, ascii());
BENCHMARK_CAPTURE(BM_nextClusterEnd, mixed, mixed());
BENCHMARK_CAPTURE(BM_prevClusterStart, ascii, ascii());
BENCHMARK_CAPTURE(BM_prevClusterStart, mixed, mixed());
BENCHMARK_CAPTURE(BM_clusterWidth, ascii_unicode, ascii(), detail::UnicodeProfile);
// The same mixed text under three profiles, so differences between these figures come from the
// width rule.
BENCHMARK_CAPTURE(BM_clusterWidth, mixed_per_code_point, mixed(), detail::PerCodePointProfile);
BENCHMARK_CAPTURE(BM_clusterWidth, mixed_tmux, mixed(), detail::TmuxProfile);
BENCHMARK_CAPTURE(BM_clusterWidth, mixed_unicode, mixed(), detail::UnicodeProfile);

}  // namespace
}  // namespace tamro::bench
