// Ending a read that waits, on POSIX: the SIGWINCH handler, the descriptor
// at end of input that it puts in the input's place, the static slots it
// shares with the consoles, and the console's members that read, wake and
// watch resizes through them.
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
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "posix_platform.h"

namespace tamro::detail {

namespace {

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

// Static, so that the handler never reaches one that is gone: a console
// takes one for its lifetime, and clears it before it gives it back.
constexpr int SharedReadWakes = 256;
ReadWake g_readWakes[SharedReadWakes];

struct sigaction g_previousWinch;
int g_winchUsers = 0;  // under g_usersLock

// A descriptor at end of input for ever: the read end of a pipe whose
// write end is closed.
int g_atEnd = -1;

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

// Puts back what the program had, unless it installed a handler meanwhile:
// that one is put back by a second call. SIGWINCH is held meanwhile, so a
// resize in between reaches whichever stays.
void removeWinchHandler() {
  std::lock_guard hold(g_usersLock);
  if (--g_winchUsers > 0) return;
  sigset_t winch;
  sigset_t saved;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, &saved);
  struct sigaction current;
  if (sigaction(SIGWINCH, &g_previousWinch, &current) == 0 &&
      (!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != onWinch))
    sigaction(SIGWINCH, &current, nullptr);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace

ReadWake* takeReadWake() {
  for (ReadWake& w : g_readWakes) {
    bool taken = false;
    if (w.used.compare_exchange_strong(taken, true)) return &w;
  }
  return nullptr;
}

void makeAtEnd() {
  int fds[2];
  if (pipe(fds) != 0) return;
  g_atEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 3);
  close(fds[0]);
  close(fds[1]);
}

void putInputBack(ReadWake& w) {
  const int spare = w.spare.exchange(-1);
  if (spare < 0) return;
#if defined(__GLIBC__)
  dup3(spare, w.readFd.load(), w.spareCloseOnExec.load() ? O_CLOEXEC : 0);
#endif
  close(spare);
}

// ---- The console's reads that a wake ends ----

void PosixConsole::wake() {
  wakeByPipe(*wake_);
  if (wake_->blocked.load()) sendWake(wake_->reader.load());
}

void PosixConsole::watchResize(bool on) {
  if (on && watching_++ == 0) {
    wake_->watching.store(true);
    installWinchHandler();
  } else if (!on && watching_ > 0 && --watching_ == 0) {
    stopWatching();
  }
}

void PosixConsole::stopWatching() {
  watching_ = 0;
  wake_->watching.store(false);
  removeWinchHandler();
}

// During a line, a read that waits does so in read() itself, when a
// signal can end it (see ReadWake).
void PosixConsole::openReadDescriptor() {
  if (!CanEndReadsBySignal || wake_ == &own_ || g_atEnd < 0 || in_ == out_ || wake_->readFd.load() >= 0) return;
  sigset_t mask;
  if (pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGWINCH) == 1) return;
  installWinchHandler();
  wake_->readFd.store(in_);
}

void PosixConsole::closeReadDescriptor() {
  if (wake_->readFd.load() < 0) return;
  wake_->blocked.store(false);
  putInputBack(*wake_);
  wake_->readFd.store(-1);
  removeWinchHandler();
}

// A resize since the last read, as one record.
bool PosixConsole::resizeRecord(std::span<InputRecord, InputBatch> records) {
  if (!wake_->resized.exchange(false)) return false;
  records[0] = InputRecord{};
  records[0].eventType = ResizeEventType;
  return true;
}

// A wake is taken: the pipe emptied and the request cleared.
void PosixConsole::takeWake() {
  wake_->wanted.store(false);
  char drain[64];
  while (::read(wakeRead_, drain, sizeof drain) > 0) {
  }
}

// One read(), which a wake ends during a line (see ReadWake). WokenRead
// when woken.
ssize_t PosixConsole::readOnce(std::span<unsigned char> bytes) {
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

}  // namespace tamro::detail
