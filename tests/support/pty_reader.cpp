// Reads one line with the process's own console and writes it to file
// descriptor 3. The pseudo-terminal tests run it in a process of its own, so
// that the console it reads is made there, from the terminal it is given.
#include <unistd.h>

#include <string>

#include "tamro/readline.h"

int main() {
  std::string line = tamro::ReadLine();
  return write(3, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
