// tamro-example: asks for names until input ends. Tab accepts a name as
// Enter does, and Up and Down are made inert explicitly (there is no history).
// `tamro-example --version` prints the version of tamro it was built with.
#include <string>
#include <string_view>

#include "tamro/readline.h"  // tamro::Version too

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    tamro::Print(std::string(tamro::Version) + "\n");
    return 0;
  }

  tamro::KeyMap[0x09] = tamro::KeyFuncEnter;             // Tab, bound by its character
  tamro::ZeroMap[tamro::vk::Up] = tamro::KeyFuncPass;    // keys without a character
  tamro::ZeroMap[tamro::vk::Down] = tamro::KeyFuncPass;  // are bound by virtual key code

  for (;;) {
    tamro::Print("name> ");
    std::string name = tamro::ReadLine();
    if (name.empty() && tamro::InputEnded()) break;
    tamro::Print("hello, " + name + "\n");
  }
  return 0;
}
