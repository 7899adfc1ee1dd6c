// Signals against editors over pseudo-terminals, each in a process of its
// own: a signal that ends the process gives back every terminal in key mode,
// however many; the bracketed paste mode the editor turned on is turned off
// when a signal ends or stops the process, and on again when it goes on; a
// suspend key on a terminal that is not the process's controlling terminal
// rings instead of stopping the program; the handlers an editor keeps from
// one line to the next leave the program's own dispositions as they are.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty.h"
#include "tamro/readline.h"

namespace {

using tamro::test::PtyPair;
using tamro::test::sameSettings;

using namespace std::chrono_literals;

constexpr std::string_view PasteOn = "\x1b[?2004h";
constexpr std::string_view PasteOff = "\x1b[?2004l";

// A pseudo-terminal that is no process's controlling terminal, output
// processing off so that the master reads exactly the bytes written.
struct Pty : PtyPair {
  termios user{};
  Pty() {
    if (slave < 0) return;
    raw();
    tcgetattr(slave, &user);
  }
  bool ok() const { return slave >= 0; }
  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  bool inKeyMode() const {
    termios now{};
    return tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) == 0;
  }
  bool givenBack() const {
    termios now{};
    return tcgetattr(slave, &now) == 0 && sameSettings(now, user);
  }
  bool awaitKeyMode() const {
    for (int i = 0; i < 10000 && !inKeyMode(); ++i) std::this_thread::sleep_for(1ms);
    return inKeyMode();
  }
  // What the editor wrote until `end` came (ten seconds at most), or until
  // 200 ms passed with nothing more when `end` is empty.
  std::string drawn(std::string_view end = {}) const {
    std::string got;
    char chunk[4096];
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, end.empty() ? 200 : 10000) == 1;) {
      ssize_t n = read(master, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
      if (!end.empty() && got.find(end) != std::string::npos) break;
    }
    return got;
  }
};

// `body` in a process of its own and a process group of its own (so that a
// stop reaches it alone), with the signals at their defaults; killed at the
// end of the test if it is still there.
class Child {
 public:
  template <typename Body>
  explicit Child(Body body) : pid_(fork()) {
    if (pid_ != 0) return;
    setpgid(0, 0);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGTSTP, SIGCONT}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    body();
    _exit(0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  // Its status once it ended (or stopped, with WUNTRACED).
  int wait(int options = 0) {
    int status = 0;
    if (waitpid(pid_, &status, options) != pid_) return -1;
    ended_ = WIFEXITED(status) || WIFSIGNALED(status);
    return status;
  }
  // Whether it stopped within `within`.
  bool stopped(std::chrono::milliseconds within) {
    for (auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_ && WIFSTOPPED(status)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

 private:
  pid_t pid_;
  bool ended_ = false;
};

// Raises the soft limit on descriptors to at least `n`, if the hard one allows.
bool allowDescriptors(rlim_t n) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  if (lim.rlim_cur >= n) return true;
  if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < n) return false;
  lim.rlim_cur = n;
  return setrlimit(RLIMIT_NOFILE, &lim) == 0;
}

TEST(TerminalSignals, EveryTerminalInKeyModeIsGivenBackWhenASignalEndsTheProcess) {
  constexpr int N = 300;  // past the 256 that one block of the record holds
  if (!allowDescriptors(8 * N + 64)) GTEST_SKIP() << "too few descriptors allowed";
  std::vector<std::unique_ptr<Pty>> ptys;
  for (int i = 0; i < N; ++i) {
    ptys.push_back(std::make_unique<Pty>());
    if (!ptys.back()->ok()) GTEST_SKIP() << "no pseudo-terminal left for " << i;
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  Child child([&] {
    close(ready[0]);
    std::vector<std::unique_ptr<tamro::Editor>> editors;
    for (const auto& p : ptys) {
      editors.push_back(std::make_unique<tamro::Editor>(p->slave, p->slave));
      editors.back()->StartLine("> ");
    }
    if (write(ready[1], "k", 1) != 1) _exit(1);
    for (;;) pause();
  });
  close(ready[1]);
  char k = 0;
  pollfd p{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1);
  ASSERT_EQ(read(ready[0], &k, 1), 1);
  close(ready[0]);
  EXPECT_EQ(std::count_if(ptys.begin(), ptys.end(), [](const auto& t) { return t->inKeyMode(); }), N);

  kill(child.pid(), SIGTERM);
  int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(std::count_if(ptys.begin(), ptys.end(), [](const auto& t) { return t->givenBack(); }), N);
}

// A child reading a line with bracketed paste on, once the mode is written
// on and key mode set. Its Ctrl+O ends the process with exit().
void readWithPaste(const Pty& pty, std::unique_ptr<Child>& child) {
  child = std::make_unique<Child>([&pty] {
    tamro::Editor e(pty.slave, pty.slave);
    e.SetNewline(tamro::Newline::LF);  // the terminal's output processing is off
    e.SetBracketedPaste(tamro::BracketedPaste::LineEndsAsSpaces);
    e.GetKeyMap()[tamro::Ctrl('O')] = [](tamro::ReadLineBuffer&) -> tamro::KeyFuncResult { std::exit(3); };
    tamro::LineResult r = e.GetLine("> ");
    _exit(r.text == "ab" ? 0 : 1);
  });
  ASSERT_NE(pty.drawn("> ").find(PasteOn), std::string::npos);
  ASSERT_TRUE(pty.awaitKeyMode());
}

bool endsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(TerminalSignals, ASignalThatEndsTheProcessTurnsThePasteModeOff) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::unique_ptr<Child> child;
    ASSERT_NO_FATAL_FAILURE(readWithPaste(pty, child));
    kill(child->pid(), sig);
    int status = child->wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_TRUE(endsWith(pty.drawn(), PasteOff));
    EXPECT_TRUE(pty.givenBack());
  }
}

TEST(TerminalSignals, AnExitInsideALineTurnsThePasteModeOff) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::unique_ptr<Child> child;
  ASSERT_NO_FATAL_FAILURE(readWithPaste(pty, child));
  pty.type("\x0f");
  int status = child->wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  EXPECT_EQ(pty.drawn(), PasteOff);
  EXPECT_TRUE(pty.givenBack());
}

TEST(TerminalSignals, AStopTurnsThePasteModeOffAndContinuingTurnsItOnAgain) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::unique_ptr<Child> child;
  ASSERT_NO_FATAL_FAILURE(readWithPaste(pty, child));
  pty.type("a");
  ASSERT_EQ(pty.drawn("a"), "a");

  kill(child->pid(), SIGTSTP);
  ASSERT_TRUE(WIFSTOPPED(child->wait(WUNTRACED)));
  EXPECT_EQ(pty.drawn(), PasteOff);
  EXPECT_TRUE(pty.givenBack());

  kill(child->pid(), SIGCONT);
  EXPECT_TRUE(pty.awaitKeyMode());
  EXPECT_EQ(pty.drawn(), PasteOn);
  pty.type("b\r");
  int status = child->wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pty.drawn(), "b" + std::string(PasteOff) + "\n");  // nothing more of the mode after the line
}

// The pseudo-terminal is served by the program, not the terminal the
// program was started from: its suspend key must not stop the program.
TEST(TerminalSignals, ASuspendKeyOnATerminalNotTheProcesssOwnRings) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  Child child([&pty] {
    tamro::Editor e(pty.slave, pty.slave);
    e.GetKeyMap()[tamro::Ctrl('Z')] = tamro::KeyFuncSuspend;
    tamro::LineResult r = e.GetLine("> ");
    _exit(r.text == "ab" ? 0 : 1);
  });
  ASSERT_EQ(pty.drawn("> "), "> ");
  ASSERT_TRUE(pty.awaitKeyMode());
  pty.type("a\x1a");
  EXPECT_EQ(pty.drawn("\x07"), "a\x07");
  ASSERT_FALSE(child.stopped(300ms));
  EXPECT_TRUE(pty.inKeyMode());
  pty.type("b\r");
  int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

volatile sig_atomic_t g_usr1Seen = 0;
void countUsr1(int) { g_usr1Seen = g_usr1Seen + 1; }

bool hasHandler(int sig, void (*handler)(int)) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == handler;
}

// Between two lines the program installs a handler of its own and ignores a
// signal: during the next line its handler runs and the ignored signal stays
// ignored, and after it both are still the program's; a signal at its
// default still gives the terminal back on a later line.
TEST(TerminalSignals, WhatTheProgramSetsBetweenLinesHoldsInTheNext) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  Child child([&pty] {
    tamro::Editor e(pty.slave, pty.slave);
    e.SetNewline(tamro::Newline::LF);
    int failed = 0;
    if (e.GetLine("> ").text != "a") failed |= 1;
    if (!hasHandler(SIGINT, SIG_DFL) || !hasHandler(SIGTERM, SIG_DFL)) failed |= 2;
    signal(SIGUSR1, countUsr1);
    signal(SIGTERM, SIG_IGN);
    if (e.GetLine("> ").text != "b") failed |= 4;
    if (g_usr1Seen != 1) failed |= 8;
    if (!hasHandler(SIGUSR1, countUsr1) || !hasHandler(SIGTERM, SIG_IGN)) failed |= 16;
    if (failed != 0) _exit(failed);
    e.GetLine("> ");  // ended by SIGUSR2, at its default
    _exit(64);
  });
  ASSERT_EQ(pty.drawn("> "), "> ");
  ASSERT_TRUE(pty.awaitKeyMode());
  pty.type("a\r");
  ASSERT_EQ(pty.drawn("> "), "a\n> ");
  ASSERT_TRUE(pty.awaitKeyMode());
  kill(child.pid(), SIGUSR1);
  kill(child.pid(), SIGTERM);
  pty.type("b\r");
  ASSERT_EQ(pty.drawn("> "), "b\n> ");
  ASSERT_TRUE(pty.awaitKeyMode());
  kill(child.pid(), SIGUSR2);
  int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR2) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_TRUE(pty.givenBack());
}

}  // namespace
