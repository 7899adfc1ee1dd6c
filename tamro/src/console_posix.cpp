// The platform layer on POSIX: terminals, pipes, files and sockets, read
// through a descriptor (standard input for the process's console).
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
// Every terminal in key mode, of every editor, is given back alike.
//
// Input is read no further than the key handed out: a byte at a time, but
// the rest of a UTF-8 character in one read, and the two bytes after a lone
// ESC in one when both are there. The system calls a key costs
// are kept few: a read that had to wait is taken to hold a key typed alone,
// so no question about more input follows it; a question that finds bytes
// there counts them, and they are read without a wait before each.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "byte_input.h"
#include "console.h"

namespace tamro::detail {

namespace {

constexpr ConsoleMode UserMode = 1;  // anything but key mode

// ---- What the signal handlers share with the rest ----

// One terminal an editor puts into key mode. The main flow changes it only
// with the handled signals blocked.
struct KeyModeTerminal {
  int fd = -1;                        // the library's own descriptor for it
  struct termios user = {};           // the settings to give back
  struct termios keys = {};           // key mode as last set
  volatile sig_atomic_t wanted = 0;   // a line or a key read wants key mode
  volatile sig_atomic_t applied = 0;  // the terminal is in key mode by our doing
};

// Every terminal that may be in key mode, for the handlers to give back.
constexpr int MaxTerminals = 256;
std::atomic<KeyModeTerminal*> g_terminals[MaxTerminals];

volatile sig_atomic_t g_forked = 0;           // this is a child forked from the process that set it up
volatile sig_atomic_t g_inCallerHandler = 0;  // a handler of the program's own runs from ours
volatile sig_atomic_t g_generation = 0;       // forks in this line of processes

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

template <typename F>
void forEachTerminal(F f) {
  for (auto& slot : g_terminals) {
    if (KeyModeTerminal* t = slot.load(std::memory_order_acquire)) f(*t);
  }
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

// Puts the terminal into key mode if it is wanted and the process is in the
// foreground. The settings found become the ones to give back, unless they
// are the key mode set before (still there after SIGSTOP, say).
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

// Gives the user's settings back. In the background only while the terminal
// still has our key mode: otherwise the settings there are the shell's.
void giveBack(KeyModeTerminal& t) {
  if (!t.applied || g_forked) return;
  t.applied = 0;
  if (!inForeground(t) && !terminalHasKeyMode(t)) return;
  tcsetattr(t.fd, TCSANOW, &t.user);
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

// Runs what the program had set for the signal, with its mask and flags.
// Runs the program's handler in `action` (neither the default nor ignored)
// with its own mask and flags. A one-shot handler (SA_RESETHAND) leaves
// `action` at the default, for the next signal.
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
    // The shell may have changed the settings while the process was stopped.
    forEachTerminal([](KeyModeTerminal& t) {
      if (t.applied && inForeground(t) && !terminalHasKeyMode(t)) t.applied = 0;
    });
  } else {
    forEachTerminal([](KeyModeTerminal& t) { giveBack(t); });
    passOn(sig, info, context);
  }
  if (!fatalSignalPending()) forEachTerminal([](KeyModeTerminal& t) { applyKeyMode(t, false); });
  errno = savedErrno;
}

// Installs our handler for one signal, unless the program ignores it or, for
// a signal that is not chained, has a handler of its own.
void install(int sig) {
  if (g_installed[sig]) return;
  struct sigaction current;
  if (sigaction(sig, nullptr, &current) != 0) return;
  bool atDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
  bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  if (ignored || (!isChained(sig) && !atDefault)) return;  // left as the program set it
  g_previous[sig] = current;
  struct sigaction ours = ourAction(sig);
  g_installed[sig] = sigaction(sig, &ours, nullptr) == 0;
}

template <typename F>
void forEachHandledSignal(F f) {
  for (int s : ChainedSignals) f(s);
  for (int s : FatalByDefault) f(s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
}

void installHandlers() {
  sigemptyset(&g_handledSet);
  forEachHandledSignal([](int s) { sigaddset(&g_handledSet, s); });
  forEachHandledSignal(install);
}

// Puts back what the program had, where our handler is still in place: a
// handler the program installed meanwhile stays.
void removeHandlers() {
  forEachHandledSignal([](int s) {
    if (!g_installed[s]) return;
    g_installed[s] = false;
    struct sigaction current;
    if (sigaction(s, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onSignal) sigaction(s, &g_previous[s], nullptr);
  });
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
    forEachHandledSignal([&set](int s) { sigaddset(&set, s); });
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
  forEachTerminal([](KeyModeTerminal& t) { giveBack(t); });
}

// The terminals in key mode, for installing and removing the handlers once.
std::mutex g_usersLock;
int g_users = 0;

void registerProcessHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_atfork(nullptr, nullptr, onFork);
    std::atexit(restoreAtExit);
  });
}

// ---- Ending a read that waits ----
//
// A read that waits for a key waits in read() itself, so a typed key costs
// its read and its drawing and nothing more. Such a read is ended (by
// wake() from another thread, or by a resize while resizes are watched)
// with SIGWINCH sent to the thread that reads. Its handler puts a
// descriptor that is always at end of input in the input's place, keeping
// the input in a spare descriptor: the read returns at once, whether the
// signal came while it waited or just before it began. The reader puts the
// input back as soon as its read returns, flags and all. SA_RESTART stays,
// so no call of the program's is interrupted. Whatever the program does to
// its descriptor (closing it in a key function, say) the read sees, as a
// read of the descriptor itself does. The signals sent so carry a value of
// ours, which tells them from a real resize: they are not passed on to the
// program's handler. Where a signal cannot carry one (no pthread_sigqueue),
// the reading thread blocks SIGWINCH, or the input is also the output, a
// read waits in poll() beside the wake pipe instead.
// ThreadSanitizer holds a signal back until the call it came in returns,
// so under it reads wait in poll() too.
#if defined(__SANITIZE_THREAD__)
#define TAMRO_SIGNALS_HELD_BACK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAMRO_SIGNALS_HELD_BACK 1
#endif
#endif
#if defined(__GLIBC__) && !defined(TAMRO_SIGNALS_HELD_BACK)
constexpr bool CanEndReadsBySignal = true;
#else
constexpr bool CanEndReadsBySignal = false;
#endif
static_assert(std::atomic<pthread_t>::is_always_lock_free, "the signal handler reads the reading thread");

constexpr int WakeValue = 0x74616d;  // the value our own SIGWINCH carries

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
// Static, so that the handler never reaches one that is gone: a console
// takes one for its lifetime, and clears it before it gives it back.
ReadWake g_readWakes[MaxTerminals];

ReadWake* takeReadWake() {
  for (ReadWake& w : g_readWakes) {
    bool taken = false;
    if (w.used.compare_exchange_strong(taken, true)) return &w;
  }
  return nullptr;
}
struct sigaction g_previousWinch;
int g_winchUsers = 0;  // under g_usersLock

// A descriptor at end of input for ever: the read end of a pipe whose
// write end is closed.
int g_atEnd = -1;

void makeAtEnd() {
  int fds[2];
  if (pipe(fds) != 0) return;
  g_atEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 3);
  close(fds[0]);
  close(fds[1]);
}

void sendWake(pthread_t reader) {
#if defined(__GLIBC__)
  sigval value{};
  value.sival_int = WakeValue;
  pthread_sigqueue(reader, SIGWINCH, value);
#else
  (void)reader;
#endif
}

bool sentByUs(const siginfo_t* info) {
  return info != nullptr && info->si_code == SI_QUEUE && info->si_pid == getpid() &&
         info->si_value.sival_int == WakeValue;
}

void wakeByPipe(ReadWake& w) {
  w.wanted.store(true);
  const int fd = w.wakeFd.load();
  if (fd < 0) return;
  char byte = 0;
  ssize_t n = ::write(fd, &byte, 1);  // a full pipe is already awake
  (void)n;
}

// In the reading thread: the end of input in the input's place.
void endReadHere(ReadWake& w) {
  const int fd = w.readFd.load();
  if (fd < 0 || g_atEnd < 0 || w.spare.load() >= 0) return;
  const int flags = fcntl(fd, F_GETFD);
  if (flags < 0) return;  // closed: the read fails at once anyway
  const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (spare < 0) return;
  w.spareCloseOnExec.store((flags & FD_CLOEXEC) != 0);
  w.spare.store(spare);
  dup2(g_atEnd, fd);
}

// The input back in its place after the handler took it.
void putInputBack(ReadWake& w) {
  const int spare = w.spare.exchange(-1);
  if (spare < 0) return;
#if defined(__GLIBC__)
  dup3(spare, w.readFd.load(), w.spareCloseOnExec.load() ? O_CLOEXEC : 0);
#endif
  close(spare);
}

void onWinch(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const bool ours = sentByUs(info);
  const pthread_t self = pthread_self();
  // The program's own handler runs first, for a real resize, with its own
  // mask: it finds the input in its place.
  const struct sigaction& prev = g_previousWinch;
  const bool withInfo = (prev.sa_flags & SA_SIGINFO) != 0;
  if (!ours && (withInfo ? prev.sa_sigaction != nullptr : prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN))
    runProgramHandler(g_previousWinch, sig, info, context);
  for (ReadWake& w : g_readWakes) {
    if (!w.used.load()) continue;
    if (!ours && w.watching.load()) {
      w.resized.store(true);
      wakeByPipe(w);
    }
    if (!w.wanted.load() || !w.blocked.load()) continue;
    pthread_t reader = w.reader.load();
    if (pthread_equal(reader, self)) {
      endReadHere(w);
    } else if (!ours) {
      sendWake(reader);  // a read waiting in another thread
    }
  }
  errno = savedErrno;
}

void installWinchHandler() {
  std::lock_guard hold(g_usersLock);
  if (g_winchUsers++ > 0) return;
  struct sigaction ours = {};
  ours.sa_sigaction = onWinch;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  sigaction(SIGWINCH, &ours, &g_previousWinch);
}

// Puts back what the program had, unless it installed a handler meanwhile.
void removeWinchHandler() {
  std::lock_guard hold(g_usersLock);
  if (--g_winchUsers > 0) return;
  struct sigaction current;
  if (sigaction(SIGWINCH, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onWinch)
    sigaction(SIGWINCH, &g_previousWinch, nullptr);
}

// Milliseconds on a clock that only goes forward.
long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class PosixConsole final : public Console, private ByteSource {
 public:
  PosixConsole(int in, int out, bool standard)
      : in_(in), out_(out), standard_(standard), isTerminal_(isatty(in) == 1), input_(true) {
    registerProcessHooks();
    static std::once_flag atEndOnce;
    std::call_once(atEndOnce, makeAtEnd);
    // The wake pipe, above the standard descriptors: a program that closed
    // one of them must not find the pipe in its place.
    int fds[2];
    if (pipe(fds) == 0) {
      wakeRead_ = fcntl(fds[0], F_DUPFD_CLOEXEC, 3);
      wakeWrite_ = fcntl(fds[1], F_DUPFD_CLOEXEC, 3);
      close(fds[0]);
      close(fds[1]);
      for (int fd : {wakeRead_, wakeWrite_})
        if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    if (ReadWake* shared = takeReadWake()) wake_ = shared;  // else resizes and wakes go by the pipe alone
    wake_->wakeFd.store(wakeWrite_);
  }

  ~PosixConsole() override {
    if (slot_ >= 0) {
      SignalsBlocked blocked;
      giveBack(terminal_);
      g_terminals[slot_].store(nullptr, std::memory_order_release);
    }
    if (handlersHeld_) releaseHandlers();
    if (watching_ > 0) stopWatching();
    closeReadDescriptor();
    wake_->wakeFd.store(-1);
    wake_->wanted.store(false);
    wake_->resized.store(false);
    if (wake_ != &own_) wake_->used.store(false);
    if (terminal_.fd >= 0) close(terminal_.fd);
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
  }

  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  ConsoleMode getMode() override { return terminal_.wanted ? 0 : UserMode; }

  void setMode(ConsoleMode mode) override {
    recoverFromForkOrJump();
    if (depth_ > 0) return;  // a line keeps key mode for the whole of it
    if (mode == 0) {
      enterKeyMode();
    } else {
      leaveKeyMode();
      forgetCounted();
    }
  }

  void beginLine() override {
    recoverFromForkOrJump();
    if (depth_++ == 0) {
      forgetCounted();
      enterKeyMode();
      openReadDescriptor();
    }
  }

  void endLine() override {
    if (depth_ == 0 || --depth_ > 0) return;  // an inner line leaves key mode to the outer one
    forgetCounted();
    finishLines();
  }

  // SIGTSTP to the process group, as the terminal sends for Ctrl+Z, once
  // the terminal is given back; unless the program ignores SIGTSTP (a shell
  // without job control starts it so).
  bool reportPaste(bool on) override {
    input_.setPasteMarkers(on);
    return isTerminal_;
  }

  bool canSuspend() override {
    struct sigaction current;
    if (!isTerminal_ || depth_ == 0 || sigaction(SIGTSTP, nullptr, &current) != 0) return false;
    return (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_IGN;
  }
  void suspend() override {
    leaveKeyMode();
    kill(0, SIGTSTP);
    enterKeyMode();
  }

  void abandonLines(int lines) override {
    if (depth_ == 0) return;
    depth_ = std::max(0, depth_ - lines);
    if (depth_ == 0) finishLines();
  }

  int readInput(std::span<InputRecord, InputBatch> records, Wait wait) override {
    if (resizeRecord(records)) return 1;
    int n = input_.readInput(*this, records, wait);
    if (n == 0 && resizeRecord(records)) return 1;
    return n;
  }

  void watchResize(bool on) override {
    if (on && watching_++ == 0) {
      wake_->watching.store(true);
      installWinchHandler();
    } else if (!on && watching_ > 0 && --watching_ == 0) {
      stopWatching();
    }
  }

  // After a read that had to wait nothing more is taken to be there: a key
  // typed by a person arrives alone. The first key of a paste that came
  // while waiting is drawn alone so; the keys after it are found there.
  bool inputPending() override { return input_.pending() || (!waited_ && ready()); }

  int columns() override {
    winsize ws{};
    // The library's own descriptor for the input when it has one: a wake
    // may have the input's own out of its place for a moment.
    for (int fd : {out_, terminal_.fd >= 0 ? terminal_.fd : in_}) {
      if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    }
    return 0;
  }

  unsigned processGeneration() const override { return static_cast<unsigned>(g_generation); }

  bool sharesStandardOutput() const override { return standard_; }

  void write(std::string_view utf8) override {
    const char* p = utf8.data();
    std::size_t left = utf8.size();
    while (left > 0) {
      ssize_t n = ::write(out_, p, left);
      if (n > 0) {
        p += n;
        left -= static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!waitFor(out_, POLLOUT, -1)) return;
      } else {
        return;  // output errors are ignored (EPIPE too, when SIGPIPE is ignored)
      }
    }
  }

  void wake() override {
    wakeByPipe(*wake_);
    if (wake_->blocked.load()) sendWake(wake_->reader.load());
  }

  NativeHandle waitHandle() const override { return in_; }

  std::optional<std::chrono::milliseconds> wakeIn() const override { return input_.wakeIn(); }

 private:
  int in_;
  int out_;
  bool standard_;  // standard input and output: the process's console
  bool isTerminal_;
  bool lastReadFilled_ = true;                // the last read may have left bytes behind (none made yet: ask)
  bool waited_ = false;                       // the last wait for input did wait: what came was typed
  std::chrono::nanoseconds questionTook_{0};  // the quickest FIONREAD timed
  int counted_ = 0;                           // bytes a question found there and not yet read
  int depth_ = 0;                             // lines under way, nested ones counted too
  ByteInput input_;
  KeyModeTerminal terminal_;
  int slot_ = -1;              // where terminal_ is registered for the handlers
  bool handlersHeld_ = false;  // from key mode wanted until the last line ends
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  ReadWake own_;            // when every shared one is taken
  ReadWake* wake_ = &own_;  // what the SIGWINCH handler sees of this console
  int watching_ = 0;        // watchResize(true) calls not yet ended

  void stopWatching() {
    watching_ = 0;
    wake_->watching.store(false);
    removeWinchHandler();
  }

  // During a line, a read that waits does so in read() itself, when a
  // signal can end it (see ReadWake).
  void openReadDescriptor() {
    if (!CanEndReadsBySignal || wake_ == &own_ || g_atEnd < 0 || in_ == out_ || wake_->readFd.load() >= 0) return;
    sigset_t mask;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGWINCH) == 1) return;
    installWinchHandler();
    wake_->readFd.store(in_);
  }

  void closeReadDescriptor() {
    if (wake_->readFd.load() < 0) return;
    wake_->blocked.store(false);
    putInputBack(*wake_);
    wake_->readFd.store(-1);
    removeWinchHandler();
  }

  // A resize since the last read, as one record.
  bool resizeRecord(std::span<InputRecord, InputBatch> records) {
    if (!wake_->resized.exchange(false)) return false;
    records[0] = InputRecord{};
    records[0].eventType = ResizeEventType;
    return true;
  }

  // Between reads the program may read the input itself: bytes counted
  // before may be gone, and are asked about again.
  void forgetCounted() {
    counted_ = 0;
    waited_ = false;
  }

  // A child forked inside a line starts afresh, as its own owner, and owns
  // no terminal's settings. After a program's handler jumped out of ours
  // (siglongjmp), its count is reset; the editor forgets the lines it left.
  void recoverFromForkOrJump() {
    if (!g_inCallerHandler && !g_forked) return;
    SignalsBlocked blocked;
    g_inCallerHandler = 0;
    wake_->blocked.store(false);  // a read jumped out of
    putInputBack(*wake_);
    if (g_forked) {
      forEachTerminal([](KeyModeTerminal& t) {
        t.applied = 0;
        t.wanted = 0;
      });
      depth_ = 0;
    }
    g_forked = 0;
  }

  // The handlers are installed while any terminal has a line under way.
  static void acquireHandlers() {
    std::lock_guard hold(g_usersLock);
    SignalsBlocked blocked;
    if (g_users++ == 0) installHandlers();
  }
  static void releaseHandlers() {
    std::lock_guard hold(g_usersLock);
    SignalsBlocked blocked;
    if (--g_users == 0) removeHandlers();
  }

  void finishLines() {
    leaveKeyMode();
    closeReadDescriptor();
    if (handlersHeld_) {
      handlersHeld_ = false;
      releaseHandlers();
    }
  }

  // The terminal's own descriptor and its place among those the handlers
  // give back, made the first time key mode is wanted.
  bool registerTerminal() {
    if (slot_ >= 0) return true;
    if (terminal_.fd < 0) terminal_.fd = fcntl(in_, F_DUPFD_CLOEXEC, 3);
    if (terminal_.fd < 0) return false;
    for (int i = 0; i < MaxTerminals; ++i) {
      KeyModeTerminal* none = nullptr;
      if (g_terminals[i].compare_exchange_strong(none, &terminal_, std::memory_order_acq_rel)) {
        slot_ = i;
        return true;
      }
    }
    return false;  // so many terminals at once: this one is still given back when its line ends
  }

  void enterKeyMode() {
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

  void leaveKeyMode() {
    if (!isTerminal_) return;
    SignalsBlocked blocked;
    terminal_.wanted = 0;
    giveBack(terminal_);
  }

  // What is left until `deadline`, as poll's timeout: -1 (forever) when
  // the wait had none (`timeoutMs` negative).
  static int pollTimeout(long timeoutMs, long long deadline) {
    if (timeoutMs < 0) return -1;
    long long left = deadline - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  // Waits until `fd` is ready for `events`; false when `timeoutMs` ran out
  // or it failed. Signals do not make the wait start over.
  static bool waitFor(int fd, short events, long timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
      int wait = pollTimeout(timeoutMs, deadline);
      pollfd p{fd, events, 0};
      int r = poll(&p, 1, wait);
      if (r > 0) return true;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  enum class Ready { Input, Woken, Quiet };

  // Waits for input or a wake, at most `timeoutMs` (forever when negative).
  // Signals do not make the wait start over.
  Ready waitForInput(long timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
      int wait = pollTimeout(timeoutMs, deadline);
      pollfd p[2] = {{in_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      int r = poll(p, wakeRead_ >= 0 ? 2 : 1, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Ready::Input;  // let the read say what is wrong
      if (r == 0) return Ready::Quiet;
      if (p[1].revents != 0) {
        takeWake();
        return Ready::Woken;
      }
      return Ready::Input;
    }
  }

  // A wake is taken: the pipe emptied and the request cleared.
  void takeWake() {
    wake_->wanted.store(false);
    char drain[64];
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
  }

  bool ready() override {
    if (counted_ > 0) return true;
    // A read that returned less than it asked for took everything there was:
    // a paste that arrived in one piece leaves nothing behind, and the
    // question costs no system call. Reads of one byte (a terminal's) ask.
    if (!lastReadFilled_) return false;
    // Bytes the terminal or pipe holds. FIONREAD is the cheaper question on a
    // terminal: poll would first wait for the terminal's input work to finish.
    int n = 0;
    auto before = std::chrono::steady_clock::now();
    if (ioctl(in_, FIONREAD, &n) == 0) {
      auto took = std::chrono::steady_clock::now() - before;
      if (questionTook_.count() == 0 || took < questionTook_) questionTook_ = took;
      counted_ = std::max(n, 0);
      return n > 0;
    }
    return waitFor(in_, POLLIN, 0);  // bytes, or the end of input
  }

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    // Bytes counted there are read without a wait: the read returns at once.
    // No more is read than was counted, and one byte when none was, so that
    // no byte past the key is taken.
    if (counted_ > 0) return readNow(bytes.first(std::min(bytes.size(), static_cast<std::size_t>(counted_))));
    bytes = bytes.first(std::min<std::size_t>(bytes.size(), 1));
    const bool inRead = timeout.count() < 0 && wake_->readFd.load() >= 0;
    // Key mode is wanted but could not be set: the process is in the
    // background. Only a read stops it (SIGTTIN) until it is in the
    // foreground again; a wait would just wait.
    bool background = isTerminal_ && terminal_.wanted && !terminal_.applied;
    auto before = std::chrono::steady_clock::now();
    if (!inRead) {
      switch (background && timeout.count() < 0 ? Ready::Input : waitForInput(static_cast<long>(timeout.count()))) {
        case Ready::Input:
          break;
        case Ready::Woken:
          return {Status::Woken, 0};
        case Ready::Quiet:
          return {Status::Quiet, 0};
      }
    }
    Result r = readNow(bytes);
    waited_ = std::chrono::steady_clock::now() - before >= waitedAtLeast();
    return r;
  }

  // The rest of a character: a terminal sends one whole, so it is read
  // without a wait before it.
  Result readRest(std::span<unsigned char> bytes) override { return readNow(bytes); }

  Result readNow(std::span<unsigned char> bytes) {
    for (;;) {
      ssize_t n = readOnce(bytes);
      if (n == WokenRead) return {Status::Woken, 0};
      lastReadFilled_ = n == static_cast<ssize_t>(bytes.size());
      if (n > 0) {
        counted_ = std::max(counted_ - static_cast<int>(n), 0);
        return {Status::Data, static_cast<std::size_t>(n)};
      }
      counted_ = 0;
      if (n == 0) return {Status::Ended, 0};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (waitForInput(-1) == Ready::Woken) return {Status::Woken, 0};
        continue;
      }
      return {Status::Ended, 0};
    }
  }

  static constexpr ssize_t WokenRead = -2;

  // A read that did not return at once waited for what it found. One that
  // finds its byte there costs about what a question to the terminal costs
  // (FIONREAD, the quickest one asked so far); one that sleeps until a byte
  // comes takes many times that, however soon the byte comes (a program
  // typing a key as soon as the last one is drawn). Until a question has
  // been timed, and never below 20 µs, the bar is set high.
  std::chrono::nanoseconds waitedAtLeast() const {
    using namespace std::chrono_literals;
    if (questionTook_.count() == 0) return 1ms;
    return std::clamp<std::chrono::nanoseconds>(10 * questionTook_, 20us, 1ms);
  }

  // One read(), which a wake ends during a line (see ReadWake). WokenRead
  // when woken.
  ssize_t readOnce(std::span<unsigned char> bytes) {
    if (wake_->readFd.load(std::memory_order_relaxed) < 0) return ::read(in_, bytes.data(), bytes.size());
    wake_->reader.store(pthread_self());
    wake_->blocked.store(true);
    bool woken = wake_->wanted.load();
    ssize_t n = woken ? 0 : ::read(in_, bytes.data(), bytes.size());
    const int error = errno;
    wake_->blocked.store(false);
    if (wake_->spare.load() >= 0) {
      putInputBack(*wake_);
      woken = woken || n == 0 || (n < 0 && error == EINTR);
    }
    // Bytes read are kept; the wake ends the next read.
    if (woken && n <= 0) {
      takeWake();
      return WokenRead;
    }
    errno = error;
    return n;
  }
};

}  // namespace

std::unique_ptr<Console> makeStandardConsole() {
  return std::make_unique<PosixConsole>(STDIN_FILENO, STDOUT_FILENO, true);
}

std::unique_ptr<Console> makeHandleConsole(NativeHandle input, NativeHandle output) {
  return std::make_unique<PosixConsole>(static_cast<int>(input), static_cast<int>(output), false);
}

}  // namespace tamro::detail
