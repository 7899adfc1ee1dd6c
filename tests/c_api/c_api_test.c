/* The C interface from a program built as C: lines read in a pseudo-terminal
 * (on Windows, through pipes) with history, a completer with user data and
 * a key bound to a C callback; the history file; errors as codes. The keys
 * are written before the editor reads them, as keys typed ahead are.
 * Prints what failed and exits 1, or exits 0. Built with _XOPEN_SOURCE=600
 * on POSIX, for the pseudo-terminal calls. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tamro/tamro.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

static int failures = 0;

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

/* ---- The terminal: keys in, what was drawn out ---- */

#if defined(_WIN32)
static HANDLE keysIn, keysOut, drawnIn, drawnOut;

static void openTerminal(void) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
  if (!CreatePipe(&keysOut, &keysIn, &sa, 1 << 16) || !CreatePipe(&drawnOut, &drawnIn, &sa, 1 << 16)) {
    fprintf(stderr, "CreatePipe failed\n");
    exit(1);
  }
}
static intptr_t editorInput(void) { return (intptr_t)keysOut; }
static intptr_t editorOutput(void) { return (intptr_t)drawnIn; }
static void typeKeys(const char* keys) {
  DWORD n = 0;
  WriteFile(keysIn, keys, (DWORD)strlen(keys), &n, NULL);
}
/* What was drawn so far, appended to `out` (of `size` bytes). */
static void readDrawn(char* out, size_t size) {
  DWORD avail = 0;
  size_t used = strlen(out);
  while (PeekNamedPipe(drawnOut, NULL, 0, NULL, &avail, NULL) && avail > 0 && used + 1 < size) {
    DWORD n = 0;
    DWORD want = (DWORD)(size - 1 - used) < avail ? (DWORD)(size - 1 - used) : avail;
    if (!ReadFile(drawnOut, out + used, want, &n, NULL) || n == 0) break;
    used += n;
    out[used] = '\0';
  }
}
#else
static int master = -1, slave = -1;

static void openTerminal(void) {
  struct termios t;
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      (slave = open(ptsname(master), O_RDWR | O_NOCTTY)) < 0) {
    perror("pseudo-terminal");
    exit(1);
  }
  /* Keys typed ahead must reach the editor as they were typed, not through
   * the driver's line editing: the driver's own keys are off from the start. */
  tcgetattr(slave, &t);
  t.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
  tcsetattr(slave, TCSANOW, &t);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}
static intptr_t editorInput(void) { return slave; }
static intptr_t editorOutput(void) { return slave; }
static void typeKeys(const char* keys) {
  size_t n = strlen(keys);
  if (write(master, keys, n) != (ssize_t)n) perror("write");
}
static void readDrawn(char* out, size_t size) {
  size_t used = strlen(out);
  ssize_t n;
  while (used + 1 < size && (n = read(master, out + used, size - 1 - used)) > 0) {
    used += (size_t)n;
    out[used] = '\0';
  }
}
#endif

/* ---- The program's completer and key callback ---- */

struct completerCalls {
  int count;
  char lastLine[64];
  size_t lastCursor;
};

static void complete(const char* line, size_t cursor, tamro_completions* completions, void* user) {
  static const char* const commands[] = {"status", "stash", "show"};
  struct completerCalls* calls = (struct completerCalls*)user;
  const char* word = line + cursor;
  size_t i;
  ++calls->count;
  snprintf(calls->lastLine, sizeof calls->lastLine, "%s", line);
  calls->lastCursor = cursor;
  while (word > line && word[-1] != ' ') --word;
  for (i = 0; i < sizeof commands / sizeof commands[0]; ++i) {
    if (strncmp(commands[i], word, (size_t)(line + cursor - word)) == 0) {
      CHECK(tamro_add_completion(completions, commands[i]) == TAMRO_OK);
    }
  }
}

/* A completer told the word's bounds: one candidate with a description for
 * "bra", with no space after it; the bounds it saw in `user`. */
static void completeBranch(const char* line, size_t cursor, size_t wordStart, size_t wordEnd,
                           tamro_completions* completions, void* user) {
  size_t* seen = (size_t*)user;
  (void)line;
  seen[0] = cursor;
  seen[1] = wordStart;
  seen[2] = wordEnd;
  CHECK(tamro_add_candidate(completions, "branch", NULL, "list branches") == TAMRO_OK);
  CHECK(tamro_add_candidate(completions, NULL, NULL, NULL) == TAMRO_EINVAL);
  CHECK(tamro_completions_no_space(completions) == TAMRO_OK);
}

/* Ctrl+T: wraps the word before the cursor in brackets, and says what it saw above the line. */
static int bracket(tamro_buffer* line, void* user) {
  char note[96];
  size_t cursor = tamro_buffer_cursor(line);
  uint32_t character = 0;
  int* presses = (int*)user;
  ++*presses;
  tamro_buffer_key(line, &character, NULL, NULL);
  CHECK(character == TAMRO_CTRL('T'));
  snprintf(note, sizeof note, "saw '%s' at %u", tamro_buffer_text(line), (unsigned)cursor);
  CHECK(tamro_print_above(tamro_buffer_editor(line), note) == TAMRO_OK);
  CHECK(tamro_buffer_insert(line, "]") == TAMRO_OK);
  tamro_buffer_set_cursor(line, 0);
  CHECK(tamro_buffer_insert(line, "[") == TAMRO_OK);
  tamro_buffer_set_cursor(line, tamro_buffer_length(line));
  return TAMRO_CONTINUE;
}

/* Ctrl+X: deletes the first character, then ends the line. */
static int dropFirst(tamro_buffer* line, void* user) {
  (void)user;
  tamro_buffer_set_cursor(line, 0);
  CHECK(tamro_buffer_delete(line, 1) == TAMRO_OK);
  CHECK(tamro_buffer_delete(line, 100) == TAMRO_ERANGE);
  return TAMRO_ENTER;
}

/* ---- Hints, continuation rows, the inputrc and a highlighter ---- */

#if !defined(_WIN32) /* the hint and highlighter are tried on a terminal */
/* "he" is hinted "llo world"; anything else has none. Counts the times it
   gave its hint (the keys may come a read at a time: the line is "h" first). */
static const char* hint(const char* line, size_t cursor, void* user) {
  if (strcmp(line, "he") != 0 || cursor != 2) return NULL;
  ++*(int*)user;
  return "llo world";
}

/* The first byte red. */
static void highlight(const char* line, size_t length, tamro_spans* spans, void* user) {
  tamro_style red = {0, 0, 0, 0, TAMRO_COLOUR_RED, TAMRO_COLOUR_DEFAULT};
  (void)line;
  ++*(int*)user;
  CHECK(tamro_add_span(spans, 1, 0, &red) == TAMRO_EINVAL);
  if (length > 0) CHECK(tamro_add_span(spans, 0, 1, &red) == TAMRO_OK);
}
#endif

/* Input is complete once its brackets are closed. */
static int closed(const char* input, void* user) {
  int depth = 0;
  (void)user;
  for (; *input; ++input) depth += *input == '(' ? 1 : *input == ')' ? -1 : 0;
  return depth <= 0;
}

struct inputrcMessages {
  int count;
  size_t line;
  char file[64];
};

static void inputrcMessage(const char* file, size_t line, const char* text, void* user) {
  struct inputrcMessages* m = (struct inputrcMessages*)user;
  (void)text;
  ++m->count;
  m->line = line;
  snprintf(m->file, sizeof m->file, "%s", file);
}

/* Everything drawn, taken after each line so that the terminal's buffer never fills. */
static char drawn[1 << 16];

static void expectLine(tamro_editor* e, const char* prompt, const char* text, tamro_line_end end) {
  tamro_line line;
  int r = tamro_read_line(e, prompt, &line);
  readDrawn(drawn, sizeof drawn);
  CHECK(r == TAMRO_OK);
  if (r != TAMRO_OK) return;
  if (strcmp(line.text, text) != 0 || line.end != end) {
    fprintf(stderr, "read '%s' (end %d), expected '%s' (end %d)\n", line.text, (int)line.end, text, (int)end);
    ++failures;
  }
  CHECK(line.length == strlen(text));
}

int main(int argc, char** argv) {
  struct completerCalls calls = {0, "", 0};
  size_t bounds[3] = {0, 0, 0};
  int presses = 0;
  const char* historyFile = argc > 1 ? argv[1] : "c_api_test_history";
  size_t entries = 0;
  tamro_editor* e;
  tamro_editor* again;

  openTerminal();
  e = tamro_editor_new_handles(editorInput(), editorOutput());
  CHECK(e != NULL);
  if (!e) return 1;
  CHECK(tamro_bind_all(e) == TAMRO_OK);
  CHECK(tamro_set_completion(e, complete, &calls) == TAMRO_OK);
  CHECK(tamro_bind_key(e, 0, TAMRO_CTRL('T'), 0, bracket, &presses) == TAMRO_OK);
  CHECK(tamro_bind_key(e, 0, TAMRO_CTRL('X'), 0, dropFirst, NULL) == TAMRO_OK);
  CHECK(tamro_history_add(e, "git show") == 1);
  CHECK(tamro_history_add(e, "git show") == 0); /* a repeat of the newest */

  /* Tab completes "st" to what status and stash share, then "sta" + "tu" to status. */
  typeKeys("git st\ttu\t\r");
  expectLine(e, "> ", "git status", TAMRO_ENTERED);
  CHECK(calls.count == 2);
  CHECK(strcmp(calls.lastLine, "git statu") == 0 && calls.lastCursor == 9);
  CHECK(tamro_history_add(e, "git status") == 1);

  /* The completer told the word's bounds, whose answer keeps the space out. */
  CHECK(tamro_set_candidate_completion(e, completeBranch, bounds) == TAMRO_OK);
  CHECK(tamro_set_completion_space(e, 1) == TAMRO_OK);
  typeKeys("git brxx\x1b[D\x1b[D\t\r");
  expectLine(e, "> ", "git branchxx", TAMRO_ENTERED);
  CHECK(bounds[0] == 6 && bounds[1] == 4 && bounds[2] == 8);
  CHECK(tamro_set_completion_space(e, 0) == TAMRO_OK);
  CHECK(tamro_set_completion(e, complete, &calls) == TAMRO_OK);

  /* Up brings the newest entry back; the search finds the older one. */
  typeKeys("\x1b[A\r");
  expectLine(e, "> ", "git status", TAMRO_ENTERED);
  typeKeys("\x12sh\r");
  expectLine(e, "> ", "git show", TAMRO_ENTERED);

  /* The key callbacks: the line and cursor read, text inserted and deleted. */
  typeKeys("ab\x14\r");
  expectLine(e, "> ", "[ab]", TAMRO_ENTERED);
  CHECK(presses == 1);
  typeKeys("xyz\x18");
  expectLine(e, "> ", "yz", TAMRO_ENTERED);
  typeKeys("gone\x03");
  expectLine(e, "> ", "", TAMRO_CANCELLED);
  CHECK(tamro_bind_key(e, 0, TAMRO_CTRL('T'), 0, NULL, NULL) == TAMRO_OK); /* unbound: ignored */
  typeKeys(
      "a\x14"
      "b\r");
  expectLine(e, "> ", "ab", TAMRO_ENTERED);
  CHECK(presses == 1);

  CHECK(strstr(drawn, "> git status") != NULL);
  CHECK(strstr(drawn, "saw 'ab' at 2") != NULL);
  CHECK(strchr(drawn, '\x1b') == NULL); /* never an escape sequence */

  /* The history file, into a second editor. */
  CHECK(tamro_history_save(e, historyFile, &entries) == TAMRO_OK);
  CHECK(entries == tamro_history_size(e));
  again = tamro_editor_new_handles(editorInput(), editorOutput());
  CHECK(tamro_history_set_capacity(again, 1) == TAMRO_OK && tamro_history_get_capacity(again) == 1);
  CHECK(tamro_history_load(again, historyFile, &entries) == TAMRO_OK);
  CHECK(entries == 1 && tamro_history_size(again) == 1); /* the older one dropped */
  CHECK(tamro_bind_all(again) == TAMRO_OK);
  typeKeys("\x1b[A\r");
  expectLine(again, NULL, "git status", TAMRO_ENTERED); /* the newest one kept */
  tamro_editor_free(again);
  remove(historyFile);

  /* Keys by name and macros, continuation rows and an inputrc, on an editor of their own. */
  {
    static const char* const inputrcPath = "c_api_test_inputrc";
    struct inputrcMessages messages = {0, 0, ""};
    char name[8];
    size_t i;
    int found = 0;
    FILE* rc = fopen(inputrcPath, "w");
    tamro_editor* f = tamro_editor_new_handles(editorInput(), editorOutput());
    CHECK(rc != NULL && f != NULL);
    if (rc) {
      fputs("set completion-ignore-case on\nno such line\n\"\\C-b\": end-of-line\n", rc);
      fclose(rc);
    }
    CHECK(tamro_bind_keyseq(f, "\"\\C-t\"", "beginning-of-line") == TAMRO_OK);
    CHECK(tamro_bind_keyseq(f, "Control-t", "no-such-function") == TAMRO_EINVAL);
    CHECK(strstr(tamro_last_error(), "no-such-function") != NULL);
    CHECK(tamro_bind_keyseq(f, NULL, "end-of-line") == TAMRO_EINVAL);
    CHECK(tamro_bind_macro(f, "\"\\C-o\"", "ok") == TAMRO_OK);
    typeKeys(
        "bc\x14"
        "a\x0f\r");
    expectLine(f, NULL, "aokbc", TAMRO_ENTERED);
    for (i = 0; i < tamro_key_function_count(); ++i) found += strcmp(tamro_key_function_name(i), "end-of-line") == 0;
    CHECK(found == 1 && tamro_key_function_name(tamro_key_function_count()) == NULL);

    CHECK(tamro_set_validator(f, closed, NULL) == TAMRO_OK);
    CHECK(tamro_set_continuation_prompt(f, ".. ") == TAMRO_OK);
    typeKeys("(a\rb)\r");
    expectLine(f, "> ", "(a\nb)", TAMRO_ENTERED);
    CHECK(strstr(drawn, ".. b)") != NULL);
    CHECK(tamro_set_validator(f, NULL, NULL) == TAMRO_OK);
    typeKeys("(\r");
    expectLine(f, "> ", "(", TAMRO_ENTERED);

    CHECK(tamro_load_inputrc(f, inputrcPath, inputrcMessage, &messages) == TAMRO_OK);
    CHECK(messages.count == 1 && messages.line == 2 && strcmp(messages.file, inputrcPath) == 0);
    CHECK(tamro_get_completion_ignore_case(f) == 1);
    typeKeys(
        "b\x01"
        "a\x02"
        "c\r"); /* Ctrl+B bound by the file */
    expectLine(f, NULL, "abc", TAMRO_ENTERED);
    CHECK(tamro_load_inputrc(f, "no-such-inputrc", NULL, NULL) == TAMRO_EFILE);
    CHECK(tamro_last_error()[0] != '\0');
    CHECK(tamro_load_inputrc(f, NULL, NULL, NULL) == TAMRO_EINVAL);
#if !defined(_WIN32)
    setenv("INPUTRC", inputrcPath, 1);
    messages.count = 0;
    CHECK(tamro_load_user_inputrc(f, inputrcMessage, &messages) == 1 && messages.count == 1);
#endif
    CHECK(tamro_set_program_name(f, "c-test") == TAMRO_OK);
    CHECK(tamro_get_program_name(f, name, sizeof name) == 6 && strcmp(name, "c-test") == 0);
    CHECK(tamro_set_program_name(f, NULL) == TAMRO_EINVAL);
    tamro_editor_free(f);
    remove(inputrcPath);
    drawn[0] = '\0';
  }

  /* The settings, and errors as codes with a message. */
  CHECK(tamro_set_width_rule(e, TAMRO_WIDTH_TERMINAL) == TAMRO_OK);
  CHECK(tamro_get_width_rule(e) == TAMRO_WIDTH_TERMINAL);
  CHECK(tamro_set_view_width(e, TAMRO_FIT_TERMINAL) == TAMRO_OK && tamro_get_view_width(e) == TAMRO_FIT_TERMINAL);
  CHECK(tamro_set_prompt_width(e, 4) == TAMRO_OK && tamro_get_prompt_width(e) == 4);
  CHECK(tamro_set_view_width(e, 2) == TAMRO_EINVAL);
  CHECK(strstr(tamro_last_error(), "at least 3") != NULL);
  CHECK(tamro_history_save(e, "no-such-directory/history", &entries) == TAMRO_EFILE);
  CHECK(tamro_last_error()[0] != '\0');
  CHECK(tamro_bind_key(e, 0, 'a', TAMRO_KEY_LEFT, bracket, NULL) == TAMRO_EINVAL);
  /* Values outside an enum's or the modifiers' range are refused, and the setting stays as it was. */
  CHECK(tamro_set_width_rule(e, (tamro_width_rule)2) == TAMRO_EINVAL);
  CHECK(strstr(tamro_last_error(), "no such rule") != NULL);
  CHECK(tamro_set_width_rule(e, -1) == TAMRO_EINVAL);
  CHECK(tamro_set_width_rule(e, 0x7FFFFFFF) == TAMRO_EINVAL);
  CHECK(tamro_get_width_rule(e) == TAMRO_WIDTH_TERMINAL);
  CHECK(tamro_bind_key(e, TAMRO_MOD_CTRL << 1, 'a', 0, bracket, NULL) == TAMRO_EINVAL);
  CHECK(tamro_read_line(NULL, "> ", NULL) == TAMRO_EINVAL);
  CHECK(tamro_stop(e) == 0); /* no line is being read */

  /* A line longer than the default capacity, once the capacity allows it. */
  CHECK(tamro_get_line_capacity(e) == 255);
  CHECK(tamro_set_line_capacity(e, 0) == TAMRO_EINVAL);
  CHECK(tamro_set_line_capacity(e, TAMRO_MAX_LINE_CAPACITY + 1) == TAMRO_EINVAL);
  CHECK(tamro_set_line_capacity(e, 400) == TAMRO_OK && tamro_get_line_capacity(e) == 400);
  {
    static char longLine[302];
    memset(longLine, 'x', 300);
    longLine[300] = '\r';
    typeKeys(longLine);
    longLine[300] = '\0';
    expectLine(e, "> ", longLine, TAMRO_ENTERED);
    drawn[0] = '\0';
  }
  /* The other settings: each one's value comes back, and a paste mode outside the enum is refused. */
  CHECK(tamro_set_bracketed_paste(e, TAMRO_PASTE_LINE_ENDS) == TAMRO_OK);
  CHECK(tamro_get_bracketed_paste(e) == TAMRO_PASTE_LINE_ENDS);
  CHECK(tamro_set_bracketed_paste(e, 3) == TAMRO_EINVAL && tamro_get_bracketed_paste(e) == TAMRO_PASTE_LINE_ENDS);
  CHECK(tamro_set_bracketed_paste(e, TAMRO_PASTE_OFF) == TAMRO_OK);
  CHECK(tamro_get_short_drawing(e) == 1 && tamro_set_short_drawing(e, 0) == TAMRO_OK && !tamro_get_short_drawing(e));
  CHECK(tamro_set_redraw_on_resize(e, 1) == TAMRO_OK && tamro_get_redraw_on_resize(e) == 1);
  CHECK(tamro_set_bell_when_full(e, 1) == TAMRO_OK && tamro_get_bell_when_full(e) == 1);
  CHECK(tamro_set_completion_space(e, 1) == TAMRO_OK && tamro_get_completion_space(e) == 1);
  CHECK(tamro_set_history_unique(e, 1) == TAMRO_OK && tamro_get_history_unique(e) == 1);
  CHECK(tamro_set_history_skip_space(e, 1) == TAMRO_OK && tamro_get_history_skip_space(e) == 1);
  CHECK(tamro_history_add(e, " secret") == 0);
  CHECK(tamro_history_add(e, "git show") == 1 && tamro_history_add(e, "ls") == 1);
  CHECK(tamro_history_add(e, "git show") == 1);            /* the older one dropped */
  CHECK(tamro_history_share(e, ".", NULL) == TAMRO_EFILE); /* a directory */
  CHECK(tamro_history_file_status(e, &entries) == TAMRO_OK && entries == 0);
  CHECK(tamro_set_line_capacity(NULL, 10) == TAMRO_EINVAL && tamro_get_short_drawing(NULL) == 0);

#if !defined(_WIN32)
  /* A line read inside the program's own loop: started, then fed as its input comes. */
  {
    tamro_line line;
    int tries = 0;
    int r = 0;
    struct pollfd wait = {0, POLLIN, 0};
    CHECK(tamro_feed(e, &line) == TAMRO_EINVAL); /* none started */
    CHECK(tamro_start_line(e, "$ ") == TAMRO_OK);
    CHECK(tamro_reading(e) == 1);
    CHECK(tamro_start_line(e, "$ ") == TAMRO_EINVAL);
    wait.fd = (int)tamro_wait_handle(e);
    CHECK(wait.fd == slave);
    CHECK(tamro_feed(e, &line) == 0);
    typeKeys("fed\r");
    while (r == 0 && tries++ < 100) {
      poll(&wait, 1, 100);
      r = tamro_feed(e, &line);
    }
    CHECK(r == 1 && strcmp(line.text, "fed") == 0 && line.end == TAMRO_ENTERED);
    CHECK(tamro_reading(e) == 0);
    /* Stopped between two feeds: the next feed says so. */
    CHECK(tamro_start_line(e, "$ ") == TAMRO_OK);
    CHECK(tamro_stop(e) == 1);
    CHECK(tamro_feed(e, &line) == 1 && line.end == TAMRO_STOPPED);
    readDrawn(drawn, sizeof drawn);
    CHECK(strstr(drawn, "$ fed") != NULL);

    /* A hint, asked for once the keys there are handled: Right at the line's end takes it. */
    {
      int hints = 0;
      CHECK(tamro_set_hinter(e, hint, &hints) == TAMRO_OK);
      CHECK(tamro_start_line(e, "$ ") == TAMRO_OK);
      typeKeys("he");
      for (r = 0, tries = 0; hints == 0 && tries++ < 100;) {
        poll(&wait, 1, 100);
        r = tamro_feed(e, &line);
      }
      CHECK(hints > 0);
      typeKeys("\x1b[C\r");
      for (r = 0, tries = 0; r == 0 && tries++ < 100;) {
        poll(&wait, 1, 100);
        r = tamro_feed(e, &line);
      }
      CHECK(r == 1 && strcmp(line.text, "hello world") == 0);
      CHECK(tamro_set_hinter(e, NULL, NULL) == TAMRO_OK);
    }
    /* A highlighter, with colour on: the line drawn with a style. */
    {
      int highlights = 0;
      drawn[0] = '\0';
      CHECK(tamro_set_colour(e, TAMRO_COLOUR_MODE_ON) == TAMRO_OK);
      CHECK(tamro_set_highlighter(e, highlight, &highlights) == TAMRO_OK);
      CHECK(tamro_start_line(e, "$ ") == TAMRO_OK);
      typeKeys("red");
      for (r = 0, tries = 0; highlights == 0 && tries++ < 100;) {
        poll(&wait, 1, 100);
        r = tamro_feed(e, &line);
      }
      typeKeys("\r");
      for (r = 0, tries = 0; r == 0 && tries++ < 100;) {
        poll(&wait, 1, 100);
        r = tamro_feed(e, &line);
      }
      readDrawn(drawn, sizeof drawn);
      CHECK(r == 1 && strcmp(line.text, "red") == 0);
      CHECK(highlights > 0 && strstr(drawn, "\x1b[") != NULL);
      CHECK(tamro_set_highlighter(e, NULL, NULL) == TAMRO_OK);
      CHECK(tamro_set_colour(e, TAMRO_COLOUR_MODE_OFF) == TAMRO_OK);
    }
  }
#endif
  CHECK(strcmp(tamro_version(), "") != 0);
  tamro_editor_free(e);
  tamro_editor_free(NULL);

  if (failures == 0) printf("c_api_test: all passed\n");
  return failures == 0 ? 0 : 1;
}
