// tamro-bench-typing: the two programs typing_cpu.py compares on a
// pseudo-terminal. `echo` is the least a program that reads keys can do: the
// terminal in raw mode, one byte read and written back at a time. `readline`
// reads lines with ReadLine after a prompt "> " until input ends;
// `readline-terminal` does the same with the terminal width rule and a view
// that fits the terminal; `readline-long` with lines of up to 65,535
// characters (paste_time.py).
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "tamro/readline.h"

namespace {

int echoLoop() {
  termios user{};
  if (tcgetattr(STDIN_FILENO, &user) != 0) return 1;
  termios raw = user;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != 0x04) {
    if (write(STDOUT_FILENO, &c, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &user);
  return 0;
}

int readLines() {
  while (!tamro::InputEnded()) {
    tamro::Print("> ");  // after the last line has given the terminal back
    tamro::ReadLine();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "echo") return echoLoop();
  if (mode == "readline") return readLines();
  if (mode == "readline-terminal") {
    tamro::SetWidthRule(tamro::WidthRule::Terminal);
    tamro::SetViewWidth(tamro::FitTerminal);
    return readLines();
  }
  if (mode == "readline-long") {
    tamro::SetLineCapacity(65535);
    return readLines();
  }
  std::fputs("usage: tamro-bench-typing echo|readline|readline-terminal|readline-long\n", stderr);
  return 2;
}
