// What the POSIX platform layer's files share: the console itself, whose
// members are defined beside the concern they serve (console_posix.cpp,
// terminal_mode_posix.cpp, read_wake_posix.cpp), and the state and calls of
// key mode, the signal handlers and the read wake that the other files use.
// Only the *_posix.cpp files include it.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "byte_input.h"
#include "console.h"
#include "telnet_input.h"

namespace tamro::detail {

// ---- Key mode and the signal handlers (terminal_mode_posix.cpp) ----

// One terminal an editor puts into key mode. The main flow changes it only
// with the handled signals blocked.
struct KeyModeTerminal {
  int fd = -1;                        // the library's own descriptor for it
  struct termios user = {};           // the settings to give back
  struct termios keys = {};           // key mode as last set
  volatile sig_atomic_t wanted = 0;   // a line or a key read wants key mode
  volatile sig_atomic_t applied = 0;  // the terminal is in key mode by our doing
  // The bracketed paste mode a line wrote on (reportPaste), which the
  // handlers turn off with the settings and on again with key mode.
  int pasteFd = -1;                      // the library's own descriptor for the output it went to
  volatile sig_atomic_t paste = 0;       // PasteMode: what the line wants
  volatile sig_atomic_t pasteShown = 0;  // the terminal has it on by our doing
};

// What a line wants of the paste mode: on, or off since its read wrote it
// off (the sequence may not be written yet, so a signal still turns it off).
enum PasteMode : sig_atomic_t { PasteNone = 0, PasteWanted = 1, PasteEnding = 2 };

// Every terminal that may be in key mode, for the handlers to give back: a
// first block of slots, and more linked on when that many terminals are
// registered at once. A block is made outside the handlers, when a terminal
// is registered, linked on with a compare-and-swap and never freed, so a
// handler walks them with atomic loads alone, without a lock or an
// allocation.
inline constexpr int TerminalsPerBlock = 256;
struct TerminalBlock {
  std::atomic<KeyModeTerminal*> slots[TerminalsPerBlock] = {};
  std::atomic<TerminalBlock*> next{nullptr};
};
static_assert(std::atomic<KeyModeTerminal*>::is_always_lock_free && std::atomic<TerminalBlock*>::is_always_lock_free,
              "the signal handlers read the record of terminals");
extern TerminalBlock g_terminals;

extern volatile sig_atomic_t g_forked;           // this is a child forked from the process that set it up
extern volatile sig_atomic_t g_inCallerHandler;  // a handler of the program's own runs from ours
extern volatile sig_atomic_t g_generation;       // forks in this line of processes

// The terminals in key mode, for installing and removing the handlers once
// (the SIGWINCH handler's users are counted under it too).
extern std::mutex g_usersLock;

template <typename F>
void forEachTerminal(F f) {
  for (TerminalBlock* b = &g_terminals; b != nullptr; b = b->next.load(std::memory_order_acquire)) {
    for (auto& slot : b->slots) {
      if (KeyModeTerminal* t = slot.load(std::memory_order_acquire)) f(*t);
    }
  }
}

// Puts the terminal into key mode if it is wanted and the process is in the
// foreground. The settings found become the ones to give back, unless they
// are the key mode set before (still there after SIGSTOP, say).
void applyKeyMode(KeyModeTerminal& t, bool record);

// Gives the user's settings back. In the background only while the terminal
// still has our key mode: otherwise the settings there are the shell's.
void giveBack(KeyModeTerminal& t);

// The paste mode off where a line wrote it on, and on again once key mode is
// back (from a handler, or at exit: write(2) alone).
void takePasteModeOff(KeyModeTerminal& t);
void putPasteModeBack(KeyModeTerminal& t);

// Runs what the program had set for the signal, with its mask and flags.
// Runs the program's handler in `action` (neither the default nor ignored)
// with its own mask and flags. A one-shot handler (SA_RESETHAND) leaves
// `action` at the default, for the next signal.
void runProgramHandler(struct sigaction& action, int sig, siginfo_t* info, void* context);

// Blocks the handled signals for a scope of the main flow.
class SignalsBlocked {
 public:
  SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// Once in the process: the terminals are given back at exit, and a child
// forked from it knows itself as one.
void registerProcessHooks();

// ---- Ending a read that waits (read_wake_posix.cpp) ----

// What a console shares with the SIGWINCH handler. `wanted` and `resized`
// are set from any thread; `blocked`, `reader` and `spare` change only in
// the reading thread, by its read or by the handler running in it.
struct ReadWake {
  std::atomic<bool> used{false};      // a console has it
  std::atomic<bool> watching{false};  // a resize ends the read and is reported (watchResize)
  std::atomic<bool> resized{false};   // a resize not yet reported
  std::atomic<bool> wanted{false};    // the read should end: wake() or a resize asked
  std::atomic<bool> blocked{false};   // a read that may wait is under way, or about to begin
  std::atomic<pthread_t> reader{};    // the thread making it
  std::atomic<int> readFd{-1};        // the input, while a read may wait in read() (during a line)
  std::atomic<int> spare{-1};         // the input while the handler put the end of input in its place
  std::atomic<bool> spareCloseOnExec{false};
  std::atomic<int> wakeFd{-1};  // the wake pipe, which ends a wait in poll()
};

// One of the static slots that the SIGWINCH handler sees, or null when every
// one is taken.
ReadWake* takeReadWake();
// Makes the descriptor at end of input that the handler puts in the input's
// place.
void makeAtEnd();

// The input back in its place after the handler took it.
void putInputBack(ReadWake& w);

// ---- The console ----

// Milliseconds on a clock that only goes forward.
long long nowMs();
// Whether `fd` is a socket (written with send(), MSG_NOSIGNAL).
bool isSocket(int fd);
// The longest piece of a write to `out` that polls ready and takes it
// without blocking; 0 where writes are not waited on (write_posix.cpp).
std::size_t writePieceFor(int out, bool standard);

// A console over a descriptor for input and one for output. Its members are
// defined in console_posix.cpp, but for those of key mode
// (terminal_mode_posix.cpp) and those of the read that a wake ends
// (read_wake_posix.cpp).
class PosixConsole final : public Console, private ByteSource {
 public:
  PosixConsole(int in, int out, bool standard);
  ~PosixConsole() override;

  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  ConsoleMode getMode() override;
  void setMode(ConsoleMode mode) override;
  void beginLine() override;
  void endLine() override;
  bool reportPaste(bool on) override;
  bool colourWanted() override;
  bool canSuspend() override;  // terminal_mode_posix.cpp
  void suspend() override;     // terminal_mode_posix.cpp
  // These two in terminal_mode_posix.cpp.
  bool canRunEditor() override;
  std::optional<std::string> runEditor(std::string_view command, std::string_view text) override;
  void abandonLines(int lines) override;
  int readInput(std::span<InputRecord, InputBatch> records, Wait wait) override;
  void watchResize(bool on) override;  // read_wake_posix.cpp
  bool inputPending() override;
  int columns() override;
  int rows() override;
  Newline outputNewline() override;
  unsigned processGeneration() const override;
  bool sharesStandardOutput() const override;
  bool entersLastLine() const override;
  void write(std::string_view utf8) override;
  void boundWrites(std::optional<std::chrono::milliseconds> bound) override;
  void abandonWrites() override;
  void resetWrites() override;
  void useTelnet() override;
  void wake() override;  // read_wake_posix.cpp
  NativeHandle waitHandle() const override;
  std::optional<std::chrono::milliseconds> wakeIn() const override;
  void setEscapeTimeout(std::chrono::milliseconds timeout) override { input_.setEscapeTimeout(timeout); }
  std::string terminalName() const override;

 private:
  int in_;
  int out_;
  bool standard_;  // standard input and output: the process's console
  bool isTerminal_;
  bool outSocket_;                       // the output is a socket: written with send(), MSG_NOSIGNAL
  std::atomic<bool> outputGone_{false};  // a write found the output gone, or gave up: input has ended
  // What the reads have learnt, so that a key costs few system calls.
  struct ReadTiming {
    bool lastReadFilled = true;                // the last read may have left bytes behind (none made yet: ask)
    bool waited = false;                       // the last wait for input did wait: what came was typed
    std::chrono::nanoseconds questionTook{0};  // the quickest FIONREAD timed
    int counted = 0;                           // bytes a question found there and not yet read
  } timing_;
  // A wake of a program's event loop (Feed, or a read that must not wait):
  // its first read is made without waiting and without a question first,
  // the question about more input is asked at most once in it, and a read
  // with nothing counted after that ends it.
  struct FedWake {
    bool feeding = false;  // the last read did not wait: the console is fed
    bool open = false;     // a wake's reads are under way
    bool asked = false;    // the wake asked how many bytes are there
    std::chrono::steady_clock::time_point ended{};
  } fed_;
  // The input's terminal through a description of the library's own, non
  // blocking: reads that must not wait, and writes to that terminal, need
  // no poll first. -1 until made, -2 where there is none.
  int ownTerminal_ = -1;
  bool inSocket_ = false;        // the input is a socket: read without a wait by recv(MSG_DONTWAIT)
  bool outOwnTerminal_ = false;  // the output is that terminal: written through ownTerminal_
  int depth_ = 0;                // lines under way, nested ones counted too
  ByteInput input_;
  KeyModeTerminal terminal_;
  std::atomic<KeyModeTerminal*>* slot_ = nullptr;  // where terminal_ is registered for the handlers
  bool handlersHeld_ = false;                      // from key mode wanted until the last line ends
  bool keepsHandlers_ = false;                     // from the first line on: the kept signals' handlers
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  ReadWake own_;            // when every shared one is taken
  ReadWake* wake_ = &own_;  // what the SIGWINCH handler sees of this console
  int watching_ = 0;        // watchResize(true) calls not yet ended
  // How writes wait for an output that may stall (write_posix.cpp).
  struct WriteLimits {
    // Where the output may stall (a pipe, a socket, a terminal not the
    // process's own), each piece of a write, at most this long, waits in
    // poll() first; 0 where it is written at once.
    std::size_t piece = 0;
    std::atomic<long long> bound{-1};  // ms a write may wait, -1 for ever
    std::atomic<bool> abandoned{false};
  } writes_;
  std::unique_ptr<TelnetInput> telnet_;  // SetTelnet's: telnet spoken over the input and output

  // Lines, reads, waits and writes (console_posix.cpp).
  ssize_t writeSome(const char* p, std::size_t n);
  bool writesWithoutWaiting() const;
  int ownTerminal();
  Result readFed(std::span<unsigned char> bytes);
  void writeRaw(std::string_view bytes);  // write() but for telnet's escape
  void forgetCounted();
  void finishLines();
  static int pollTimeout(long timeoutMs, long long deadline);
  static bool waitFor(int fd, short events, long timeoutMs);
  enum class Ready { Input, Woken, Quiet };
  Ready waitForInput(long timeoutMs);
  bool ready() override;
  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override;
  Result readRest(std::span<unsigned char> bytes) override;
  Result readNow(std::span<unsigned char> bytes);
  static constexpr ssize_t WokenRead = -2;
  std::chrono::nanoseconds waitedAtLeast() const;
  bool waitWritable();

  // Key mode (terminal_mode_posix.cpp).
  void recoverFromForkOrJump();
  void acquireHandlers();
  static void releaseHandlers();
  void releaseKeptHandlers();
  bool registerTerminal();
  void markPasteMode(bool on);
  void enterKeyMode();
  void leaveKeyMode();

  // The read that a wake ends (read_wake_posix.cpp).
  void stopWatching();
  void openReadDescriptor();
  void closeReadDescriptor();
  bool resizeRecord(std::span<InputRecord, InputBatch> records);
  void takeWake();
  ssize_t readOnce(std::span<unsigned char> bytes);
};

}  // namespace tamro::detail
