// tamro-bench-serial-bytes: the bytes each key draws, as a slow line (a
// serial console, a modem, a raw TCP link) carries them, with short drawing
// off and on, on an editor over functions of its own. A 100-character
// line in the 60-column view a terminal of no size gets, and in a view of
// 120 where the whole line fits; keys fed one at a time, as typed. Prints a
// Markdown table.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "tamro/readline.h"

namespace {

const std::string Line = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

struct Setup {
  bool shortDrawing;
  int view;
};

// An editor reading "> " with `start` in its line, and what it wrote since.
struct Session {
  std::size_t written = 0;
  tamro::Editor e{[](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return 0; },
                  [this](std::string_view bytes) { written += bytes.size(); }};
  Session(Setup s, std::string_view text, std::size_t cursor) {
    e.SetShortDrawing(s.shortDrawing);
    e.SetViewWidth(s.view);
    e.StartLine("> ", {text, cursor});
    written = 0;
  }
};

// Bytes per key typing the line one key at a time.
double typing(Setup s) {
  Session session(s, "", 0);
  for (char c : Line) session.e.Feed(std::string_view(&c, 1));
  return static_cast<double>(session.written) / static_cast<double>(Line.size());
}

// Bytes per key of the line arriving in one piece (a paste, keys typed ahead).
double pasted(Setup s) {
  Session session(s, "", 0);
  session.e.Feed(Line);
  return static_cast<double>(session.written) / static_cast<double>(Line.size());
}

// Bytes of one key pressed with the cursor in the middle of the line.
std::size_t inTheMiddle(Setup s, std::string_view key) {
  Session session(s, Line, Line.size() / 2);
  session.e.Feed(key);
  return session.written;
}

}  // namespace

int main() {
  const Setup setups[] = {{false, 60}, {true, 60}, {false, 120}, {true, 120}};
  std::printf(
      "| key, 100-character line | view 60, short off | view 60, short on | view 120, short off | view 120, "
      "short on |\n|---|---|---|---|---|\n");
  std::printf("| typing, per key |");
  for (Setup s : setups) std::printf(" %.1f |", typing(s));
  std::printf("\n| the line in one piece, per key |");
  for (Setup s : setups) std::printf(" %.1f |", pasted(s));
  std::printf("\n");
  const struct {
    const char* name;
    const char* bytes;
  } keys[] = {{"Left", "\x1b[D"}, {"Right", "\x1b[C"}, {"Home", "\x1b[H"}, {"End", "\x1b[F"}, {"Backspace", "\x7f"}};
  for (const auto& k : keys) {
    std::printf("| %s in the middle |", k.name);
    for (Setup s : setups) std::printf(" %zu |", inTheMiddle(s, k.bytes));
    std::printf("\n");
  }
  return 0;
}
