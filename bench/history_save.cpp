// tamro-bench-history-save: the cost of SaveHistory and of ShareHistory's
// appends, for history_save.py.
//   tamro-bench-history-save save FILE OUT
//     loads FILE (its every line kept), then saves it to OUT; prints the
//     entries, the save's milliseconds and the growth of the peak resident
//     memory over the save in KiB (Linux: the peak is reset after the load).
//   tamro-bench-history-save share FILE PROCESSES LINES
//     forks PROCESSES processes that each add LINES lines to an editor
//     sharing FILE; prints the lines in all and the milliseconds it took.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tamro/readline.h"

namespace {
long statusKiB(const char* field) {
  long kib = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, std::strlen(field)) == 0) kib = std::strtol(line + std::strlen(field), nullptr, 10);
    std::fclose(f);
  }
  return kib;
}

void resetPeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int save(const char* file, const char* out) {
  tamro::SetHistoryCapacity(100'000'000);
  if (!tamro::LoadHistory(file)) return 1;
  resetPeak();
  long before = statusKiB("VmRSS:");
  auto start = std::chrono::steady_clock::now();
  tamro::HistoryFileResult r = tamro::SaveHistory(out);
  double ms = msSince(start);
  if (!r) {
    std::fprintf(stderr, "tamro-bench-history-save: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("%zu %.3f %ld\n", r.entries, ms, statusKiB("VmHWM:") - before);
  return 0;
}

int share(const char* file, int processes, int lines) {
  auto start = std::chrono::steady_clock::now();
  for (int p = 0; p < processes; ++p) {
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      tamro::Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; },
                      [](std::string_view) {});
      if (!e.ShareHistory(file)) _exit(1);
      for (int i = 0; i < lines; ++i) {
        std::string line = "git commit -m 'fix the parser for case " + std::to_string(p) + " " + std::to_string(i);
        e.AddHistory(line);
      }
      _exit(e.GetHistoryFileStatus() ? 0 : 1);
    }
  }
  int failed = 0;
  for (int p = 0; p < processes; ++p) {
    int status = 0;
    wait(&status);
    failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  }
  double ms = msSince(start);
  std::printf("%d %.3f\n", processes * lines, ms);
  return failed == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "save") == 0) return save(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "share") == 0) return share(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: tamro-bench-history-save save FILE OUT | share FILE PROCESSES LINES\n");
  return 2;
}
