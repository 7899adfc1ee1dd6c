// Reads one line with the process's own console and writes it to file
// descriptor 3. The pseudo-terminal tests run it in a process of its own, so
// that the console it reads is made there, from the terminal it is given.
// With --short it draws as a program that turns short drawing and
// bracketed paste on does.
#include <unistd.h>

#include <string>
#include <string_view>

#include "tamro/readline.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--short") {
    tamro::SetShortDrawing(true);
    tamro::SetBracketedPaste(tamro::BracketedPaste::LineEndsAsSpaces);
  }
  std::string line = tamro::ReadLine();
  return write(3, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
