/* readline-history-save: loads a history file with GNU Readline's
   read_history and writes it with write_history, as
   tamro-bench-history-save's "save" does with LoadHistory and SaveHistory:
   the entries, the write's milliseconds and the growth of the peak resident
   memory over it in KiB. Also "share": PROCESSES processes that each add
   LINES lines with add_history and append_history(1, FILE), which takes no
   lock (the nearest Readline has to a shared file).
     usage: readline-history-save save FILE OUT | share FILE PROCESSES LINES */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <readline/history.h>

static long status_kib(const char* field) {
  long kib = 0;
  FILE* f = fopen("/proc/self/status", "r");
  if (f) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (strncmp(line, field, strlen(field)) == 0) kib = strtol(line + strlen(field), NULL, 10);
    fclose(f);
  }
  return kib;
}

static double ms_since(const struct timespec* start) {
  struct timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (double)(end.tv_sec - start->tv_sec) * 1e3 + (double)(end.tv_nsec - start->tv_nsec) / 1e6;
}

int main(int argc, char** argv) {
  struct timespec start;
  using_history();
  if (argc == 4 && strcmp(argv[1], "save") == 0) {
    if (read_history(argv[2]) != 0) return 1;
    FILE* clear = fopen("/proc/self/clear_refs", "w");
    if (clear) {
      fputs("5", clear);
      fclose(clear);
    }
    long before = status_kib("VmRSS:");
    clock_gettime(CLOCK_MONOTONIC, &start);
    int err = write_history(argv[3]);
    double ms = ms_since(&start);
    if (err != 0) return 1;
    printf("%d %.3f %ld\n", history_length, ms, status_kib("VmHWM:") - before);
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "share") == 0) {
    int processes = atoi(argv[3]), lines = atoi(argv[4]);
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int p = 0; p < processes; ++p) {
      pid_t pid = fork();
      if (pid < 0) return 1;
      if (pid == 0) {
        char line[128];
        for (int i = 0; i < lines; ++i) {
          snprintf(line, sizeof line, "git commit -m 'fix the parser for case %d %d", p, i);
          add_history(line);
          if (append_history(1, argv[2]) != 0) _exit(1);
        }
        _exit(0);
      }
    }
    for (int p = 0; p < processes; ++p) wait(NULL);
    printf("%d %.3f\n", processes * lines, ms_since(&start));
    return 0;
  }
  fprintf(stderr, "usage: readline-history-save save FILE OUT | share FILE PROCESSES LINES\n");
  return 2;
}
