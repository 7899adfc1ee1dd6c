/* readline-callback: GNU Readline's callback interface in a poll loop, the
   counterpart of tamro-bench-feed for feed_syscalls.py: lines read after a
   prompt "> " until input ends, a character handed to Readline each time
   poll says standard input is readable. Bracketed paste, the meta key and
   the keypad are off, as in readline-typing.
     usage: readline-callback */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>

#include <readline/readline.h>

static int g_done = 0;

static void onLine(char* line) {
  if (!line) {
    g_done = 1;
    rl_callback_handler_remove();
    return;
  }
  free(line);
}

int main(void) {
  rl_initialize();
  rl_variable_bind("enable-bracketed-paste", "off");
  rl_variable_bind("enable-meta-key", "off");
  rl_variable_bind("enable-keypad", "off");
  rl_callback_handler_install("> ", onLine);
  while (!g_done) {
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    rl_callback_read_char();
  }
  return 0;
}
