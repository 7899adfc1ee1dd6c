// tamro-stream-order: reads lines after the prompt "> " on the default
// editor until input ends and answers each through the program's own
// standard output, never flushed by the program: with std::cout (no
// argument), with std::cout unsynchronised from stdio (--unsynced), or with
// printf (--printf).
#include <cstdio>
#include <iostream>
#include <string_view>

#include "tamro/readline.h"

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--unsynced") std::ios_base::sync_with_stdio(false);
  std::cout << "ready\n";
  for (;;) {
    tamro::LineResult r = tamro::GetLine("> ");
    if (r.end == tamro::LineEnd::InputEnded) break;
    if (mode == "--printf") {
      std::printf("reply: %s\n", r.text.c_str());
    } else {
      std::cout << "reply: " << r.text << '\n';
    }
  }
  return 0;
}
