// getCharWidth over a mix of code points: the library's bisection over its
// sorted tables against a linear scan of the same tables; and the terminal
// rule's getTerminalCharWidth over the same mix.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <span>
#include <vector>

#include "width.h"

namespace tamro::bench {
namespace {

using detail::CharRange;

// Linear scan of sorted, disjoint ranges, stopping at the first range past `n`.
bool inRangesLinear(std::span<const CharRange> ranges, Char n) {
  for (const CharRange& r : ranges) {
    if (n < r.first) return false;
    if (n <= r.last) return true;
  }
  return false;
}

// getCharWidth's rules with the linear scan in place of the bisection (and
// the same shortcut for what lies below both tables).
int widthLinear(Char n) {
  if (n < 0) return 1;
  if (n == 0) return 0;
  if (n < 0xA1) return 1;
  if (inRangesLinear(detail::zeroWidthRanges(), n)) return 0;
  if (inRangesLinear(detail::ambiguousRanges(), n)) return 2;
  if (n < 0x1100) return 1;
  bool wide = (n >= 0x1100 && n <= 0x115F) || n == 0x2329 || n == 0x232A ||
              (n >= 0x2E80 && n <= 0xA4CF && n != 0x303F) || (n >= 0xAC00 && n <= 0xD7A3) ||
              (n >= 0xF900 && n <= 0xFAFF) || (n >= 0xFE30 && n <= 0xFE6F) || (n >= 0xFF00 && n <= 0xFF60) ||
              (n >= 0xFFE0 && n <= 0xFFE6) || (n >= 0x20000 && n <= 0x2FFFD) || (n >= 0x30000 && n <= 0x3FFFD);
  return wide ? 2 : 1;
}

// 4096 code points in the proportions of mixed-language text: mostly ASCII,
// then Latin-1, Greek and Cyrillic (ambiguous), CJK and Hangul (wide),
// combining marks, box drawing, symbols and emoji.
const std::vector<Char>& mix() {
  static const std::vector<Char> points = [] {
    struct Pick {
      Char first, last;
      int weight;
    };
    const Pick picks[] = {
        {0x20, 0x7E, 40},     {0xA0, 0xFF, 8},       {0x391, 0x3C9, 4},   {0x410, 0x44F, 4},
        {0x4E00, 0x9FFF, 16}, {0xAC00, 0xD7A3, 6},   {0x300, 0x36F, 4},   {0x2500, 0x257F, 4},
        {0x2000, 0x2BFF, 6},  {0x1F300, 0x1FAFF, 4}, {0x0900, 0x0DFF, 4},
    };
    std::mt19937 rng(12345);
    int total = 0;
    for (const Pick& p : picks) total += p.weight;
    std::vector<Char> v;
    for (int i = 0; i < 4096; ++i) {
      int w = std::uniform_int_distribution<int>(0, total - 1)(rng);
      const Pick* p = picks;
      while (w >= p->weight) w -= (p++)->weight;
      v.push_back(std::uniform_int_distribution<Char>(p->first, p->last)(rng));
    }
    return v;
  }();
  return points;
}

void BM_getCharWidth_Bisection(benchmark::State& state) {
  const std::vector<Char>& points = mix();
  for (auto _ : state) {
    int sum = 0;
    for (Char c : points) sum += detail::getCharWidth(c);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_getCharWidth_Bisection);

void BM_getCharWidth_LinearScan(benchmark::State& state) {
  const std::vector<Char>& points = mix();
  for (auto _ : state) {
    int sum = 0;
    for (Char c : points) sum += widthLinear(c);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_getCharWidth_LinearScan);

void BM_getTerminalCharWidth(benchmark::State& state) {
  const std::vector<Char>& points = mix();
  for (auto _ : state) {
    int sum = 0;
    for (Char c : points) sum += detail::getTerminalCharWidth(c);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_getTerminalCharWidth);

}  // namespace

// Both ways give the same width for every code point of the mix and, to be
// sure, for every value from -1 to past the last code point.
bool widthMatchesReference() {
  int checked = 0;
  for (Char c : mix()) {
    if (detail::getCharWidth(c) != widthLinear(c)) {
      std::fprintf(stderr, "getCharWidth(U+%04X) = %d, linear scan says %d\n", static_cast<unsigned>(c),
                   detail::getCharWidth(c), widthLinear(c));
      return false;
    }
    ++checked;
  }
  for (Char c = -1; c <= 0x110000; ++c) {
    if (detail::getCharWidth(c) != widthLinear(c)) {
      std::fprintf(stderr, "getCharWidth(%d) = %d, linear scan says %d\n", c, detail::getCharWidth(c), widthLinear(c));
      return false;
    }
  }
  std::printf("getCharWidth: bisection and linear scan agree on the %d-point mix and on every code point\n", checked);
  return true;
}

}  // namespace tamro::bench
