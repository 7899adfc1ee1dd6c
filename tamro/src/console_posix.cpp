// The platform layer on POSIX: terminals, pipes, files and sockets, read
// through a descriptor (standard input for the process's console). This file
// holds the console itself: its reads, the lines it brackets and its
// makers; its writes are write_posix.cpp's. Its key mode and the signal handlers that give the terminal
// back are in terminal_mode_posix.cpp, the ending of a read that waits in
// read_wake_posix.cpp, and what the three share in posix_platform.h.
//
// Input is read no further than the key handed out: a byte at a time, but
// the rest of a UTF-8 character in one read, and the two bytes after a lone
// ESC in one when both are there. The system calls a key costs
// are kept few: a read that had to wait is taken to hold a key typed alone,
// so no question about more input follows it; a question that finds bytes
// there counts them, and they are read without a wait before each.
//
// Over the program's own descriptors (not standard input and output) input
// that ends is a hang-up: the line typed so far ends as InputEnded, never
// entered. An output that is gone (EPIPE, ECONNRESET, EIO) ends the input
// too, once the keys already there are taken, and no write raises SIGPIPE: a socket is written with MSG_NOSIGNAL,
// anything else with SIGPIPE held on the writing thread and the one the
// write raised taken back, the program's disposition untouched. The
// process's own console keeps SIGPIPE as it comes: a program that leaves
// it alone ends when its output is closed.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "files.h"
#include "posix_platform.h"

namespace tamro::detail {

namespace {
constexpr ConsoleMode UserMode = 1;  // anything but key mode
}  // namespace

long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

PosixConsole::PosixConsole(int in, int out, bool standard)
    : in_(in),
      out_(out),
      standard_(standard),
      isTerminal_(isatty(in) == 1),
      outSocket_(!standard && isSocket(out)),
      input_(true) {
  writes_.piece = writePieceFor(out, standard);
  inSocket_ = in >= 0 && isSocket(in);
  // Writes to the input's own terminal go through the library's non-blocking
  // description of it: they need no poll first, and a terminal raises no
  // SIGPIPE.
  struct stat outStat {};
  struct stat ownStat {};
  if (!standard && isTerminal_ && isatty(out) == 1 && ownTerminal() >= 0 && fstat(out, &outStat) == 0 &&
      fstat(ownTerminal_, &ownStat) == 0)
    outOwnTerminal_ = S_ISCHR(outStat.st_mode) && outStat.st_rdev == ownStat.st_rdev;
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

PosixConsole::~PosixConsole() {
  if (slot_ != nullptr) {
    SignalsBlocked blocked;
    giveBack(terminal_);
    slot_->store(nullptr, std::memory_order_release);
  }
  if (handlersHeld_) releaseHandlers();
  releaseKeptHandlers();
  if (watching_ > 0) stopWatching();
  closeReadDescriptor();
  wake_->wakeFd.store(-1);
  wake_->wanted.store(false);
  wake_->resized.store(false);
  if (wake_ != &own_) wake_->used.store(false);
  if (terminal_.fd >= 0) close(terminal_.fd);
  if (terminal_.pasteFd >= 0) close(terminal_.pasteFd);
  if (ownTerminal_ >= 0) close(ownTerminal_);
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

ConsoleMode PosixConsole::getMode() { return terminal_.wanted ? 0 : UserMode; }

void PosixConsole::setMode(ConsoleMode mode) {
  recoverFromForkOrJump();
  if (depth_ > 0) return;  // a line keeps key mode for the whole of it
  if (mode == 0) {
    enterKeyMode();
  } else {
    leaveKeyMode();
    forgetCounted();
  }
}

void PosixConsole::beginLine() {
  recoverFromForkOrJump();
  if (depth_++ == 0) {
    forgetCounted();
    enterKeyMode();
    openReadDescriptor();
  }
}

void PosixConsole::endLine() {
  if (depth_ == 0 || --depth_ > 0) return;  // an inner line leaves key mode to the outer one
  forgetCounted();
  finishLines();
}

bool PosixConsole::reportPaste(bool on) {
  input_.setPasteMarkers(on);
  if (isTerminal_) markPasteMode(on);
  return isTerminal_;
}

// Auto colour: a terminal on the output, a TERM that can show it, and no
// NO_COLOR (no-color.org: set to anything but empty).
bool PosixConsole::colourWanted() {
  if (outSocket_ || isatty(out_) != 1) return false;
  const char* term = std::getenv("TERM");
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return false;
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

void PosixConsole::abandonLines(int lines) {
  if (depth_ == 0) return;
  depth_ = std::max(0, depth_ - lines);
  if (depth_ == 0) finishLines();
}

void PosixConsole::finishLines() {
  leaveKeyMode();
  closeReadDescriptor();
  if (handlersHeld_) {
    handlersHeld_ = false;
    releaseHandlers();
  }
}

int PosixConsole::readInput(std::span<InputRecord, InputBatch> records, Wait wait) {
  if (outputGone_.load()) {  // what was sent before the peer hung up is still taken, then input ends
    int n = input_.readInput(*this, records, Wait::No);
    return n > 0 ? n : -1;
  }
  ByteSource& source = telnet_ ? static_cast<ByteSource&>(*telnet_) : *this;
  if (resizeRecord(records)) return 1;
  int n = input_.readInput(source, records, wait);
  if (n == 0 && resizeRecord(records)) return 1;
  if (n == 0 && telnet_ && telnet_->takeSizeChange()) {  // the peer's window changed size
    records[0] = InputRecord{};
    records[0].eventType = ResizeEventType;
    return 1;
  }
  return n;
}

void PosixConsole::useTelnet() {
  if (standard_ || telnet_) return;
  ByteSource& raw = *this;
  telnet_ = std::make_unique<TelnetInput>(raw, [this](std::string_view replies) { writeRaw(replies); });
  telnet_->start();
}

// After a read that had to wait nothing more is taken to be there: a key
// typed by a person arrives alone. The first key of a paste that came
// while waiting is drawn alone so; the keys after it are found there.
// Bytes a question already counted are there all the same, though the read
// before waited: a burst after the escape sequence whose rest was asked
// for (a bracketed paste's start, an arrow key and the text after it). And
// a character that what follows may join (a flag's first letter) is asked
// after: a cluster typed comes in one burst, and is drawn in one write.
// A fed wake begins with its read, not with a question.
bool PosixConsole::inputPending() {
  if (input_.pending() || timing_.counted > 0) return true;
  if (fed_.feeding && !fed_.open) return false;
  return (!timing_.waited || input_.mayBeJoined()) && ready();
}

int PosixConsole::columns() {
  if (telnet_) return telnet_->width();
  winsize ws{};
  // The library's own descriptor for the input when it has one: a wake
  // may have the input's own out of its place for a moment.
  for (int fd : {out_, terminal_.fd >= 0 ? terminal_.fd : in_}) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  }
  return 0;
}

int PosixConsole::rows() {
  if (telnet_) return telnet_->height();
  winsize ws{};
  for (int fd : {out_, terminal_.fd >= 0 ? terminal_.fd : in_}) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  }
  return 0;
}

// A socket has no output processing; a terminal adds the CR only with
// output processing and ONLCR both on. A pipe or a file is left as written.
Newline PosixConsole::outputNewline() {
  struct stat st {};
  if (fstat(out_, &st) == 0 && S_ISSOCK(st.st_mode)) return Newline::CRLF;
  termios t{};
  if (tcgetattr(out_, &t) != 0) return Newline::LF;
  bool addsCr = (t.c_oflag & OPOST) != 0 && (t.c_oflag & ONLCR) != 0;
  return addsCr ? Newline::LF : Newline::CRLF;
}

unsigned PosixConsole::processGeneration() const { return static_cast<unsigned>(g_generation); }

bool PosixConsole::sharesStandardOutput() const { return standard_; }

bool PosixConsole::entersLastLine() const { return standard_; }

NativeHandle PosixConsole::waitHandle() const { return in_; }

std::optional<std::chrono::milliseconds> PosixConsole::wakeIn() const { return input_.wakeIn(); }

// The process's TERM names its own terminal only: a descriptor of the
// program's may be any other.
std::string PosixConsole::terminalName() const { return standard_ ? environmentValue("TERM").value_or("") : ""; }

// Between reads the program may read the input itself: bytes counted
// before may be gone, and are asked about again.
void PosixConsole::forgetCounted() {
  timing_.counted = 0;
  timing_.waited = false;
  fed_.open = false;
}

// What is left until `deadline`, as poll's timeout: -1 (forever) when
// the wait had none (`timeoutMs` negative).
int PosixConsole::pollTimeout(long timeoutMs, long long deadline) {
  if (timeoutMs < 0) return -1;
  long long left = deadline - nowMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events`; false when `timeoutMs` ran out
// or it failed. Signals do not make the wait start over.
bool PosixConsole::waitFor(int fd, short events, long timeoutMs) {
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

// Waits for input or a wake, at most `timeoutMs` (forever when negative).
// Signals do not make the wait start over. No descriptor (a negative one,
// which poll passes over) is input at once: its read says what is wrong.
PosixConsole::Ready PosixConsole::waitForInput(long timeoutMs) {
  if (in_ < 0) return Ready::Input;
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

bool PosixConsole::ready() {
  if (timing_.counted > 0) return true;
  if (fed_.open && fed_.asked) return false;  // asked once in this wake: the rest comes with the next
  // A read that returned less than it asked for took everything there was:
  // a paste that arrived in one piece leaves nothing behind, and the
  // question costs no system call. Reads of one byte (a terminal's) ask.
  if (!timing_.lastReadFilled) return false;
  // Bytes the terminal or pipe holds. FIONREAD is the cheaper question on a
  // terminal: poll would first wait for the terminal's input work to finish.
  int n = 0;
  fed_.asked = fed_.open;
  auto before = std::chrono::steady_clock::now();
  if (ioctl(in_, FIONREAD, &n) == 0) {
    auto took = std::chrono::steady_clock::now() - before;
    if (timing_.questionTook.count() == 0 || took < timing_.questionTook) timing_.questionTook = took;
    timing_.counted = std::max(n, 0);
    return n > 0;
  }
  return waitFor(in_, POLLIN, 0);  // bytes, or the end of input
}

ByteSource::Result PosixConsole::read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) {
  // Bytes counted there are read without a wait: the read returns at once.
  // No more is read than was counted, and one byte when none was, so that
  // no byte past the key is taken.
  if (timing_.counted > 0)
    return readNow(bytes.first(std::min(bytes.size(), static_cast<std::size_t>(timing_.counted))));
  bytes = bytes.first(std::min<std::size_t>(bytes.size(), 1));
  if (timeout.count() == 0 && in_ >= 0 && !telnet_ && (inSocket_ || ownTerminal() >= 0)) {
    fed_.feeding = true;
    return readFed(bytes);
  }
  fed_.feeding = false;
  fed_.open = false;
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
  timing_.waited = std::chrono::steady_clock::now() - before >= waitedAtLeast();
  return r;
}

// The rest of a character: a terminal sends one whole, so it is read
// without a wait before it where a wake can end that read (see ReadWake).
// Elsewhere (one descriptor for input and output, or outside a line) a
// peer that stops in the middle of a character would hold the read for
// good: the rest is waited for beside the wake pipe first, as a key is.
ByteSource::Result PosixConsole::readRest(std::span<unsigned char> bytes) {
  if (timing_.counted == 0 && wake_->readFd.load() < 0 && waitForInput(-1) == Ready::Woken) return {Status::Woken, 0};
  return readNow(bytes);
}

ByteSource::Result PosixConsole::readNow(std::span<unsigned char> bytes) {
  for (;;) {
    ssize_t n = readOnce(bytes);
    if (n == WokenRead) return {Status::Woken, 0};
    timing_.lastReadFilled = n == static_cast<ssize_t>(bytes.size());
    if (n > 0) {
      timing_.counted = std::max(timing_.counted - static_cast<int>(n), 0);
      return {Status::Data, static_cast<std::size_t>(n)};
    }
    timing_.counted = 0;
    if (n == 0) return {Status::Ended, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (waitForInput(-1) == Ready::Woken) return {Status::Woken, 0};
      continue;
    }
    return {Status::Ended, 0};
  }
}

// A read in a wake of the program's loop, which must not wait: made at once
// on a description that does not block (the socket's recv with
// MSG_DONTWAIT, or the library's own of the terminal), with no question
// before it. A wake that began long after the last one ended is taken to
// bring a key typed alone, as a read that waited is: no question follows it.
// Once the bytes the wake found are read, the next read ends it.
ByteSource::Result PosixConsole::readFed(std::span<unsigned char> bytes) {
  const auto now = std::chrono::steady_clock::now();
  if (fed_.open) {
    fed_.open = false;
    fed_.ended = now;
    return {Status::Quiet, 0};
  }
  if (wake_->wanted.load()) {  // as a wait would have found it
    takeWake();
    return {Status::Woken, 0};
  }
  fed_.open = true;
  fed_.asked = false;
  for (;;) {
    ssize_t n = inSocket_ ? ::recv(in_, bytes.data(), bytes.size(), MSG_DONTWAIT)
                          : ::read(ownTerminal_, bytes.data(), bytes.size());
    if (n > 0) {
      timing_.lastReadFilled = n == static_cast<ssize_t>(bytes.size());
      timing_.waited = now - fed_.ended >= waitedAtLeast();
      return {Status::Data, static_cast<std::size_t>(n)};
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && inSocket_ && errno == ENOTSOCK) {  // the program put something else in its place
      inSocket_ = false;
      if (ownTerminal() < 0) return readNow(bytes);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      fed_.open = false;
      fed_.ended = now;
      return {Status::Quiet, 0};
    }
    timing_.counted = 0;
    return {Status::Ended, 0};
  }
}

// The input's terminal through a description of the library's own that does
// not block, opened by the terminal's name the first time it is wanted: only
// a terminal's slave side (a master's name would open another one), and only
// when what opens is the same device.
int PosixConsole::ownTerminal() {
  if (ownTerminal_ != -1) return ownTerminal_;
  ownTerminal_ = -2;
#if defined(TIOCGPTN)
  unsigned int number = 0;
  char name[PATH_MAX];
  struct stat was {};
  struct stat now {};
  if (!isTerminal_ || ioctl(in_, TIOCGPTN, &number) == 0 || ttyname_r(in_, name, sizeof name) != 0 ||
      fstat(in_, &was) != 0)
    return ownTerminal_;
  int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ownTerminal_;
  if (fstat(fd, &now) != 0 || !S_ISCHR(now.st_mode) || now.st_rdev != was.st_rdev) {
    close(fd);
    return ownTerminal_;
  }
  if (fd < 3) {  // above the standard descriptors, which a program may have closed
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (high < 0) return ownTerminal_;
    fd = high;
  }
  ownTerminal_ = fd;
#endif
  return ownTerminal_;
}

// A read that did not return at once waited for what it found. One that
// finds its byte there costs about what a question to the terminal costs
// (FIONREAD, the quickest one asked so far); one that sleeps until a byte
// comes takes many times that, however soon the byte comes (a program
// typing a key as soon as the last one is drawn). Until a question has
// been timed, and never below 20 µs, the bar is set high.
std::chrono::nanoseconds PosixConsole::waitedAtLeast() const {
  using namespace std::chrono_literals;
  if (timing_.questionTook.count() == 0) return 1ms;
  return std::clamp<std::chrono::nanoseconds>(10 * timing_.questionTook, 20us, 1ms);
}

std::unique_ptr<Console> makeStandardConsole() {
  return std::make_unique<PosixConsole>(STDIN_FILENO, STDOUT_FILENO, true);
}

std::unique_ptr<Console> makeHandleConsole(NativeHandle input, NativeHandle output) {
  return std::make_unique<PosixConsole>(static_cast<int>(input), static_cast<int>(output), false);
}

}  // namespace tamro::detail
