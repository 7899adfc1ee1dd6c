// The platform layer on POSIX terminals, pipes and files.
//
// On a terminal, key mode is a raw-ish termios: no canonical input, no echo,
// no extended processing, CR kept as CR, no XON/XOFF, one byte at a time,
// and Ctrl+C and Ctrl+Z arriving as the characters 0x03 and 0x1A as they do
// on a Windows console, while Ctrl+\ stays a signal. Output processing is
// left as the user had it.
//
// The user's settings come back (TCSANOW, so typed-ahead input stays) when
// the line ends, at exit, and before a signal takes its effect: SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE end the process with the terminal as
// it was; SIGTSTP, SIGTTIN and SIGTTOU stop it so, and SIGCONT puts key mode
// back once the process is in the foreground again (also after SIGSTOP,
// which cannot be caught). Settings are taken only in the foreground, so a
// process started in the background never records the shell's own.
//
// Input is read a byte at a time and no further than the key handed out.
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "byte_input.h"
#include "system_console.h"

namespace tamro::detail {

namespace {

constexpr ConsoleMode UserMode = 1;  // anything but key mode

// State the signal handlers share with the rest. The main flow changes it
// only with the handled signals blocked.
struct termios g_user;                        // the settings to give back
struct termios g_keys;                        // key mode as last set
volatile sig_atomic_t g_wanted = 0;           // a line or a key read wants key mode
volatile sig_atomic_t g_applied = 0;          // the terminal is in key mode by our doing
volatile sig_atomic_t g_forked = 0;           // this is a child forked from the process that set it up
volatile sig_atomic_t g_inCallerHandler = 0;  // a handler of the program's own runs from ours
volatile sig_atomic_t g_generation = 0;       // forks in this line of processes

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
constexpr int SignalCount = sizeof HandledSignals / sizeof HandledSignals[0];
struct sigaction g_previous[SignalCount];
bool g_installed[SignalCount] = {};

int slotOf(int sig) {
  for (int i = 0; i < SignalCount; ++i)
    if (HandledSignals[i] == sig) return i;
  return -1;
}

bool sameSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
    return false;
  for (std::size_t i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) return false;
  return true;
}

termios keyModeOf(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;  // Ctrl+\ stays a signal
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  t.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// A terminal that is not the process's controlling terminal has no job
// control: the process counts as being in its foreground.
bool inForeground() {
  pid_t group = tcgetpgrp(STDIN_FILENO);
  return group == -1 || group == getpgrp();
}

bool terminalHasKeyMode() {
  termios now;
  return tcgetattr(STDIN_FILENO, &now) == 0 && sameSettings(now, g_keys);
}

// Puts the terminal into key mode if it is wanted and the process is in the
// foreground. The settings found become the ones to give back, unless they
// are the key mode set before (still there after SIGSTOP, say).
void applyKeyMode(bool record) {
  if (!g_wanted || g_applied || g_forked || !inForeground()) return;
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0) return;
  if (record || !sameSettings(now, g_keys)) {
    g_user = now;
    g_keys = keyModeOf(now);
  }
  if (tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) == 0) g_applied = 1;
}

// Gives the user's settings back. In the background only while the terminal
// still has our key mode: otherwise the settings there are the shell's.
void giveBack() {
  if (!g_applied || g_forked) return;
  g_applied = 0;
  if (!inForeground() && !terminalHasKeyMode()) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_user);
}

bool ignoredByDefault(int sig) { return sig == SIGCHLD || sig == SIGCONT || sig == SIGURG || sig == SIGWINCH; }

// Whether a signal is pending that will end or stop the process as soon as
// it is unblocked (a handler that reset it to the default and raised it).
bool fatalSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&pending, s) != 1 || ignoredByDefault(s)) continue;
    struct sigaction now;
    if (sigaction(s, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL) return true;
  }
  return false;
}

void onSignal(int sig, siginfo_t* info, void* context);

struct sigaction ourAction(int slot) {
  struct sigaction ours = {};
  ours.sa_sigaction = onSignal;
  ours.sa_flags = SA_SIGINFO | SA_RESTART | (g_previous[slot].sa_flags & SA_ONSTACK);
  sigemptyset(&ours.sa_mask);
  for (int s : HandledSignals) sigaddset(&ours.sa_mask, s);
  return ours;
}

// The signal's default effect, here and now: the process ends, or stops
// until SIGCONT, after which our handler is put back.
void takeDefault(int sig, int slot) {
  if (sig == SIGCONT) return;  // continuing has already happened
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
  struct sigaction ours = ourAction(slot);
  sigaction(sig, &ours, nullptr);
}

// Runs what the program had set for the signal, with its mask and flags.
void passOn(int sig, int slot, siginfo_t* info, void* context) {
  const struct sigaction prev = g_previous[slot];
  const bool withInfo = (prev.sa_flags & SA_SIGINFO) != 0;
  if (withInfo ? prev.sa_sigaction == nullptr : prev.sa_handler == SIG_IGN) return;
  if (!withInfo && prev.sa_handler == SIG_DFL) {
    takeDefault(sig, slot);
    return;
  }
  if (prev.sa_flags & SA_RESETHAND) {  // one shot: the next one has the default effect
    g_previous[slot] = {};
    g_previous[slot].sa_handler = SIG_DFL;
    sigemptyset(&g_previous[slot].sa_mask);
  }
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &prev.sa_mask, &saved);
  if (prev.sa_flags & SA_NODEFER) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  }
  g_inCallerHandler = g_inCallerHandler + 1;
  if (withInfo) {
    prev.sa_sigaction(sig, info, context);
  } else {
    prev.sa_handler(sig);
  }
  g_inCallerHandler = g_inCallerHandler - 1;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// Gives the terminal back, lets the signal do what it would have done, and
// puts key mode back if the process goes on (after the program's handler
// returned, or after a stop).
void onSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const int slot = slotOf(sig);
  const bool hasHandler = (g_previous[slot].sa_flags & SA_SIGINFO) ||
                          (g_previous[slot].sa_handler != SIG_DFL && g_previous[slot].sa_handler != SIG_IGN);
  if (sig == SIGCONT && !hasHandler) {
    // The shell may have changed the settings while the process was stopped.
    if (g_applied && inForeground() && !terminalHasKeyMode()) g_applied = 0;
  } else {
    giveBack();
    passOn(sig, slot, info, context);
  }
  if (!fatalSignalPending()) applyKeyMode(false);
  errno = savedErrno;
}

void installHandlers() {
  for (int i = 0; i < SignalCount; ++i) {
    if (g_installed[i]) continue;
    struct sigaction current;
    if (sigaction(HandledSignals[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;  // stays ignored
    g_previous[i] = current;
    struct sigaction ours = ourAction(i);
    g_installed[i] = sigaction(HandledSignals[i], &ours, nullptr) == 0;
  }
}

// Puts back what the program had, where our handler is still in place: a
// handler the program installed meanwhile stays.
void removeHandlers() {
  for (int i = 0; i < SignalCount; ++i) {
    if (!g_installed[i]) continue;
    g_installed[i] = false;
    struct sigaction current;
    if (sigaction(HandledSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onSignal)
      sigaction(HandledSignals[i], &g_previous[i], nullptr);
  }
}

void onFork() {
  g_forked = 1;
  g_generation = g_generation + 1;
}

// Blocks the handled signals for a scope of the main flow.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : HandledSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// In the background a tcsetattr not blocked from SIGTTOU would stop the
// process on its way out.
void restoreAtExit() {
  SignalsBlocked blocked;
  giveBack();
}

// Milliseconds on a clock that only goes forward.
long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class PosixConsole final : public Console, private ByteSource {
 public:
  PosixConsole() : isTerminal_(isatty(STDIN_FILENO) == 1), input_(true) { pthread_atfork(nullptr, nullptr, onFork); }

  ConsoleMode getMode() override { return g_wanted ? 0 : UserMode; }

  void setMode(ConsoleMode mode) override {
    recoverFromJump();
    if (depth_ > 0) return;  // ReadLine keeps key mode for the whole line
    if (mode == 0) {
      enterKeyMode();
    } else {
      leaveKeyMode();
    }
  }

  void beginLine() override {
    recoverFromJump();
    if (depth_++ == 0) enterKeyMode();
  }

  void endLine() override {
    if (depth_ == 0 || --depth_ > 0) return;  // an inner line leaves key mode to the outer one
    leaveKeyMode();
    if (isTerminal_) {
      SignalsBlocked blocked;
      removeHandlers();
    }
  }

  int readInput(std::span<InputRecord, InputBatch> records) override { return input_.readInput(*this, records); }

  bool inputPending() override { return input_.pending() || ready(); }

  int columns() override {
    winsize ws{};
    for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
      if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    }
    return 0;
  }

  unsigned processGeneration() const override { return static_cast<unsigned>(g_generation); }

  void write(std::string_view utf8) override {
    const char* p = utf8.data();
    std::size_t left = utf8.size();
    while (left > 0) {
      ssize_t n = ::write(STDOUT_FILENO, p, left);
      if (n > 0) {
        p += n;
        left -= static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!waitFor(STDOUT_FILENO, POLLOUT, -1)) return;
      } else {
        return;  // output errors are ignored (EPIPE too, when SIGPIPE is ignored)
      }
    }
  }

 private:
  bool isTerminal_;
  bool lastReadFilled_ = true;  // the last read may have left bytes behind (none made yet: ask)
  int depth_ = 0;               // ReadLine calls under way, a nested one counted too
  bool atexitRegistered_ = false;
  ByteInput input_;

  // A program's handler that jumped out of ours (siglongjmp) left a line
  // behind without ending it: forget it, so the next one starts afresh. A
  // child forked inside a line starts afresh too, as its own owner.
  void recoverFromJump() {
    if (!g_inCallerHandler && !g_forked) return;
    SignalsBlocked blocked;
    g_inCallerHandler = 0;
    if (g_forked) g_applied = 0;
    g_forked = 0;
    g_wanted = 0;
    depth_ = 0;
  }

  void enterKeyMode() {
    if (!isTerminal_) return;
    SignalsBlocked blocked;
    if (!atexitRegistered_) atexitRegistered_ = std::atexit(restoreAtExit) == 0;
    installHandlers();  // once: they stay until a line ends
    g_wanted = 1;
    // In the background this does nothing: the first read stops the process
    // (SIGTTIN), and SIGCONT in the foreground sets key mode.
    applyKeyMode(true);
  }

  void leaveKeyMode() {
    if (!isTerminal_) return;
    SignalsBlocked blocked;
    g_wanted = 0;
    giveBack();
  }

  // Waits until `fd` is ready for `events`; false when `timeoutMs` ran out
  // or it failed. Signals do not make the wait start over.
  static bool waitFor(int fd, short events, long timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
      int wait = -1;
      if (timeoutMs >= 0) {
        long long left = deadline - nowMs();
        wait = left > 0 ? static_cast<int>(left) : 0;
      }
      pollfd p{fd, events, 0};
      int r = poll(&p, 1, wait);
      if (r > 0) return true;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  bool ready() override {
    // A read that returned less than it asked for took everything there was:
    // a paste that arrived in one piece leaves nothing behind, and the
    // question costs no system call. Reads of one byte (a terminal's) ask.
    if (!lastReadFilled_) return false;
    // Bytes the terminal or pipe holds. FIONREAD is the cheaper question on a
    // terminal: poll would first wait for the terminal's input work to finish.
    int n = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &n) == 0) return n > 0;
    return waitFor(STDIN_FILENO, POLLIN, 0);  // bytes, or the end of input
  }

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (timeout.count() >= 0 && !waitFor(STDIN_FILENO, POLLIN, static_cast<long>(timeout.count())))
      return {Status::Quiet, 0};
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
      lastReadFilled_ = n == static_cast<ssize_t>(bytes.size());
      if (n > 0) return {Status::Data, static_cast<std::size_t>(n)};
      if (n == 0) return {Status::Ended, 0};
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(STDIN_FILENO, POLLIN, -1)) continue;
      return {Status::Ended, 0};
    }
  }
};

}  // namespace

Console& systemConsole() {
  static PosixConsole console;
  return console;
}

}  // namespace tamro::detail
