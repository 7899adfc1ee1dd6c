// Ctrl+X Ctrl+E on a pseudo-terminal that is the reading process's
// controlling terminal, with a shell script as $EDITOR: what the script is
// given (a private file holding the line, the terminal given back), what it
// writes becoming the line entered, the file gone afterwards, and the bell
// when it fails or no editor is set. POSIX only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pty.h"
#include "tamro/keys.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory of the test's own, removed with what it holds at the end.
struct TempDir {
  std::string path;
  TempDir() {
    std::string t = "/tmp/tamro-edit-test-XXXXXX";
    if (mkdtemp(t.data())) path = t;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());  // NOLINT(concurrency-mt-unsafe)
  }
};

// A line read on `pty` by a child process whose controlling terminal it
// is, with everything BindAll binds and `editor` as $EDITOR (none when
// empty), the temporary files in `tmp`; the line's text comes back through
// a pipe.
struct EditingChild {
  pid_t pid = -1;
  int result = -1;
  EditingChild(const PtyPair& pty, const std::string& editor, const std::string& tmp, const std::string& out) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      setsid();
      ioctl(pty.slave, TIOCSCTTY, 0);
      ::unsetenv("VISUAL");
      if (editor.empty()) {
        ::unsetenv("EDITOR");
      } else {
        ::setenv("EDITOR", editor.c_str(), 1);
      }
      ::setenv("TMPDIR", tmp.c_str(), 1);
      ::setenv("OUT", out.c_str(), 1);
      Editor e(pty.slave, pty.slave);
      BindAll(e);
      LineResult r = e.GetLine("> ");
      ssize_t n = write(fds[1], r.text.data(), r.text.size());
      _exit(n == static_cast<ssize_t>(r.text.size()) ? 0 : 1);
    }
    close(fds[1]);
    result = fds[0];
  }
  EditingChild(const EditingChild&) = delete;
  EditingChild& operator=(const EditingChild&) = delete;
  ~EditingChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (result >= 0) close(result);
  }
  // The line the child read, once it ends.
  std::string line() {
    std::string got;
    char chunk[256];
    for (ssize_t n; (n = read(result, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "<failed>";
  }
};

// What the editor wrote until `end` came (ten seconds at most).
std::string drawnUntil(int master, std::string_view end) {
  std::string got;
  char chunk[4096];
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 10000) == 1;) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
    if (got.find(end) != std::string::npos) break;
  }
  return got;
}

void type(int master, std::string_view bytes) {
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A script that notes what it is given in $OUT, then runs `then` on "$1".
std::string script(const TempDir& dir, const std::string& then) {
  std::string path = dir.path + "/edit.sh";
  std::ofstream(path) << "#!/bin/sh\n"
                         "printf '%s' \"$1\" > \"$OUT/path\"\n"
                         "stat -c %a \"$1\" > \"$OUT/mode\"\n"
                         "cat \"$1\" > \"$OUT/given\"\n"
                         "if [ -t 0 ] && [ -t 1 ]; then t=tty; else t=none; fi; echo $t > \"$OUT/tty\"\n"
                         "if stty -a | grep -q -- '-icanon'; then echo keys; else echo lines; fi > \"$OUT/stty\"\n"
                      << then << "\n";
  chmod(path.c_str(), 0700);
  return path;
}

TEST(EditAndExecute, TheScriptEditsAPrivateFileOnTheTerminalGivenBackAndItsTextIsEntered) {
  PtyPair pty;
  TempDir dir;
  ASSERT_TRUE(pty.slave >= 0 && !dir.path.empty());
  pty.raw();
  // A temporary directory whose name a shell would split and run: the file's
  // name reaches the script as "$1", whole, never as command text.
  std::string tmp = dir.path + "/t d;$(exit 1)'\"";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  std::string editor = script(dir, "printf 'new %s\\n' \"$(cat \"$1\")\" > \"$1\"");
  EditingChild child(pty, editor, tmp, dir.path);
  ASSERT_GT(child.pid, 0);
  ASSERT_NE(drawnUntil(pty.master, "> ").find("> "), std::string::npos);
  type(pty.master, "ab\x18\x05");
  std::string drawn = drawnUntil(pty.master, "> new ab\r\n");
  EXPECT_EQ(child.line(), "new ab");
  // Off the line, then the line drawn on a fresh row and entered (the
  // line ends are CRLF: the terminal's output processing is off).
  EXPECT_EQ(drawn, "ab\r\n> new ab\r\n");

  std::string file = slurp(dir.path + "/path");
  EXPECT_EQ(file.rfind(tmp + "/", 0), 0u) << file;
  EXPECT_EQ(slurp(dir.path + "/mode"), "600\n");
  EXPECT_EQ(slurp(dir.path + "/given"), "ab\n");
  EXPECT_EQ(slurp(dir.path + "/tty"), "tty\n");
  EXPECT_EQ(slurp(dir.path + "/stty"), "lines\n");  // the terminal given back
  EXPECT_NE(access(file.c_str(), F_OK), 0);         // removed
}

TEST(EditAndExecute, AFailingEditorOrNoneSetRingsAndLeavesTheLine) {
  for (bool set : {true, false}) {
    PtyPair pty;
    TempDir dir;
    ASSERT_TRUE(pty.slave >= 0 && !dir.path.empty());
    pty.raw();
    std::string editor = set ? script(dir, "echo changed > \"$1\"; exit 3") : "";
    EditingChild child(pty, editor, dir.path, dir.path);
    ASSERT_GT(child.pid, 0);
    drawnUntil(pty.master, "> ");
    type(pty.master, "ab\x18\x05");
    EXPECT_NE(drawnUntil(pty.master, "\x07").find('\x07'), std::string::npos) << set;
    type(pty.master, "c\r");
    EXPECT_EQ(child.line(), "abc") << set;
    if (set) {
      EXPECT_EQ(slurp(dir.path + "/given"), "ab\n");
    }
  }
}

}  // namespace
}  // namespace tamro::test
