// tamro-repl: a small read-eval-print loop with every interactive feature of
// tamro turned on. It echoes each line it reads as "=> line".
//
//   tamro-repl [--history FILE]
//
// Tab completes the word before the cursor from help, hello, history and
// quit. With --history, FILE is loaded at start and shared with other
// tamro-repl processes on it: each line is appended to it as it is accepted,
// and it is saved after each line, merged with what the others appended. A
// line that starts with a space is kept out of the history. The
// loop ends at "quit", at Ctrl+D on an empty line, or when input ends, with
// exit status 0. Ctrl+C drops the line being typed; Ctrl+Z stops the program
// under a job-control shell, and fg brings the line back. A paste of several
// lines becomes one line, its Tabs kept.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/readline.h"

namespace {

// The words that start with the word before the cursor.
std::vector<std::string> complete(std::string_view line, std::size_t cursor) {
  std::string_view before = line.substr(0, cursor);
  std::string_view word = before.substr(before.find_last_of(" \t") + 1);
  std::vector<std::string> out;
  for (std::string_view w : {"help", "hello", "history", "quit"}) {
    if (w.starts_with(word)) out.emplace_back(w);
  }
  return out;
}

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
  tamro::KeyMap[tamro::Ctrl('Z')] = tamro::KeyFuncSuspend;
  tamro::SetCompletion(complete);
  // Widths as the terminal draws them, in a view as wide as the terminal.
  tamro::SetWidthRule(tamro::WidthRule::Terminal);
  tamro::SetViewWidth(tamro::FitTerminal);
  // A paste goes into the line as text: its line ends run nothing.
  tamro::SetBracketedPaste(tamro::BracketedPaste::LineEndsAsSpaces);
  // The fewest bytes for the same screen.
  tamro::SetShortDrawing(true);
  // A line typed with a space before it stays out of the history.
  tamro::SetHistorySkipLeadingSpace(true);
  if (!historyFile.empty()) reportHistoryError(tamro::ShareHistory(historyFile));

  for (;;) {
    tamro::LineResult line = tamro::GetLine("> ");
    if (line.end == tamro::LineEnd::InputEnded) break;
    if (line.end == tamro::LineEnd::Cancelled) continue;
    tamro::AddHistory(line.text);
    if (!historyFile.empty()) reportHistoryError(tamro::SaveHistory(historyFile));
    if (line.text == "quit") break;
    // PrintAbove shows control characters as placeholders: a line (or a
    // history entry) holding an escape sequence is echoed, never obeyed.
    tamro::PrintAbove("=> " + line.text);
  }
  return 0;
}
