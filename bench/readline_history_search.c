/* readline-history-search: GNU Readline's reverse search over a history
   that holds no match, beside tamro-bench's BM_HistorySearchMiss, for
   history_search.py. Loads FILE with read_history, then for each NEEDLE
   searches backward from the newest entry with history_search (the
   substring search behind Ctrl+R) again and again, until 0.5 s of CPU time
   have passed and at least 3 times, and prints a line
     NS_PER_ENTRY REPETITIONS ENTRIES NEEDLE
   with the CPU nanoseconds per entry read (CPU time, as Google Benchmark's
   rate counters take it).
     usage: readline-history-search FILE NEEDLE... */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <readline/history.h>

static double cpu_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* Puts the search at the end of the history, so that a backward search
   starts at the newest entry; 0 if Readline refused the position. */
static int from_newest(void) { return history_set_pos(history_length) && where_history() == history_length; }

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: readline-history-search FILE NEEDLE...\n");
    return 2;
  }
  using_history();
  int err = read_history(argv[1]);
  if (err != 0) {
    fprintf(stderr, "readline-history-search: %s: %s\n", argv[1], strerror(err));
    return 1;
  }
  if (history_length == 0) {
    fprintf(stderr, "readline-history-search: %s: no entries\n", argv[1]);
    return 1;
  }
  /* The newest entry is found where it is: the search starts there, not at
     some earlier entry, and so a miss has read every entry (history_search
     gives -1 only once it has gone past the oldest). */
  HIST_ENTRY** entries = history_list();
  const char* newest = entries[history_length - 1]->line;
  if (!from_newest() || *newest == '\0' || history_search(newest, -1) < 0 || where_history() != history_length - 1) {
    fprintf(stderr, "readline-history-search: a backward search does not start at the newest entry\n");
    return 1;
  }
  for (int a = 2; a < argc; ++a) {
    const char* needle = argv[a];
    if (*needle == '\0') {
      fprintf(stderr, "readline-history-search: an empty needle matches every entry\n");
      return 1;
    }
    long repetitions = 0;
    double start = cpu_ns();
    double elapsed = 0;
    do {
      if (!from_newest()) {
        fprintf(stderr, "readline-history-search: cannot set the history position\n");
        return 1;
      }
      int found = history_search(needle, -1);
      if (found != -1) {
        fprintf(stderr, "readline-history-search: \"%s\" is in entry %d: not a miss\n", needle, where_history());
        return 1;
      }
      ++repetitions;
      elapsed = cpu_ns() - start;
    } while (repetitions < 3 || elapsed < 0.5e9);
    printf("%.4f %ld %d %s\n", elapsed / ((double)repetitions * history_length), repetitions, history_length, needle);
  }
  return 0;
}
