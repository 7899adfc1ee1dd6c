// tamro-repl: a small read-eval-print loop with every interactive feature of
// tamro turned on. It echoes each line it reads as "=> line".
//
//   tamro-repl [--history FILE] [--width-profile NAME] [--ambiguous 1|2]
//              [--words FILE] [--colour=auto|always|never] [--plain] [--vi]
//
// Tab completes the word before the cursor from help, hello, history and
// quit, or with --words FILE's lines (one word a line): it puts each
// candidate in turn, with a space after it, and Shift+Tab goes back
// (with --plain, Tab completes as far as the candidates agree and a
// second Tab lists them). --plain leaves out what a REPL of
// today adds to the keys of a line editor (hints, continuation rows,
// colour, the space after a completed word, a view that scrolls by half
// its width), as the byte tests and the
// comparisons with other line editors want it. Without --plain, input
// whose openers ( [ { outnumber its closers, or whose last row ends with a
// backslash, goes on on a continuation row after ".. " (Alt+Enter starts one
// anyway); a result of several rows is echoed a row at a time, ".. " before
// each after the first, and a multi-row entry recalled from the history
// shows its line ends as U+23CE. --colour says when colour is
// drawn: auto (the default) where the output is a terminal that has it.
// --vi edits in vi mode.
//
// With --history, FILE is loaded at start and shared with other
// tamro-repl processes on it: each line is appended to it as it is accepted,
// and it is saved after each line, merged with what the others appended. A
// failure with the file is reported once (per kind of failure), saying
// what still works; a FILE that cannot be loaded (unreadable, a directory)
// is neither shared nor written. A line that starts with a space is kept
// out of the history. The
// loop ends at "quit", at Ctrl+D on an empty line, or when input ends, with
// exit status 0. Ctrl+C drops the line being typed; Ctrl+Z stops the program
// under a job-control shell, and fg brings the line back. A paste of several
// lines becomes one line, its Tabs kept.
//
// The user's inputrc is read as a Readline program reads it (INPUTRC, else
// ~/.inputrc, else /etc/inputrc), its program name tamro-repl, after the
// keys above are bound: its bindings and variables win.
//
// Text is measured by the terminal rule, clusters drawn as tmux draws them
// when TMUX is set and every code point on its own otherwise; --width-profile
// per-code-point|tmux|unicode chooses, and --ambiguous 2 draws East Asian
// ambiguous-width characters two columns wide. The view fits the terminal
// and is drawn again when the terminal changes size; a line holds 4,096
// characters, and one more rings the bell.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/readline.h"

namespace {

// The words Tab completes from: the four commands, or a file's lines.
std::vector<std::string> words = {"help", "hello", "history", "quit"};

// The words that start with the word before the cursor.
std::vector<std::string> complete(std::string_view line, std::size_t cursor) {
  std::string_view before = line.substr(0, cursor);
  std::string_view word = before.substr(before.find_last_of(" \t") + 1);
  std::vector<std::string> out;
  for (const std::string& w : words) {
    if (w.starts_with(word)) out.push_back(w);
  }
  return out;
}

// The lines of the file at `path`, without their line ends; nothing when it
// cannot be read.
std::optional<std::vector<std::string>> linesOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// When colour is drawn: --colour=auto|always|never.
std::optional<tamro::ColourMode> colourNamed(std::string_view name) {
  if (name == "auto") return tamro::ColourMode::Auto;
  if (name == "always") return tamro::ColourMode::On;
  if (name == "never") return tamro::ColourMode::Off;
  return std::nullopt;
}

// The command words of the line (the completion words), bold.
std::vector<tamro::StyledSpan> highlight(std::string_view line) {
  std::vector<tamro::StyledSpan> spans;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end = line.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(i, end - i);
    for (const std::string& w : words) {
      if (word == w) {
        spans.push_back({i, end, tamro::Style{.bold = true}});
        break;
      }
    }
    i = end;
  }
  return spans;
}

// Whether `input` is complete: not while openers outnumber closers over
// all of it, nor while its last row ends with a backslash.
bool finished(std::string_view input) {
  int open = 0;
  for (char c : input) {
    if (c == '(' || c == '[' || c == '{') ++open;
    if (c == ')' || c == ']' || c == '}') --open;
  }
  return open <= 0 && !input.ends_with('\\');
}

// The echo of `text`: "=> " before its first row, ".. " before each row
// after it (one PrintAbove draws each line end as a row's end).
std::string echoOf(std::string_view text, bool rows) {
  std::string out = "=> ";
  for (char c : text) {
    out += c;
    if (c == '\n' && rows) out += ".. ";
  }
  return out;
}

// The preset called `name`, or nothing.
std::optional<tamro::WidthProfile> profileNamed(std::string_view name) {
  if (name == "per-code-point") return tamro::PerCodePointProfile;
  if (name == "tmux") return tamro::TmuxProfile;
  if (name == "unicode") return tamro::UnicodeProfile;
  return std::nullopt;
}

void reportInputrc(const tamro::InputrcResult& r) {
  if (!r.error.empty()) std::fprintf(stderr, "tamro-repl: inputrc: %s\n", r.error.c_str());
  for (const tamro::InputrcMessage& m : r.messages) {
    std::fprintf(stderr, "tamro-repl: %s: line %zu: %s\n", m.file.c_str(), m.line, m.text.c_str());
  }
}

// Reports each failure with the history file once: the same failure again
// (the same message, which names the file and the cause) is not repeated
// after every line. `consequence` says what the failure leaves working.
void reportHistoryError(const tamro::HistoryFileResult& r, const char* consequence) {
  static std::set<std::string> reported;
  if (r || !reported.insert(r.error).second) return;
  std::fprintf(stderr, "tamro-repl: history: %s; %s\n", r.error.c_str(), consequence);
}

}  // namespace

int main(int argc, char** argv) {
  std::string historyFile;
  const char* tmux = std::getenv("TMUX");
  tamro::WidthProfile profile = tmux && *tmux ? tamro::TmuxProfile : tamro::PerCodePointProfile;
  int ambiguous = 1;
  bool plain = false;
  bool vi = false;
  tamro::ColourMode colour = tamro::ColourMode::Auto;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<tamro::WidthProfile> named;
    std::optional<tamro::ColourMode> colourArg;
    std::optional<std::vector<std::string>> wordsArg;
    if (arg == "--plain") {
      plain = true;
    } else if (arg == "--vi") {
      vi = true;
    } else if (arg.starts_with("--colour=") && (colourArg = colourNamed(arg.substr(9)))) {
      colour = *colourArg;
    } else if (arg == "--words" && i + 1 < argc) {
      if (!(wordsArg = linesOf(argv[++i]))) {
        std::fprintf(stderr, "tamro-repl: cannot read %s\n", argv[i]);
        return 2;
      }
      words = std::move(*wordsArg);
    } else if (arg == "--history" && i + 1 < argc) {
      historyFile = argv[++i];
    } else if (arg == "--width-profile" && i + 1 < argc && (named = profileNamed(argv[i + 1]))) {
      profile = *named;
      ++i;
    } else if (arg == "--ambiguous" && i + 1 < argc &&
               (argv[i + 1] == std::string_view("1") || argv[i + 1] == std::string_view("2"))) {
      ambiguous = argv[++i][0] - '0';
    } else {
      std::fprintf(
          stderr,
          "usage: tamro-repl [--history FILE] [--width-profile per-code-point|tmux|unicode] [--ambiguous 1|2]\n"
          "                  [--words FILE] [--colour=auto|always|never] [--plain] [--vi]\n");
      return 2;
    }
  }
  profile.ambiguousWidth = ambiguous;

  tamro::BindAll();
  tamro::KeyMap[tamro::Ctrl('Z')] = tamro::KeyFuncSuspend;
  tamro::SetCompletion(complete);
  // A long listing asks first and stops at each screenful, as GNU Readline's.
  tamro::SetCompletionQueryItems(100);
  tamro::SetPageCompletions(true);
  // Widths as the terminal draws them, in a view as wide as the terminal,
  // drawn again when it changes size; long lines, and the bell past them.
  tamro::SetWidthRule(tamro::WidthRule::Terminal);
  tamro::SetWidthProfile(profile);
  tamro::SetViewWidth(tamro::FitTerminal);
  // A paste goes into the line as text: its line ends run nothing.
  tamro::SetBracketedPaste(tamro::BracketedPaste::LineEndsAsSpaces);
  // The fewest bytes for the same screen.
  tamro::SetShortDrawing(true);
  tamro::SetRedrawOnResize(true);
  tamro::SetLineCapacity(4096);
  tamro::SetBellWhenFull(true);
  // A line typed with a space before it stays out of the history.
  tamro::SetHistorySkipLeadingSpace(true);
  if (vi) tamro::SetEditingMode(tamro::EditingMode::Vi);
  // A file that cannot be loaded (unreadable, a directory) is not shared,
  // and not saved to either: saving would replace what could not be read.
  bool saving = false;
  if (!historyFile.empty()) {
    tamro::HistoryFileResult shared = tamro::ShareHistory(historyFile);
    reportHistoryError(shared, "lines are kept in this session's history only, and the file is left as it is");
    saving = static_cast<bool>(shared);
  }
  if (!plain) {
    // A word completed whole is followed by a space, as a shell does.
    tamro::SetCompletionSpace(true);
    // The rest of the newest history entry the line starts, after it.
    tamro::SetHistoryHints(true);
    // Up and Down search the history for what stands before the cursor.
    tamro::ZeroMap[tamro::vk::Up] = tamro::KeyFuncHistorySearchBack;
    tamro::ZeroMap[tamro::vk::Down] = tamro::KeyFuncHistorySearchForward;
    // The command words drawn bold, where colour is on.
    tamro::SetColour(colour);
    tamro::SetHighlighter(highlight);
    // Input with an opener not closed yet, or a last row ending with a
    // backslash, goes on on a row of its own; Alt+Enter starts one anyway.
    tamro::SetValidator(finished);
    tamro::SetContinuationPrompt(".. ");
    // Tab steps through the candidates, Shift+Tab back.
    tamro::KeyMap[tamro::Ctrl('I')] = tamro::KeyFuncMenuComplete;
    tamro::ZeroMap[tamro::vk::Tab] = tamro::KeyFuncMenuCompleteBackward;
    // A long line scrolls by half the view at a time: a few bytes a key.
    tamro::SetJumpScroll(true);
  }
  // The user's own keys, as a Readline program reads them; what it cannot
  // take is said on stderr, and the rest applies.
  tamro::SetProgramName("tamro-repl");
  reportInputrc(tamro::LoadUserInputrc());

  for (;;) {
    tamro::LineResult line = tamro::GetLine("> ");
    if (line.end == tamro::LineEnd::InputEnded) break;
    if (line.end == tamro::LineEnd::Cancelled) continue;
    tamro::AddHistory(line.text);
    if (saving) {
      // A line that cannot be appended waits for the next append or save;
      // a save that fails leaves the file as it is, and appends go on.
      tamro::HistoryFileResult appended = tamro::GetHistoryFileStatus();
      reportHistoryError(appended,
                         "lines are not appended to it, and stay in this session's history until they can be");
      bool appending = appended.entries == 0;
      reportHistoryError(tamro::SaveHistory(historyFile),
                         appending ? "it is not rewritten, but each line is still appended to it"
                                   : "it is not rewritten, and lines stay in this session's history only");
    }
    if (line.text == "quit") break;
    // PrintAbove shows control characters as placeholders: a line (or a
    // history entry) holding an escape sequence is echoed, never obeyed.
    tamro::PrintAbove(echoOf(line.text, !plain));
  }
  return 0;
}
