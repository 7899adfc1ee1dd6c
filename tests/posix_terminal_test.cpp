// A real pseudo-terminal: ReadLine puts it into key mode for the whole line
// and gives the user's settings back exactly.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tamro/readline.h"

namespace {

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(PosixTerminal, KeyModeLastsForTheLineAndIsRestored) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);

  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {  // the editing process, with the pty as its terminal
    setsid();
    dup2(slave, STDIN_FILENO);
    ioctl(STDIN_FILENO, TIOCSCTTY, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    std::string line = tamro::ReadLine();
    ssize_t n = write(result[1], line.data(), line.size());
    _exit(n == static_cast<ssize_t>(line.size()) ? 0 : 1);
  }
  close(result[1]);

  // Wait for key mode, then look at it.
  termios keys{};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(tcgetattr(slave, &keys), 0);
  } while ((keys.c_lflag & ICANON) && std::chrono::steady_clock::now() < deadline);
  EXPECT_FALSE(keys.c_lflag & (ICANON | ECHO | IEXTEN));
  EXPECT_TRUE(keys.c_lflag & ISIG);  // Ctrl+\ stays a signal
  EXPECT_EQ(keys.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(keys.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(keys.c_cc[VQUIT], before.c_cc[VQUIT]);
  EXPECT_FALSE(keys.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(keys.c_cc[VMIN], 1);
  EXPECT_EQ(keys.c_oflag, before.c_oflag);

  // Ctrl+C arrives as a character, which the editor ignores; CR ends the line.
  const char typed[] =
      "ab\x03"
      "c\r";
  ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char got[16] = {};
  EXPECT_EQ(read(result[0], got, sizeof got), 3);
  EXPECT_STREQ(got, "abc");

  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(sameSettings(before, after));
  close(result[0]);
  close(slave);
  close(master);
}

}  // namespace
