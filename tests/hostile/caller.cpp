// tamro_caller: a program that uses tamro the way callers do, one way per
// mode, for the hostile-input tests. Each mode reads lines from standard
// input with ReadLine and prints "Result=" plus each line, as tamro-demo
// does, but leaves SIGPIPE alone. Keys that some modes bind:
//   Ctrl+O  the mode's action inside a key function
//   Ctrl+T  prints "[keys]" or "[cooked]": the terminal's mode at that moment
//
//   plain      one line
//   lines      lines until input ends
//   reraise    SIGTERM handler that resets to the default and re-raises
//   resethand  one-shot (SA_RESETHAND) SIGINT handler that prints "[caught]"
//   longjmp    SIGINT handler that siglongjmps back to before the prompt
//   install    Ctrl+O installs a SIGTERM handler; after the line, prints
//              whether it is still in place
//   nested     Ctrl+O reads an inner line with ReadLine
//   fork       Ctrl+O puts 'X' into an empty line, then forks a child that
//              calls exit()
//   storm      a 10 ms SIGALRM (no SA_RESTART) while the line is read
//   getkey N   N keys with GetKey, each printed as its code point
//   jumpprint  as longjmp, and after the jump PrintAbove before the next line
//   throw      Ctrl+O throws an exception nobody catches
//   close0     Ctrl+O closes standard input
//   forkprint  Ctrl+O forks a child that prints and reads a line of its own
//   jumpkey    Ctrl+O siglongjmps out of the key function, while another
//              thread prints "[tick]" every 10 ms; then a second line
//   exitprint  a thread prints above the line without end while main returns
//   suspend    Ctrl+O is KeyFuncSuspend
#include <setjmp.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "tamro/getch.h"
#include "tamro/readline.h"

namespace {

sigjmp_buf g_jump;
volatile sig_atomic_t g_caughtTerm = 0;

void say(const char* s) {
  ssize_t n = write(STDOUT_FILENO, s, std::strlen(s));
  (void)n;
}

void reraise(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

void caught(int) { say("[caught]"); }
void jumpBack(int) { siglongjmp(g_jump, 1); }
void onTerm(int) { g_caughtTerm = 1; }
void onAlarm(int) {}

tamro::KeyFuncResult reportMode(tamro::ReadLineBuffer&) {
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  tamro::Print((t.c_lflag & ICANON) ? "[cooked]" : "[keys]");
  return tamro::Continue;
}

tamro::KeyFuncResult installTerm(tamro::ReadLineBuffer&) {
  struct sigaction sa = {};
  sa.sa_handler = onTerm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  return tamro::Continue;
}

tamro::KeyFuncResult innerLine(tamro::ReadLineBuffer&) {
  std::string inner = tamro::ReadLine();
  tamro::Print("[inner=" + inner + "]");
  return tamro::Continue;
}

tamro::KeyFuncResult forkChild(tamro::ReadLineBuffer& b) {
  b.InsertString(0, "X");  // on an empty line
  b.Repaint(0, 0);         // drawn, not yet written
  pid_t pid = fork();
  if (pid == 0) std::exit(0);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return tamro::Continue;
}

tamro::KeyFuncResult throwUp(tamro::ReadLineBuffer&) { throw std::runtime_error("from a key function"); }

tamro::KeyFuncResult closeInput(tamro::ReadLineBuffer&) {
  close(STDIN_FILENO);
  return tamro::Continue;
}

tamro::KeyFuncResult forkPrinting(tamro::ReadLineBuffer&) {
  pid_t pid = fork();
  if (pid == 0) {
    close(STDIN_FILENO);  // its own line then ends at once
    tamro::Print("[child]");
    tamro::Print("[child read " + tamro::ReadLine() + "]");
    std::exit(0);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
  return tamro::Continue;
}

tamro::KeyFuncResult jumpOut(tamro::ReadLineBuffer&) { siglongjmp(g_jump, 1); }

void bind(tamro::KeyFunc ctrlO) {
  tamro::KeyMap[0x14] = reportMode;
  if (ctrlO) tamro::KeyMap[0x0F] = ctrlO;
}

void readOne() {
  tamro::Print("tamro.ReadLine>");
  std::string line = tamro::ReadLine();
  tamro::Print("Result=" + line + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "plain";
  bind(nullptr);
  if (mode == "lines") {
    while (!tamro::InputEnded()) readOne();
    return 0;
  }
  if (mode == "reraise") {
    signal(SIGTERM, reraise);
  } else if (mode == "resethand") {
    struct sigaction sa = {};
    sa.sa_handler = caught;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
  } else if (mode == "longjmp") {
    signal(SIGINT, jumpBack);
    if (sigsetjmp(g_jump, 1) != 0) say("[jumped]\n");
  } else if (mode == "install") {
    bind(installTerm);
  } else if (mode == "nested") {
    bind(innerLine);
  } else if (mode == "fork") {
    bind(forkChild);
  } else if (mode == "storm") {
    struct sigaction sa = {};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    itimerval every10ms{{0, 10000}, {0, 10000}};
    setitimer(ITIMER_REAL, &every10ms, nullptr);
  } else if (mode == "jumpprint") {
    signal(SIGINT, jumpBack);
    if (sigsetjmp(g_jump, 1) != 0) tamro::PrintAbove("[after the jump]");
  } else if (mode == "throw") {
    bind(throwUp);
  } else if (mode == "close0") {
    bind(closeInput);
  } else if (mode == "forkprint") {
    bind(forkPrinting);
  } else if (mode == "jumpkey") {
    bind(jumpOut);
    static std::atomic<bool> jumped{false};
    if (sigsetjmp(g_jump, 1) != 0) {
      if (!jumped.exchange(true)) {
        std::thread([] {
          for (;;) {
            tamro::Print("[tick]");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }).detach();
      }
    }
  } else if (mode == "suspend") {
    bind(tamro::KeyFuncSuspend);
  } else if (mode == "exitprint") {
    std::thread([] {
      for (int i = 0;; ++i) tamro::PrintAbove("line " + std::to_string(i));
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
  } else if (mode == "getkey") {
    int n = argc > 2 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < n; ++i) tamro::Print("[" + std::to_string(tamro::GetKey().unicode) + "]");
    tamro::Print("\n");
    return 0;
  }
  readOne();
  if (mode == "install") {
    struct sigaction now = {};
    sigaction(SIGTERM, nullptr, &now);
    tamro::Print(now.sa_handler == onTerm ? "[handler kept]\n" : "[handler lost]\n");
  }
  return 0;
}
