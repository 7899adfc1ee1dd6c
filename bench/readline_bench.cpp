// CPU time per key of ReadLine on an in-memory console, each key arriving in
// a batch of its own as when typed: typing ASCII, typing width-2 characters
// and a long editing session, at several line lengths.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_console.h"
#include "prompt.h"

namespace tamro::bench {
namespace {

using namespace tamro::test;

// How the editor measures text: the fixed rule (the default), or the
// terminal rule by a width profile.
enum Measure { Fixed, PerCodePoint, Tmux, Unicode };

// Runs ReadLine over `keys` (which end with Enter) and reports per key: CPU
// time, console writes and bytes written.
// `setUp` readies the editor first.
void runLine(benchmark::State& state, const Keys& keys, std::size_t expectedLength, Measure measure = Fixed,
             const std::function<void(FakeSession&)>& setUp = {}) {
  // The same batches on every pass, one key each as when typed; what is
  // written is counted, not kept, so only the editor's own work is measured.
  FakeSession s;  // kept across lines, as the process's own is
  if (setUp) setUp(s);
  if (measure != Fixed) {
    const WidthProfile profiles[] = {PerCodePointProfile, TmuxProfile, UnicodeProfile};
    setting(s.editor, &detail::Settings::widthRule, WidthRule::Terminal);
    setting(s.editor, &detail::Settings::widthProfile, profiles[measure - PerCodePoint]);
  }
  for (const KeyPress& k : keys) s.batch({k});
  s.console.recording = false;
  std::size_t length = 0;
  for (auto _ : state) {
    s.console.rewind();
    std::string line = s.readLine();
    length = detail::decodeUtf8(line).size();
    benchmark::DoNotOptimize(line);
  }
  if (length != expectedLength) state.SkipWithError("the script did not leave the expected line");
  auto perKey = [&](double total) {
    return benchmark::Counter(total / static_cast<double>(keys.size()) / static_cast<double>(state.iterations()));
  };
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["writes/key"] = perKey(static_cast<double>(s.console.writeCount));
  state.counters["bytes/key"] = perKey(static_cast<double>(s.console.byteCount));
}

std::string asciiString(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}
Keys asciiText(int n) { return text(asciiString(n)); }

// Typing n ASCII characters at the end of the line, then Enter.
void BM_TypeAscii(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  runLine(state, asciiText(n) + EnterKey, static_cast<std::size_t>(n));
}
BENCHMARK(BM_TypeAscii)->Arg(10)->Arg(100)->Arg(255);

// Typing n ASCII characters under the terminal rule, by each width profile
// (the second argument: 1 per code point, 2 tmux, 3 Unicode's clusters).
void BM_TypeAsciiTerminal(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  runLine(state, asciiText(n) + EnterKey, static_cast<std::size_t>(n), static_cast<Measure>(state.range(1)));
}
BENCHMARK(BM_TypeAsciiTerminal)->ArgsProduct({{10, 100, 255}, {PerCodePoint, Tmux, Unicode}});

// Typing n width-2 characters (half as many as ASCII for the same columns).
void BM_TypeWide(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  runLine(state, text(rep(W, n)) + EnterKey, static_cast<std::size_t>(n));
}
BENCHMARK(BM_TypeWide)->Arg(5)->Arg(50)->Arg(127);

// Typing n ASCII characters at the end with a hint after the line: from a
// history of 1000 entries whose oldest is the one that starts with the line
// (every key looks through them all), or from a program's hinter that gives
// the rest of a text of its own (the second argument: 0 history, 1 hinter).
// Each key types the hint's next character: the key alone is written.
void BM_TypeHinted(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  Keys keys = asciiText(n) + EnterKey;
  std::string whole = asciiString(n) + " and the rest";
  runLine(state, keys, static_cast<std::size_t>(n), Fixed, [&](FakeSession& s) {
    if (state.range(1) == 0) {
      s.editor.history.add(whole);
      for (int i = 0; i < 999; ++i) s.editor.history.add("entry " + std::to_string(i));
      setting(s.editor, &detail::Settings::historyHints, true);
    } else {
      s.editor.hinter = std::make_shared<const Hinter>([whole](std::string_view line, std::size_t) {
        return whole.starts_with(line) ? whole.substr(line.size()) : std::string();
      });
    }
  });
}
BENCHMARK(BM_TypeHinted)->ArgsProduct({{10, 100, 255}, {0, 1}});

// Types n characters, then Home, Right across the line, Home, Right to the
// middle, five inserts, five Backspaces and five Deletes there, End and
// Backspace until the line is empty.
void BM_EditSession(benchmark::State& state) {
  auto n = static_cast<int>(state.range(0));
  Keys keys = asciiText(n) + HomeKey + times(n, RightKey) + HomeKey + times(n / 2, RightKey) + text("12345") +
              times(5, BackspaceKey) + times(5, DeleteKey) + EndKey + times(n - 5, BackspaceKey) + EnterKey;
  runLine(state, keys, 0);
}
BENCHMARK(BM_EditSession)->Arg(10)->Arg(100)->Arg(255);

// A key at the end of a line of n characters (capacity 65,535): a character
// typed and taken back with Backspace, each its own undo step, so that the
// line keeps its length. The line is placed, not typed; nothing is drawn
// but the keys.
void BM_KeyOnLongLine(benchmark::State& state) {
  auto n = static_cast<std::ptrdiff_t>(state.range(0));
  LineSession line;
  setting(line.editor, &detail::Settings::lineCapacity, std::size_t{65535});
  detail::startLine(line.line);
  detail::Text chars = detail::decodeUtf8(asciiString(static_cast<int>(n)));
  detail::placeLine(line.access(), chars, n);
  line.console.recording = false;
  for (auto _ : state) {
    line.press(KeyPress{'x', 'X'});
    line.press(BackspaceKey);
  }
  if (line.state().length != n) state.SkipWithError("the line did not keep its length");
  state.counters["per_key"] =
      benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyOnLongLine)->Arg(80)->Arg(1000)->Arg(10000)->Arg(60000);

}  // namespace
}  // namespace tamro::bench
