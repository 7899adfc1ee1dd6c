// tamro-repl: a small read-eval-print loop with every interactive feature of
// tamro turned on. It echoes each line it reads as "=> line".
//
//   tamro-repl [--history FILE]
//
// With --history, FILE is loaded at start and saved after each line. The
// loop ends at "quit", at Ctrl+D on an empty line, or when input ends, with
// exit status 0. Ctrl+C drops the line being typed.
#include <cstdio>
#include <string>
#include <string_view>

#include "tamro/readline.h"

namespace {

void reportHistoryError(const tamro::HistoryFileResult& r) {
  if (!r) std::fprintf(stderr, "tamro-repl: history: %s\n", r.error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string historyFile;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--history" && i + 1 < argc) {
      historyFile = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tamro-repl [--history FILE]\n");
      return 2;
    }
  }

  tamro::BindAll();
  if (!historyFile.empty()) reportHistoryError(tamro::LoadHistory(historyFile));

  for (;;) {
    tamro::LineResult line = tamro::GetLine("> ");
    if (line.end == tamro::LineEnd::InputEnded) break;
    if (line.end == tamro::LineEnd::Cancelled) continue;
    tamro::AddHistory(line.text);
    if (!historyFile.empty()) reportHistoryError(tamro::SaveHistory(historyFile));
    if (line.text == "quit") break;
    tamro::Print("=> " + line.text + "\n");
  }
  return 0;
}
