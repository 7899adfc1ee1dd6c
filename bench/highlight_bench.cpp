// CPU time and writes per key of typing with colour on and a highlighter,
// beside the same typing with colour off, and the highlighter's own time
// over the same lines: what colour costs is the calls plus the cells drawn
// again, in the one write each key makes.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake_console.h"

namespace tamro::bench {
namespace {

using namespace tamro::test;

// A highlighter of the kind a REPL has: every word of the line that is one
// of its four commands bold.
std::vector<StyledSpan> commandWords(std::string_view line) {
  static const std::string_view Words[] = {"help", "hello", "history", "quit"};
  std::vector<StyledSpan> spans;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    for (std::string_view w : Words)
      if (line.substr(i, end - i) == w) spans.push_back({i, end, Style{.bold = true}});
    i = end + 1;
  }
  return spans;
}

// "hello quit " and so on, n characters: a command word every few keys.
Keys typedLine(int n) {
  std::string s;
  while (static_cast<int>(s.size()) < n) s += "hello say quit ";
  s.resize(static_cast<std::size_t>(n));
  return text(s) + EnterKey;
}

// A hint source of the kind a REPL has: the rest of a command word the
// line's last word starts.
std::string commandHint(std::string_view line, std::size_t cursor) {
  std::string_view word = line.substr(0, cursor);
  word = word.substr(word.find_last_of(' ') + 1);
  for (std::string_view w : {"help", "hello", "history", "quit"})
    if (!word.empty() && w.size() > word.size() && w.starts_with(word)) return std::string(w.substr(word.size()));
  return {};
}

// Typing a line of range(0) characters, each key alone, with range(1): 0
// colour off, 1 colour on with the highlighter, 2 that and a program's hint
// source, 3 those in a view that jumps (as tamro-repl draws).
void BM_TypeHighlighted(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  auto mode = state.range(1);
  FakeSession s;
  if (mode >= 1) {
    setting(s.editor, &detail::Settings::colour, ColourMode::On);
    s.editor.highlighter = std::make_shared<const Highlighter>(commandWords);
  }
  if (mode >= 2) s.editor.hinter = std::make_shared<const Hinter>(commandHint);
  if (mode >= 3) setting(s.editor, &detail::Settings::jumpScroll, true);
  Keys keys = typedLine(n);
  for (const KeyPress& k : keys) s.batch({k});
  s.console.recording = false;
  for (auto _ : state) {
    s.console.rewind();
    benchmark::DoNotOptimize(s.readLine());
  }
  auto perKey = [&](double total) {
    return benchmark::Counter(total / static_cast<double>(keys.size()) / static_cast<double>(state.iterations()));
  };
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["writes/key"] = perKey(static_cast<double>(s.console.writeCount));
  state.counters["bytes/key"] = perKey(static_cast<double>(s.console.byteCount));
}
BENCHMARK(BM_TypeHighlighted)->ArgsProduct({{10, 100}, {0, 1, 2, 3}});

// The highlighter's own time over the lines the typing above gives it, one
// call per key, per key.
void BM_HighlighterAlone(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  std::string full;
  while (full.size() < n) full += "hello say quit ";
  full.resize(n);
  for (auto _ : state) {
    for (std::size_t i = 1; i <= n; ++i) benchmark::DoNotOptimize(commandWords(std::string_view(full).substr(0, i)));
  }
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(n + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HighlighterAlone)->Arg(10)->Arg(100);

}  // namespace
}  // namespace tamro::bench
