/* readline-history-load: loads a history file with GNU Readline's
   read_history, as tamro-bench-history-load does with LoadHistory, for a
   side-by-side figure: the entries kept, how long the load took and the
   peak resident memory in KiB. A capacity stifles the history to that many
   entries.
     usage: readline-history-load [FILE [CAPACITY]] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <readline/history.h>

static long peak_kib(void) {
  long kib = 0;
  FILE* f = fopen("/proc/self/status", "r");
  if (f) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    fclose(f);
  }
  return kib;
}

int main(int argc, char** argv) {
  using_history();
  if (argc > 2) stifle_history(atoi(argv[2]));
  if (argc < 2) {
    printf("%d 0 %ld\n", history_length, peak_kib());
    return 0;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int err = read_history(argv[1]);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (err != 0) {
    fprintf(stderr, "readline-history-load: %s: %s\n", argv[1], strerror(err));
    return 1;
  }
  double ms = (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
  printf("%d %.3f %ld\n", history_length, ms, peak_kib());
  return 0;
}
