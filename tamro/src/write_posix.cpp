// Writes to the output on POSIX: in pieces an output that polls ready takes
// without blocking, each waiting at most the write bound (or until Stop),
// and without SIGPIPE over the program's own descriptors.
#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "posix_platform.h"

namespace tamro::detail {

bool isSocket(int fd) {
  struct stat st = {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A write of the output, SIGPIPE held on this thread meanwhile: one it
// raises is taken back unless one was already waiting, so that the
// program's own is still delivered.
ssize_t writeWithoutSigpipe(int fd, const char* p, std::size_t n) {
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &saved);
  bool waiting = false;
  if (sigismember(&saved, SIGPIPE) == 1) {
    sigset_t pending;
    waiting = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ssize_t r = ::write(fd, p, n);
  const int error = errno;
  if (r < 0 && error == EPIPE && !waiting) {
    const timespec none = {};
    while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  errno = error;
  return r;
}

// The errors of a write whose output will take nothing again.
bool goneError(int error) { return error == EPIPE || error == ECONNRESET || error == EIO; }

// The longest piece of a write that the output takes without blocking
// once poll() says it is ready: PIPE_BUF on a pipe or a terminal, half the
// send buffer on a socket (ready once most of it is free); 0 for a file, or
// the process's own terminal, written at once as before.
std::size_t writePieceFor(int out, bool standard) {
  struct stat st {};
  if (fstat(out, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  if (S_ISSOCK(st.st_mode)) {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(out, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) size = 0;
    return std::max<std::size_t>(static_cast<std::size_t>(std::max(size, 0)) / 2, PIPE_BUF);
  }
  if (standard && isatty(out) == 1) return 0;
  return PIPE_BUF;
}

ssize_t PosixConsole::writeSome(const char* p, std::size_t n) {
  if (standard_) return ::write(out_, p, n);
  if (outSocket_) {
    ssize_t r = ::send(out_, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0 || errno != ENOTSOCK) return r;
    outSocket_ = false;  // the program put something else in its place
  }
  if (outOwnTerminal_) return ::write(ownTerminal_, p, n);
  return writeWithoutSigpipe(out_, p, n);
}

// A socket (MSG_DONTWAIT) and the input's own terminal (the library's non
// blocking description) are written at once, whole, and waited on only when
// they take no more.
bool PosixConsole::writesWithoutWaiting() const { return !standard_ && (outSocket_ || outOwnTerminal_); }

// A write through poll() goes in pieces (writePieceFor) that an output
// that polls ready takes without blocking; a file and the process's own
// terminal are written at once, as before (a blocking write to them is not
// bounded; a non-blocking one is, through EAGAIN).
void PosixConsole::write(std::string_view utf8) {
  if (telnet_) {
    writeRaw(TelnetInput::escape(utf8));
  } else {
    writeRaw(utf8);
  }
}

void PosixConsole::writeRaw(std::string_view bytes) {
  if (outputGone_.load()) return;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  const bool inPieces = writes_.piece > 0 && !writesWithoutWaiting();
  while (left > 0) {
    if (inPieces && !waitWritable()) return;
    ssize_t n = writeSome(p, inPieces ? std::min(left, writes_.piece) : left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitWritable()) return;
    } else {
      // Output errors are ignored (on the process's own console EPIPE too,
      // when SIGPIPE is ignored); over the program's descriptors an output
      // that is gone ends the input, and a read waiting now.
      if (!standard_ && n < 0 && goneError(errno)) {
        outputGone_.store(true);
        wake();
      }
      return;
    }
  }
}

void PosixConsole::boundWrites(std::optional<std::chrono::milliseconds> bound) {
  writes_.bound = bound ? std::max<long long>(bound->count(), 0) : -1;
}

// The caller wakes the console next (Stop), which ends a write's poll.
void PosixConsole::abandonWrites() { writes_.abandoned = true; }

void PosixConsole::resetWrites() {
  writes_.abandoned = false;
  outputGone_ = false;
}

// Waits until the output takes more: true when it does (or has an error
// for the write to find). False when it gave up, the bound passed or
// writes abandoned: the output is gone from then on, and a read waiting
// for keys is woken to end. The wake pipe ends the wait but is not
// emptied, it is the reader's: woken for anything else, the wait goes on
// in slices, asking whether writes were abandoned between them.
bool PosixConsole::waitWritable() {
  constexpr long Slice = 10;
  const long bound = static_cast<long>(writes_.bound.load());
  const long long deadline = nowMs() + bound;
  bool withWake = wakeRead_ >= 0;
  for (;;) {
    bool abandoned = writes_.abandoned;
    int wait = abandoned ? 0 : pollTimeout(bound, deadline);
    if (!withWake && !abandoned) wait = wait < 0 ? Slice : std::min<int>(wait, Slice);
    pollfd p[2] = {{out_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
    int r = poll(p, withWake ? 2 : 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || p[0].revents != 0) return true;
    if (abandoned || writes_.abandoned) break;
    if (r > 0) {
      withWake = false;  // woken for something else
      continue;
    }
    if (bound >= 0 && nowMs() >= deadline) {
      wake();
      break;
    }
  }
  outputGone_ = true;
  return false;
}

}  // namespace tamro::detail
