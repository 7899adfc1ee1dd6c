// The history store: adding entries to a full history, the reverse search
// over many entries, and loading a history file.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "files.h"
#include "history_store.h"
#include "tamro/history.h"
#include "utf.h"

namespace tamro::bench {
namespace {

using detail::History;

// Entry `i`: a 52-character command line, different for every i.
std::string entryText(std::size_t i) {
  std::string s = "git commit -m 'fix the parser for case " + std::to_string(i);
  s.resize(52, '.');
  return s;
}

History filled(std::size_t n) {
  History h;
  h.setCapacity(n);
  for (std::size_t i = 0; i < n; ++i) h.add(entryText(i));
  return h;
}

// Adding to a full history of 1000: each add drops the oldest.
void BM_HistoryAdd(benchmark::State& state) {
  History h = filled(History::DefaultCapacity);
  std::size_t i = History::DefaultCapacity;
  for (auto _ : state) benchmark::DoNotOptimize(h.add(entryText(i++)));
}
BENCHMARK(BM_HistoryAdd);

// The heap a full history of 1000 52-character entries takes, per entry
// (where the C library can tell: glibc).
void BM_HistoryBytesPerEntry(benchmark::State& state) {
#if defined(__GLIBC__)
  double bytes = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    History h = filled(History::DefaultCapacity);
    bytes = static_cast<double>(mallinfo2().uordblks - before) / History::DefaultCapacity;
    benchmark::DoNotOptimize(h.size());
  }
  state.counters["bytes/entry"] = bytes;
#else
  state.SkipWithError("no heap statistics here");
  for (auto _ : state) {
  }
#endif
}
BENCHMARK(BM_HistoryBytesPerEntry)->Iterations(3);

// A search that finds nothing reads every entry: time per entry read, for
// a needle whose first character is in every entry twice ("case x") and
// one whose first character is in none ("zq").
void searchMiss(benchmark::State& state, std::string_view text) {
  auto n = static_cast<std::size_t>(state.range(0));
  History h = filled(n);
  std::vector<Char> needle = detail::decodeUtf8(text);
  for (auto _ : state) benchmark::DoNotOptimize(h.findBefore(needle, h.size()));
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_HistorySearchMiss(benchmark::State& state) { searchMiss(state, "case x"); }
BENCHMARK(BM_HistorySearchMiss)->Arg(1000)->Arg(100000);
void BM_HistorySearchMissRare(benchmark::State& state) { searchMiss(state, "zq"); }
BENCHMARK(BM_HistorySearchMissRare)->Arg(100000);

// A file of n lines like the entries above, written once.
std::string historyFile(std::size_t n) {
  std::string path = (std::filesystem::temp_directory_path() / ("tamro-bench-history-" + std::to_string(n))).string();
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < n; ++i) out << entryText(i) << '\n';
  }
  return path;
}

// Loading a file of n lines into a history of the default capacity.
void BM_HistoryLoad(benchmark::State& state) {
  std::string path = historyFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    History h;
    benchmark::DoNotOptimize(detail::loadHistoryFile(h, path));
  }
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HistoryLoad)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamro::bench
