// The platform layer: the few console operations an editor needs. One file
// per platform implements it over a terminal, a console or any descriptor
// (console_posix.cpp, console_win32.cpp); console_functions.cpp over a
// program's own read and write functions; tests supply an in-memory one.
// Everything above it is the same on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

// An input mode word as the console keeps it. 0 is key mode: no line input,
// no echo, no processed input.
using ConsoleMode = std::uint32_t;

// The parts of a console input record that key input looks at. Records carry
// whole code points: only the Windows console's layer joins the UTF-16
// surrogate pairs its records hold.
inline constexpr std::uint16_t KeyEventType = 1;
// The terminal or console window changed size (watchResize).
inline constexpr std::uint16_t ResizeEventType = 4;
struct InputRecord {
  std::uint16_t eventType = 0;  // KeyEventType for a key; anything else is dropped
  bool keyDown = false;
  Char unicodeChar = 0;  // the character, 0 for keys without one
  std::uint16_t virtualKeyCode = 0;
  Modifiers modifiers = Modifiers::None;  // from the event's control-key state
  // A terminal's key sent after ESC, which made it Alt: the read may let
  // that ESC act as the Escape key first.
  bool afterEscape = false;
  std::uint16_t repeatCount = 1;  // a held key: the key pressed this many times
};

// At most this many records are read at once.
inline constexpr int InputBatch = 10;

// How readInput may wait.
enum class Wait { Forever, No };

class Console {
 public:
  virtual ~Console() = default;

  virtual ConsoleMode getMode() = 0;
  virtual void setMode(ConsoleMode mode) = 0;

  // Stores up to InputBatch input records. With Wait::Forever blocks until at
  // least one is there; with Wait::No returns at once. Returns how many, 0
  // when there are none yet (not waiting, woken by wake(), or before waiting
  // for the rest of a key it has begun), or -1 once input has ended (or the
  // output has gone, see write).
  virtual int readInput(std::span<InputRecord, InputBatch> records, Wait wait) = 0;

  // Writes UTF-8 text; errors are ignored. Over the program's descriptors
  // or handles an output that is gone (a peer that hung up, a pipe with no
  // reader) ends the input, and raises no signal. Where the output can be
  // waited on (console_posix.cpp), a write that cannot go on waits at most
  // the write bound, or until abandonWrites(); then it gives up, and the
  // output is gone: every write after it is dropped until resetWrites().
  virtual void write(std::string_view utf8) = 0;

  // What a line typed without its line end is when input ends: entered
  // (true: the process's own input, whose last line may lack one), or ended
  // as InputEnded with its text (false: a connection that hung up in the
  // middle of a line typed no one meant to enter).
  virtual bool entersLastLine() const { return true; }
  // The longest a write may wait for the output to take more; for ever when
  // unset. Each read sets it from its settings as it starts.
  virtual void boundWrites(std::optional<std::chrono::milliseconds> bound) { (void)bound; }
  // From any thread (Stop): a write that waits gives up at once, and so does
  // every write that would have to wait, until resetWrites().
  virtual void abandonWrites() {}
  // Writes wait again, and the output is there again: a line starts.
  virtual void resetWrites() {}

  // What Newline::Automatic is on this output: CRLF where a line feed
  // alone would not bring the cursor back to the first column (a socket, a
  // terminal whose output processing does not add the CR), else LF. Asked
  // as each line starts; LF where nothing is known.
  virtual Newline outputNewline() { return Newline::LF; }

  // Speaks telnet with the peer from now on (SetTelnet: a socket's editor):
  // the first call offers the options, and the peer's window width is the
  // terminal's. Only a console over the program's descriptors takes it.
  virtual void useTelnet() {}

  // True for the process's own console, whose output the program's stdout
  // and std::cout write to as well: what they hold goes out before the
  // editor writes (Output::flush), so both come out in the order written.
  virtual bool sharesStandardOutput() const { return false; }

  // True when readInput would return records at once: they or the bytes
  // are already there (or input has ended). False when it would wait, or
  // cannot tell.
  virtual bool inputPending() { return false; }

  // Width in columns of the terminal or console window that output goes to;
  // 0 when it is not one or its width is unknown.
  virtual int columns() { return 0; }
  // Height in rows of that terminal or console window; 0 when unknown.
  virtual int rows() { return 0; }

  // Bracket one whole line read. A terminal whose driver would echo and
  // line-edit keys typed between two reads stays in key mode meanwhile.
  // Lines nest: a line read inside another ends before it.
  virtual void beginLine() {}
  virtual void endLine() {}
  // While watched (each true until its false), a change of the terminal's
  // or the window's size comes as a ResizeEventType record from readInput.
  virtual void watchResize(bool on) { (void)on; }
  // `lines` lines were left without endLine (jumped out of): forget them.
  virtual void abandonLines(int lines) { (void)lines; }
  // Turns a bracketed paste's markers into keys (vk::PasteStart and
  // vk::PasteEnd) or back into nothing; true when the console is one a
  // terminal's sequences may be written to (not a pipe or a file).
  virtual bool reportPaste(bool on) {
    (void)on;
    return false;
  }
  // Whether ColourMode::Auto turns colour on: the output is a terminal
  // whose TERM is set and not "dumb", or a Windows console, and NO_COLOR is
  // unset or empty. Asked as each line starts.
  virtual bool colourWanted() { return false; }
  // How styles reach this output: true where they are SGR sequences written
  // in the text (a terminal, anything over descriptors or functions); false
  // where the console's own attributes are set by setStyle (the Windows
  // console), between writes.
  virtual bool stylesInBand() const { return true; }
  // The Windows console: text written from now on has `style`'s attributes;
  // a plain style puts back those the console had.
  virtual void setStyle(const Style& style) { (void)style; }
  // Whether suspend can stop the process: a terminal in key mode that is the
  // process's controlling terminal with the process in its foreground, and
  // a program that does not ignore SIGTSTP.
  virtual bool canSuspend() { return false; }
  // Stops the process as a job-control shell's Ctrl+Z does, with the
  // terminal given back, and returns once it goes on, in key mode again.
  virtual void suspend() {}

  // Whether runEditor can hand the terminal to another program: a terminal
  // in key mode that is the process's controlling terminal with the
  // process in its foreground.
  virtual bool canRunEditor() { return false; }
  // Gives the terminal back, runs the command line `command` on a private
  // temporary file that holds `text` (editInProgram, files.h), and returns
  // what the file holds once it exits, in key mode again. Nothing when it
  // could not run or failed.
  virtual std::optional<std::string> runEditor(std::string_view command, std::string_view text) {
    (void)command;
    (void)text;
    return std::nullopt;
  }

  // Changes in a child process made by fork(), so that output the parent had
  // buffered but not yet written is not written a second time by the child.
  virtual unsigned processGeneration() const { return 0; }

  // From any thread: a readInput waiting now, or the next one, returns 0 at once.
  virtual void wake() {}

  // What a program's own event loop waits on for input; -1 when nothing can be.
  virtual NativeHandle waitHandle() const { return -1; }
  // How long until readInput must be called even without input, because
  // time decides a key (a lone ESC); nothing when no time matters.
  virtual std::optional<std::chrono::milliseconds> wakeIn() const { return std::nullopt; }

  // How long a lone ESC waits for the rest of a key sent as a sequence
  // before it is the Escape key (KeySequenceTimeout); each read sets it from
  // its settings as it starts. Only a console that decodes bytes takes it.
  virtual void setEscapeTimeout(std::chrono::milliseconds timeout) { (void)timeout; }

  // The terminal's type as its environment names it (TERM), for an
  // inputrc's `$if term=`; empty where none is known.
  virtual std::string terminalName() const { return {}; }
};

// The process's console: standard input and output.
std::unique_ptr<Console> makeStandardConsole();
// A console over the program's descriptors or handles, which it does not close.
std::unique_ptr<Console> makeHandleConsole(NativeHandle input, NativeHandle output);
// A console over the program's own read and write functions, and the
// function that tells its width (which may be empty). Its last line is
// entered at the end of input only when `entersLastLine` says so (the
// testing kit's terminal, which models the process's own).
std::unique_ptr<Console> makeFunctionConsole(ReadFunction read, WriteFunction write, ColumnsFunction columns,
                                             bool entersLastLine = false);

}  // namespace tamro::detail
