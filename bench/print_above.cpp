// tamro-bench-print-above: the bytes PrintAbove writes for a 38-character
// line over a 30-character line after the prompt "> ", with short drawing
// off (the default editor's drawing) and on, on an editor over functions of
// its own. Prints one figure a line.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "tamro/readline.h"

namespace {

std::size_t printAboveBytes(bool shortDrawing) {
  std::size_t written = 0;
  tamro::Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return 0; },
                  [&written](std::string_view bytes) { written += bytes.size(); });
  e.SetShortDrawing(shortDrawing);
  e.StartLine("> ");
  e.Feed(std::string(30, 'x'));
  written = 0;
  e.PrintAbove(std::string(38, 'y'));
  return written;
}

}  // namespace

int main() {
  std::printf("PrintAbove of 38 characters over a 30-character line, bytes written:\n");
  std::printf("  short drawing off  %4zu\n", printAboveBytes(false));
  std::printf("  short drawing on   %4zu   (GNU Readline: 83, per the issue's measurement; 1.5x = 124)\n",
              printAboveBytes(true));
  return 0;
}
