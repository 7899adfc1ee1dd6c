/*
 * SIGINT and SIGQUIT end the process from inside their shared handler.
 */
#include <signal.h>
#include <unistd.h>

#include "break.h"

namespace {
volatile sig_atomic_t g_status = 2;
// _exit is async-signal-safe; exit would run atexit handlers and flush stdio.
void onBreak(int) { _exit(g_status); }
}  // namespace

void exitOnBreak(int status) {
  g_status = status;
  struct sigaction sa = {};
  sa.sa_handler = onBreak;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}
