// Terminal key mode on POSIX and the signal handlers that give the terminal
// back: the process-wide record of every terminal in key mode, the handlers
// put in front of the program's own, and the console's members that enter
// and leave key mode.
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
// which cannot be caught). Every other signal whose default action ends the
// process (SIGALRM, SIGUSR1, SIGSEGV, ...) and that the program has left at
// its default gives the terminal back first too. Settings are taken only in
// the foreground, so a process started in the background never records the
// shell's own. They are given back through a descriptor of the library's
// own, so a program that closes its standard input still gets them back.
// Every terminal in key mode, of every editor, is given back alike, however
// many there are. The bracketed paste mode a line wrote on goes off with the
// settings on each of these ways, and on again with key mode after a stop.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "files.h"
#include "posix_platform.h"
#include "text.h"

namespace tamro::detail {

TerminalBlock g_terminals;

volatile sig_atomic_t g_forked = 0;
volatile sig_atomic_t g_inCallerHandler = 0;
volatile sig_atomic_t g_generation = 0;

std::mutex g_usersLock;

namespace {

// The signals whose effect the terminal is given back for. The first ones
// are handled even when the program has a handler of its own (which runs
// from ours); the others only while they are at their default action.
constexpr int ChainedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
constexpr int FatalByDefault[] = {
    SIGALRM,   SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
    SIGSYS,    SIGTRAP, SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
sigset_t g_handledSet;  // what was installed: blocked while a handler runs

bool isChained(int sig) {
  for (int s : ChainedSignals)
    if (s == sig) return true;
  return false;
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
bool inForeground(const KeyModeTerminal& t) {
  pid_t group = tcgetpgrp(t.fd);
  return group == -1 || group == getpgrp();
}

bool terminalHasKeyMode(const KeyModeTerminal& t) {
  termios now;
  return tcgetattr(t.fd, &now) == 0 && sameSettings(now, t.keys);
}

// All of `bytes`, with write(2) and poll(2) alone, as a handler may; given up
// on an error or an output that takes nothing for a second.
void writeFromHandler(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd w{fd, POLLOUT, 0};
      if (poll(&w, 1, 1000) != 1) return;
    } else {
      return;
    }
  }
}

}  // namespace

void applyKeyMode(KeyModeTerminal& t, bool record) {
  if (!t.wanted || t.applied || g_forked || !inForeground(t)) return;
  termios now;
  if (tcgetattr(t.fd, &now) != 0) return;
  if (record || !sameSettings(now, t.keys)) {
    t.user = now;
    t.keys = keyModeOf(now);
  }
  if (tcsetattr(t.fd, TCSANOW, &t.keys) == 0) t.applied = 1;
}

void giveBack(KeyModeTerminal& t) {
  if (!t.applied || g_forked) return;
  t.applied = 0;
  if (!inForeground(t) && !terminalHasKeyMode(t)) return;
  tcsetattr(t.fd, TCSANOW, &t.user);
}

void takePasteModeOff(KeyModeTerminal& t) {
  if (!t.pasteShown || g_forked) return;
  t.pasteShown = 0;
  writeFromHandler(t.pasteFd, PasteModeOff);
}

// Only with key mode back: in the background the terminal is the shell's.
void putPasteModeBack(KeyModeTerminal& t) {
  if (t.paste != PasteWanted || t.pasteShown || !t.applied || g_forked) return;
  t.pasteShown = 1;
  writeFromHandler(t.pasteFd, PasteModeOn);
}

void runProgramHandler(struct sigaction& action, int sig, siginfo_t* info, void* context) {
  const struct sigaction prev = action;
  if (prev.sa_flags & SA_RESETHAND) {
    action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
  }
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &prev.sa_mask, &saved);
  if (prev.sa_flags & SA_NODEFER) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  }
  if (prev.sa_flags & SA_SIGINFO) {
    prev.sa_sigaction(sig, info, context);
  } else {
    prev.sa_handler(sig);
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

namespace {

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

struct sigaction ourAction(int sig) {
  struct sigaction ours = {};
  ours.sa_sigaction = onSignal;
  ours.sa_flags = SA_SIGINFO | SA_RESTART | (g_previous[sig].sa_flags & SA_ONSTACK);
  ours.sa_mask = g_handledSet;
  return ours;
}

// The signal's default effect, here and now: the process ends, or stops
// until SIGCONT, after which our handler is put back.
void takeDefault(int sig) {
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
  struct sigaction ours = ourAction(sig);
  sigaction(sig, &ours, nullptr);
}

void passOn(int sig, siginfo_t* info, void* context) {
  const struct sigaction prev = g_previous[sig];
  const bool withInfo = (prev.sa_flags & SA_SIGINFO) != 0;
  if (withInfo ? prev.sa_sigaction == nullptr : prev.sa_handler == SIG_IGN) return;
  if (!withInfo && prev.sa_handler == SIG_DFL) {
    takeDefault(sig);
    return;
  }
  g_inCallerHandler = g_inCallerHandler + 1;
  runProgramHandler(g_previous[sig], sig, info, context);
  g_inCallerHandler = g_inCallerHandler - 1;
}

// Gives the terminals back, lets the signal do what it would have done, and
// puts key mode back if the process goes on (after the program's handler
// returned, or after a stop).
void onSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const bool hasHandler = (g_previous[sig].sa_flags & SA_SIGINFO) ||
                          (g_previous[sig].sa_handler != SIG_DFL && g_previous[sig].sa_handler != SIG_IGN);
  if (sig == SIGCONT && !hasHandler) {
    // The shell may have changed the settings while the process was stopped
    // (after SIGSTOP, which no handler sees), and its paste mode with them.
    forEachTerminal([](KeyModeTerminal& t) {
      if (t.applied && inForeground(t) && !terminalHasKeyMode(t)) {
        t.applied = 0;
        t.pasteShown = 0;
      }
    });
  } else {
    forEachTerminal([](KeyModeTerminal& t) {
      takePasteModeOff(t);
      giveBack(t);
    });
    passOn(sig, info, context);
  }
  if (!fatalSignalPending()) {
    forEachTerminal([](KeyModeTerminal& t) {
      applyKeyMode(t, false);
      putPasteModeBack(t);
    });
  }
  errno = savedErrno;
}

// Installs our handler for one signal, unless the program ignores it or, for
// a signal that is not chained, has a handler of its own: one call that
// sets ours and finds what was there, and a second one only to put back
// what is to be left alone (or to take up an alternate stack the program's
// handler has taken up since the last line).
void install(int sig) {
  if (g_installed[sig]) return;
  struct sigaction ours = ourAction(sig);
  struct sigaction current;
  if (sigaction(sig, &ours, &current) != 0) return;
  bool atDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
  bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  if (ignored || (!isChained(sig) && !atDefault)) {  // left as the program set it
    sigaction(sig, &current, nullptr);
    return;
  }
  const bool onStack = (g_previous[sig].sa_flags & SA_ONSTACK) != 0;
  g_previous[sig] = current;
  g_installed[sig] = true;
  if (onStack != ((current.sa_flags & SA_ONSTACK) != 0)) {
    ours = ourAction(sig);
    sigaction(sig, &ours, nullptr);
  }
}

// Puts back what the program had, where our handler is still in place: a
// handler the program installed meanwhile stays (put back by a second call).
void uninstall(int sig) {
  if (!g_installed[sig]) return;
  g_installed[sig] = false;
  struct sigaction current;
  if (sigaction(sig, &g_previous[sig], &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != onSignal) sigaction(sig, &current, nullptr);
}

// The chained signals are installed for each line and removed after it; the
// others, which are handled only while at their default action, from the
// first line until the last console that read one is gone: between lines
// their handler finds no terminal in key mode and takes the default effect.
template <typename F>
void forEachChainedSignal(F f) {
  for (int s : ChainedSignals) f(s);
}
template <typename F>
void forEachKeptSignal(F f) {
  for (int s : FatalByDefault) f(s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
}
template <typename F>
void forEachHandledSignal(F f) {
  forEachChainedSignal(f);
  forEachKeptSignal(f);
}

void fillHandledSet() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigemptyset(&g_handledSet);
    forEachHandledSignal([](int s) { sigaddset(&g_handledSet, s); });
  });
}

void onFork() {
  g_forked = 1;
  g_generation = g_generation + 1;
}

// In the background a tcsetattr not blocked from SIGTTOU would stop the
// process on its way out.
void restoreAtExit() {
  SignalsBlocked blocked;
  forEachTerminal([](KeyModeTerminal& t) {
    takePasteModeOff(t);
    giveBack(t);
  });
}

int g_users = 0;    // consoles with a line under way, under g_usersLock
int g_keepers = 0;  // consoles that have read a line (the kept signals), under g_usersLock

}  // namespace

SignalsBlocked::SignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  forEachHandledSignal([&set](int s) { sigaddset(&set, s); });
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

void registerProcessHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_atfork(nullptr, nullptr, onFork);
    std::atexit(restoreAtExit);
  });
}

// ---- The console's key mode ----

// A child forked inside a line starts afresh, as its own owner, and owns
// no terminal's settings. After a program's handler jumped out of ours
// (siglongjmp), its count is reset; the editor forgets the lines it left.
void PosixConsole::recoverFromForkOrJump() {
  if (!g_inCallerHandler && !g_forked) return;
  SignalsBlocked blocked;
  g_inCallerHandler = 0;
  wake_->blocked.store(false);  // a read jumped out of
  putInputBack(*wake_);
  if (g_forked) {
    forEachTerminal([](KeyModeTerminal& t) {
      t.applied = 0;
      t.wanted = 0;
      t.paste = PasteNone;
      t.pasteShown = 0;
    });
    depth_ = 0;
  }
  g_forked = 0;
}

// The chained signals' handlers are installed while any terminal has a
// line under way, the kept ones' while any console that read a line is
// there.
void PosixConsole::acquireHandlers() {
  std::lock_guard hold(g_usersLock);
  SignalsBlocked blocked;
  fillHandledSet();
  if (!keepsHandlers_) {
    keepsHandlers_ = true;
    if (g_keepers++ == 0) forEachKeptSignal(install);
  }
  if (g_users++ == 0) forEachChainedSignal(install);
}
void PosixConsole::releaseHandlers() {
  std::lock_guard hold(g_usersLock);
  SignalsBlocked blocked;
  if (--g_users == 0) forEachChainedSignal(uninstall);
}
void PosixConsole::releaseKeptHandlers() {
  if (!keepsHandlers_) return;
  keepsHandlers_ = false;
  std::lock_guard hold(g_usersLock);
  SignalsBlocked blocked;
  if (--g_keepers == 0) forEachKeptSignal(uninstall);
}

// The terminal's own descriptor and its place among those the handlers
// give back, made the first time key mode is wanted: a free slot, in a block
// made and linked on here when every block is full.
bool PosixConsole::registerTerminal() {
  if (slot_ != nullptr) return true;
  if (terminal_.fd < 0) terminal_.fd = fcntl(in_, F_DUPFD_CLOEXEC, 3);
  if (terminal_.fd < 0) return false;
  for (TerminalBlock* b = &g_terminals; b != nullptr;) {
    for (auto& slot : b->slots) {
      KeyModeTerminal* none = nullptr;
      if (slot.compare_exchange_strong(none, &terminal_, std::memory_order_acq_rel)) {
        slot_ = &slot;
        return true;
      }
    }
    TerminalBlock* next = b->next.load(std::memory_order_acquire);
    if (next == nullptr) {
      auto* fresh = new (std::nothrow) TerminalBlock;
      if (fresh == nullptr) return false;  // still given back when its line ends
      if (b->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel)) {
        next = fresh;
      } else {
        delete fresh;  // another thread linked one on first: `next` is that one
      }
    }
    b = next;
  }
  return false;
}

// The paste mode a line writes on (to the output, through a descriptor of
// the library's own) or off; what the handlers turn off and on again. When
// the line writes it off the mode stays to be turned off by a signal until
// the line ends, since the sequence may not be written yet.
void PosixConsole::markPasteMode(bool on) {
  SignalsBlocked blocked;
  if (!on) {
    if (terminal_.paste == PasteWanted) terminal_.paste = PasteEnding;
    return;
  }
  if (terminal_.pasteFd < 0) terminal_.pasteFd = fcntl(out_, F_DUPFD_CLOEXEC, 3);
  if (terminal_.pasteFd < 0) return;
  terminal_.paste = PasteWanted;
  terminal_.pasteShown = 1;
}

void PosixConsole::enterKeyMode() {
  if (!isTerminal_) return;
  SignalsBlocked blocked;
  registerTerminal();
  if (terminal_.fd < 0) return;
  if (!handlersHeld_) {
    handlersHeld_ = true;
    acquireHandlers();  // they stay until a line ends
  }
  terminal_.wanted = 1;
  // In the background this does nothing: the first read stops the process
  // (SIGTTIN), and SIGCONT in the foreground sets key mode.
  applyKeyMode(terminal_, true);
}

void PosixConsole::leaveKeyMode() {
  if (!isTerminal_) return;
  SignalsBlocked blocked;
  terminal_.wanted = 0;
  giveBack(terminal_);
  if (depth_ == 0) {  // the lines are over, and the read wrote the paste mode off
    terminal_.paste = PasteNone;
    terminal_.pasteShown = 0;
  }
}

// SIGTSTP to the process group, as the terminal sends for Ctrl+Z, once
// the terminal is given back; only where the terminal is the process's
// controlling terminal with the process in its foreground (a terminal the
// program serves to someone else is no job of its own), and unless the
// program ignores SIGTSTP (a shell without job control starts it so).
bool PosixConsole::canSuspend() {
  struct sigaction current;
  if (!isTerminal_ || depth_ == 0 || sigaction(SIGTSTP, nullptr, &current) != 0) return false;
  if (tcgetpgrp(terminal_.fd >= 0 ? terminal_.fd : in_) != getpgrp()) return false;
  return (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_IGN;
}
// The key function writes the paste mode off before and on after, so the
// handler does not while the process stops.
void PosixConsole::suspend() {
  sig_atomic_t shown = 0;
  {
    SignalsBlocked blocked;
    shown = terminal_.pasteShown;
    terminal_.pasteShown = 0;
  }
  leaveKeyMode();
  kill(0, SIGTSTP);
  enterKeyMode();
  SignalsBlocked blocked;
  terminal_.pasteShown = shown;
}

// Another program is given the terminal only where it is the process's
// controlling terminal with the process in its foreground, as for suspend.
bool PosixConsole::canRunEditor() {
  if (!isTerminal_ || depth_ == 0) return false;
  return tcgetpgrp(terminal_.fd >= 0 ? terminal_.fd : in_) == getpgrp();
}
// The terminal is the program's while it runs, as while the process is
// stopped: the key function writes the paste mode off before and on after.
std::optional<std::string> PosixConsole::runEditor(std::string_view command, std::string_view text) {
  sig_atomic_t shown = 0;
  {
    SignalsBlocked blocked;
    shown = terminal_.pasteShown;
    terminal_.pasteShown = 0;
  }
  leaveKeyMode();
  std::optional<std::string> edited = editInProgram(command, text, in_, out_);
  enterKeyMode();
  SignalsBlocked blocked;
  terminal_.pasteShown = shown;
  return edited;
}

}  // namespace tamro::detail
