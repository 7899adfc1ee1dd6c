// LineResult: a line read, and how it ended.
#pragma once

#include <string>

namespace tamro {

// How a line ended.
enum class LineEnd {
  Entered,     // Enter (or input ended after some text: a last line without its line end)
  Cancelled,   // KeyFuncCancel (Ctrl+C when bound): the text is dropped
  InputEnded,  // input ended, or KeyFuncEndOfInput (Ctrl+D) on an empty line
};

struct LineResult {
  std::string text;  // UTF-8, without a line end; empty unless Entered
  LineEnd end;
  friend bool operator==(const LineResult&, const LineResult&) = default;
};

}  // namespace tamro
