// The platform layer on POSIX terminals, pipes and files.
//
// On a terminal, key mode is a raw-ish termios: no canonical input, no echo,
// no extended processing, CR kept as CR, no XON/XOFF, one byte at a time,
// and Ctrl+C and Ctrl+Z arriving as the characters 0x03 and 0x1A as they do
// on a Windows console, while Ctrl+\ stays a signal. Output processing is
// left as the user had it. The user's settings come back without discarding
// typed-ahead input: when the line ends, at exit, and before SIGINT, SIGTERM,
// SIGHUP or SIGQUIT takes the effect it would have had.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "byte_input.h"
#include "system_console.h"

namespace tamro::detail {

namespace {

constexpr ConsoleMode UserMode = 1;  // anything but key mode

// State the signal handler needs: plain, static, async-signal-safe to read.
struct termios g_user;
struct termios g_keys;
volatile sig_atomic_t g_inKeyMode = 0;

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int SignalCount = sizeof HandledSignals / sizeof HandledSignals[0];
struct sigaction g_previous[SignalCount];
bool g_installed[SignalCount] = {};

int slotOf(int sig) {
  for (int i = 0; i < SignalCount; ++i)
    if (HandledSignals[i] == sig) return i;
  return -1;
}

void restoreUser() {
  if (g_inKeyMode) tcsetattr(STDIN_FILENO, TCSANOW, &g_user);
}

// Gives the terminal back, then lets the signal do what it would have done.
void onSignal(int sig, siginfo_t* info, void* context) {
  int savedErrno = errno;
  bool wasKeyMode = g_inKeyMode != 0;
  restoreUser();
  int slot = slotOf(sig);
  const struct sigaction& prev = g_previous[slot];
  if (prev.sa_flags & SA_SIGINFO) {
    if (prev.sa_sigaction) prev.sa_sigaction(sig, info, context);
  } else if (prev.sa_handler == SIG_DFL) {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
  } else if (prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
  }
  // The program's handler returned: the line goes on being edited.
  if (wasKeyMode && g_inKeyMode) tcsetattr(STDIN_FILENO, TCSANOW, &g_keys);
  errno = savedErrno;
}

void installHandlers() {
  for (int i = 0; i < SignalCount; ++i) {
    struct sigaction current;
    if (sigaction(HandledSignals[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;  // stays ignored
    struct sigaction ours = {};
    ours.sa_sigaction = onSignal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    for (int s : HandledSignals) sigaddset(&ours.sa_mask, s);
    g_previous[i] = current;
    g_installed[i] = sigaction(HandledSignals[i], &ours, nullptr) == 0;
  }
}

void removeHandlers() {
  for (int i = 0; i < SignalCount; ++i) {
    if (g_installed[i]) sigaction(HandledSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

void restoreAtExit() { restoreUser(); }

class PosixConsole final : public Console, private ByteSource {
 public:
  PosixConsole() : isTerminal_(isatty(STDIN_FILENO) == 1) {}

  ConsoleMode getMode() override { return g_inKeyMode ? 0 : UserMode; }

  void setMode(ConsoleMode mode) override {
    if (lineHeld_) return;  // ReadLine keeps key mode for the whole line
    if (mode == 0) {
      enterKeyMode();
    } else {
      leaveKeyMode();
    }
  }

  void beginLine() override {
    enterKeyMode();
    lineHeld_ = true;
  }

  void endLine() override {
    lineHeld_ = false;
    leaveKeyMode();
  }

  int readInput(std::span<InputRecord, InputBatch> records) override { return input_.readInput(*this, records); }

  bool inputPending() override {
    if (input_.hasKeys()) return true;
    // A read that returned less than it asked for took everything there was:
    // a key typed, or a paste that arrived in one piece, leaves nothing
    // behind, and the question costs no system call.
    if (!lastReadFilled_) return false;
    // Bytes the terminal or pipe holds. FIONREAD is the cheaper question on a
    // terminal: poll would first wait for the terminal's input work to finish.
    int n = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &n) == 0) return n > 0;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;  // a read would return at once: bytes, or the end of input
  }

  int columns() override {
    winsize ws{};
    for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
      if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    }
    return 0;
  }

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
        if (!waitFor(STDOUT_FILENO, false, -1)) return;
      } else {
        return;  // output errors are ignored
      }
    }
  }

 private:
  bool isTerminal_;
  bool lastReadFilled_ = true;  // the last read may have left bytes behind (none made yet: ask)
  bool lineHeld_ = false;
  bool atexitRegistered_ = false;
  ByteInput input_;

  void enterKeyMode() {
    if (!isTerminal_ || g_inKeyMode) return;
    if (tcgetattr(STDIN_FILENO, &g_user) != 0) return;
    g_keys = g_user;
    g_keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    g_keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    g_keys.c_lflag |= ISIG;  // Ctrl+\ stays a signal
    g_keys.c_cc[VINTR] = _POSIX_VDISABLE;
    g_keys.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    g_keys.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    g_keys.c_cc[VMIN] = 1;
    g_keys.c_cc[VTIME] = 0;
    if (!atexitRegistered_) atexitRegistered_ = std::atexit(restoreAtExit) == 0;
    installHandlers();
    g_inKeyMode = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_keys) != 0) {
      g_inKeyMode = 0;
      removeHandlers();
    }
  }

  void leaveKeyMode() {
    if (!g_inKeyMode) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_user);
    g_inKeyMode = 0;
    removeHandlers();
  }

  // Waits until `fd` is ready; false when `timeoutMs` ran out or it failed.
  static bool waitFor(int fd, bool forInput, long timeoutMs) {
    for (;;) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      timeval tv{timeoutMs / 1000, static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
      int r =
          select(fd + 1, forInput ? &set : nullptr, forInput ? nullptr : &set, nullptr, timeoutMs < 0 ? nullptr : &tv);
      if (r > 0) return true;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (timeout.count() >= 0 && !waitFor(STDIN_FILENO, true, static_cast<long>(timeout.count())))
      return {Status::Quiet, 0};
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
      lastReadFilled_ = n == static_cast<ssize_t>(bytes.size());
      if (n > 0) return {Status::Data, static_cast<std::size_t>(n)};
      if (n == 0) return {Status::Ended, 0};
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(STDIN_FILENO, true, -1)) continue;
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
