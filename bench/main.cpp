// tamro-bench: checks the width reference against the library, then runs the benchmarks.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace tamro::bench {
bool widthMatchesReference();
}

int main(int argc, char** argv) {
  if (!tamro::bench::widthMatchesReference()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
