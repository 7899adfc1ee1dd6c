// tamro-bench-history-load: loads a history file with LoadHistory and prints
// the entries kept, how long the load took and the process's peak resident
// memory in KiB (Linux's VmHWM: this program's own, not the forked parent's
// that the rusage figures would include), for history_load.py. Without a
// file it only starts and ends: the baseline that growth is measured from.
//   usage: tamro-bench-history-load [FILE [CAPACITY]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tamro/readline.h"

namespace {
long peakKiB() {
  long kib = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
  }
  return kib;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) tamro::SetHistoryCapacity(std::strtoull(argv[2], nullptr, 10));
  if (argc < 2) {
    std::printf("%zu 0 %ld\n", tamro::GetHistorySize(), peakKiB());
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  tamro::HistoryFileResult r = tamro::LoadHistory(argv[1]);
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  if (!r) {
    std::fprintf(stderr, "tamro-bench-history-load: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("%zu %.3f %ld\n", tamro::GetHistorySize(), took.count(), peakKiB());
  return 0;
}
