// tamro-demo: shows a prompt, reads one line with tamro and echoes it back.
#include <string>

#include "break.h"
#include "tamro/readline.h"

int main() {
  exitOnBreak(2);
  tamro::Print("tamro.ReadLine>");
  std::string s = tamro::ReadLine();
  tamro::Print("Result=" + s + "\n");
  return 0;
}
