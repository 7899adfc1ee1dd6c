// tamro-bench-feed: an editor over its standard input and output as
// descriptors of the program's own (Editor(0, 1), so not the process's
// console), read in a poll loop with StartLine and Feed, as a server reads
// each of its clients: what feed_syscalls.py counts the system calls of, on
// a pseudo-terminal and on a socket. Reads lines until input ends.
#include <poll.h>

#include <chrono>

#include "tamro/readline.h"

int main() {
  tamro::Editor editor(0, 1);
  editor.StartLine("> ");
  for (;;) {
    pollfd p{static_cast<int>(editor.WaitHandle()), POLLIN, 0};
    auto in = editor.WakeIn();
    poll(&p, 1, in ? static_cast<int>(in->count()) : -1);
    if (auto line = editor.Feed()) {
      if (line->end == tamro::LineEnd::InputEnded) return 0;
      editor.StartLine("> ");
    }
  }
}
