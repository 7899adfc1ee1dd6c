/* readline-repl: tamro-repl's loop over GNU Readline, for the terminal
   tests that compare the two key by key: reads lines after "> ", echoes
   each as "=> line", keeps them in the history (but those that start with
   a space), and completes the word before the cursor from help, hello,
   history and quit, or from the lines of --words FILE. --history FILE is
   loaded at start. The init file is Readline's own (the tests point
   INPUTRC at the file of the row); bracketed paste is left off so that
   the screens compare.
     usage: readline-repl [--history FILE] [--words FILE] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <readline/history.h>
#include <readline/readline.h>

static char** words;
static size_t wordCount;

/* A copy of `s` that Readline may free. */
static char* copyOf(const char* s) {
  size_t n = strlen(s) + 1;
  char* c = malloc(n);
  if (!c) exit(2);
  memcpy(c, s, n);
  return c;
}

static void addWord(const char* w) {
  words = realloc(words, (wordCount + 1) * sizeof *words);
  if (!words) exit(2);
  words[wordCount++] = copyOf(w);
}

static char* nextWord(const char* text, int state) {
  static size_t i;
  if (state == 0) i = 0;
  size_t n = strlen(text);
  while (i < wordCount) {
    const char* w = words[i++];
    if (strncmp(w, text, n) == 0) return copyOf(w);
  }
  return NULL;
}

static char** complete(const char* text, int start, int end) {
  (void)start;
  (void)end;
  rl_attempted_completion_over = 1; /* no file names */
  return rl_completion_matches(text, nextWord);
}

int main(int argc, char** argv) {
  const char* historyFile = NULL;
  const char* wordsFile = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--history") == 0 && i + 1 < argc) {
      historyFile = argv[++i];
    } else if (strcmp(argv[i], "--words") == 0 && i + 1 < argc) {
      wordsFile = argv[++i];
    } else {
      fprintf(stderr, "usage: readline-repl [--history FILE] [--words FILE]\n");
      return 2;
    }
  }
  if (wordsFile) {
    FILE* f = fopen(wordsFile, "r");
    if (!f) return 2;
    char buf[4096];
    while (fgets(buf, sizeof buf, f)) {
      buf[strcspn(buf, "\r\n")] = 0;
      if (buf[0]) addWord(buf);
    }
    fclose(f);
  } else {
    const char* four[] = {"help", "hello", "history", "quit"};
    for (size_t i = 0; i < 4; ++i) addWord(four[i]);
  }
  rl_readline_name = "tamro-repl";
  rl_attempted_completion_function = complete;
  rl_initialize();
  rl_variable_bind("enable-bracketed-paste", "off");
  using_history();
  if (historyFile) read_history(historyFile);
  for (;;) {
    char* line = readline("> ");
    if (!line) break;
    if (line[0] && line[0] != ' ') add_history(line);
    if (strcmp(line, "quit") == 0) {
      free(line);
      break;
    }
    printf("=> %s\n", line);
    fflush(stdout);
    free(line);
  }
  return 0;
}
