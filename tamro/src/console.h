// The platform layer: the few console operations the editor needs. One file
// per platform implements it (console_posix.cpp, console_win32.cpp); tests
// supply an in-memory one. Everything above it is the same on every platform.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tamro/types.h"

namespace tamro::detail {

// An input mode word as the console keeps it. 0 is key mode: no line input,
// no echo, no processed input.
using ConsoleMode = std::uint32_t;

// The parts of a console input record that key input looks at.
inline constexpr std::uint16_t KeyEventType = 1;
struct InputRecord {
  std::uint16_t eventType = 0;  // KeyEventType for a key; anything else is dropped
  bool keyDown = false;
  std::uint16_t unicodeChar = 0;  // one UTF-16 unit, 0 for keys without a character
  std::uint16_t virtualKeyCode = 0;
  Modifiers modifiers = Modifiers::None;  // from the event's control-key state
  // A terminal's key sent after ESC, which made it Alt: ReadLine may let
  // that ESC act as the Escape key first.
  bool afterEscape = false;
};

// At most this many records are read at once.
inline constexpr int InputBatch = 10;

class Console {
 public:
  virtual ~Console() = default;

  virtual ConsoleMode getMode() = 0;
  virtual void setMode(ConsoleMode mode) = 0;

  // Blocks until at least one input record is available and stores up to
  // InputBatch of them. Returns how many, or -1 once input has ended; may
  // return 0 before it would wait for the rest of a key it has begun.
  virtual int readInput(std::span<InputRecord, InputBatch> records) = 0;

  // Writes UTF-8 text to standard output; errors are ignored.
  virtual void write(std::string_view utf8) = 0;

  // True when readInput would return at once: records or bytes are already
  // there (or input has ended). False when it would wait, or cannot tell.
  virtual bool inputPending() { return false; }

  // Width in columns of the terminal or console window that output goes to;
  // 0 when it is not one or its width is unknown.
  virtual int columns() { return 0; }

  // Brackets one whole ReadLine. A terminal whose driver would echo and
  // line-edit keys typed between two reads stays in key mode meanwhile.
  virtual void beginLine() {}
  virtual void endLine() {}

  // Changes in a child process made by fork(), so that output the parent had
  // buffered but not yet written is not written a second time by the child.
  virtual unsigned processGeneration() const { return 0; }
};

}  // namespace tamro::detail
