// A real pseudo-terminal: ReadLine puts it into key mode for the whole line
// and gives the user's settings back exactly; a paste is drawn in at most
// two writes; keys split across reads decode whole, and bytes typed after the
// line's end stay for the next reader.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake_console.h"
#include "pty.h"
#include "tamro/readline.h"

namespace {

using tamro::test::sameSettings;

// A pseudo-terminal: the test types on `master`, the editor reads `slave`.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() = default;
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

void openPty(Pty& pty) {
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty.master, 0);
  ASSERT_EQ(grantpt(pty.master), 0);
  ASSERT_EQ(unlockpt(pty.master), 0);
  pty.slave = open(ptsname(pty.master), O_RDWR | O_NOCTTY);
  ASSERT_GE(pty.slave, 0);
}

// Starts tamro_pty_reader with `pty` as its controlling terminal and
// standard input, `out` as its standard output and `result` as descriptor
// 3, where it writes the line it reads. A process of its own, exec'd afresh,
// since the process's console is made once, from the standard input it
// finds: an earlier test of this binary may have made it already.
// `option` (--short) is passed on when given.
pid_t startReader(const Pty& pty, int out, int result, const char* option = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(pty.slave, STDIN_FILENO);
    ioctl(STDIN_FILENO, TIOCSCTTY, 0);
    dup2(out, STDOUT_FILENO);
    dup2(result, 3);
    execl(TAMRO_PTY_READER, "tamro_pty_reader", option, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The line the reader wrote to its descriptor 3 (`fd` the pipe's read end).
std::string readResult(int fd) {
  std::string got;
  char chunk[512];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  return got;
}

// Waits, up to ten seconds, for the editor to put the terminal in key mode,
// and gives its settings then.
void waitForKeyMode(int slave, termios& keys) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(tcgetattr(slave, &keys), 0);
  } while ((keys.c_lflag & ICANON) && std::chrono::steady_clock::now() < deadline);
}

TEST(PosixTerminal, KeyModeLastsForTheLineAndIsRestored) {
  Pty pty;
  ASSERT_NO_FATAL_FAILURE(openPty(pty));
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);

  int result[2];
  ASSERT_EQ(pipe(result), 0);
  int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  pid_t pid = startReader(pty, null, result[1]);  // the editing process, with the pty as its terminal
  ASSERT_GE(pid, 0);
  close(result[1]);
  close(null);

  // Wait for key mode, then look at it.
  termios keys{};
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty.slave, keys));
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
  ASSERT_EQ(write(pty.master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readResult(result[0]), "abc");

  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(sameSettings(before, after));
  close(result[0]);
}

// A character and an escape sequence split across pieces typed apart still
// decode whole, and what was typed after Enter stays in the terminal for
// whoever reads it next, though it came with the line's last keys.
TEST(PosixTerminal, SplitKeysDecodeAndTypedAheadBytesStayInTheTerminal) {
  Pty pty;
  ASSERT_NO_FATAL_FAILURE(openPty(pty));
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  pid_t pid = startReader(pty, null, result[1]);
  ASSERT_GE(pid, 0);
  close(result[1]);
  close(null);
  termios keys{};
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty.slave, keys));

  const std::string ahead = "ahead \xE4\xB8\xAD\x1B[D\xC3";
  for (const std::string& piece : {std::string("a\xE4\xB8"), std::string("\xAD\x1B["), "Db\r" + ahead}) {
    ASSERT_EQ(write(pty.master, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // within the escape timeout
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readResult(result[0]), "ab\xE4\xB8\xAD");  // Left went before the character
  close(result[0]);

  termios raw{};
  ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
  std::string left(64, '\0');
  ssize_t n = read(pty.slave, left.data(), left.size());
  ASSERT_GE(n, 0);
  left.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(left, ahead);
}

// Standard output a packet socket, so that each write the editor makes
// arrives as one packet: 200 characters and Enter sent in one piece are
// drawn in at most two writes (the first key, read after a wait, is drawn
// alone: a key typed by a person arrives alone), and the line feed goes
// with the last.
TEST(PosixTerminal, APasteIsAtMostTwoWrites) {
  Pty pty;
  ASSERT_NO_FATAL_FAILURE(openPty(pty));
  int out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
  int bufsize = 1 << 20;
  setsockopt(out[1], SOL_SOCKET, SO_SNDBUF, &bufsize, sizeof bufsize);

  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = startReader(pty, out[1], result[1]);
  ASSERT_GE(pid, 0);
  close(out[1]);
  close(result[1]);
  termios keys{};
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty.slave, keys));

  std::string paste;
  for (int i = 0; i < 200; ++i) paste += static_cast<char>('a' + i % 26);
  paste += '\r';
  ASSERT_EQ(write(pty.master, paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readResult(result[0]), paste.substr(0, 200));
  close(result[0]);

  std::vector<std::string> writes;
  std::string packet(1 << 20, '\0');
  for (ssize_t n; (n = recv(out[0], packet.data(), packet.size(), MSG_DONTWAIT)) > 0;) {
    writes.emplace_back(packet, 0, static_cast<std::size_t>(n));
  }
  // The same bytes as the editor draws on an in-memory console.
  tamro::test::FakeSession fake;
  for (std::size_t i = 0; i < paste.size(); i += tamro::detail::InputBatch) {
    fake.batch(tamro::test::text(paste.substr(i, tamro::detail::InputBatch)));
  }
  fake.readLine();
  ASSERT_GE(writes.size(), 1u);
  ASSERT_LE(writes.size(), 2u);
  std::string written = writes[0] + (writes.size() > 1 ? writes[1] : "");
  EXPECT_TRUE(written == fake.console.output) << written.size() << " bytes, expected " << fake.console.output.size();
  close(out[0]);
}

// What the reader wrote, one entry a write (standard output a packet
// socket), and the line it read, for `input` typed in one piece.
struct Written {
  std::vector<std::string> writes;
  std::string line;
};
void readWith(const char* option, const std::string& input, Written& got) {
  Pty pty;
  ASSERT_NO_FATAL_FAILURE(openPty(pty));
  int out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
  int bufsize = 1 << 20;
  setsockopt(out[1], SOL_SOCKET, SO_SNDBUF, &bufsize, sizeof bufsize);
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = startReader(pty, out[1], result[1], option);
  ASSERT_GE(pid, 0);
  close(out[1]);
  close(result[1]);
  termios keys{};
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty.slave, keys));
  ASSERT_EQ(write(pty.master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  got.line = readResult(result[0]);
  close(result[0]);
  std::string packet(1 << 20, '\0');
  for (ssize_t n; (n = recv(out[0], packet.data(), packet.size(), MSG_DONTWAIT)) > 0;) {
    got.writes.emplace_back(packet, 0, static_cast<std::size_t>(n));
  }
  close(out[0]);
}

// A burst that starts with an escape sequence, the rest of which the
// editor asks for after a wait (a bracketed paste's start, or an arrow key
// and text after it), is drawn as a burst too: at most two writes for 200
// characters and Enter. The default editor writes the same bytes as key
// by key; with short drawing the row ends as key by key drawing leaves it,
// in at most twice the bytes of the final view.
TEST(PosixTerminal, ABurstAfterAnEscapeSequenceIsAtMostTwoWrites) {
  using namespace tamro::test;
  std::string chars;
  for (int i = 0; i < 200; ++i) chars += static_cast<char>('a' + i % 26);
  const std::string PasteOn = "\x1b[?2004h";
  const std::string PasteOff = "\x1b[?2004l";
  struct Case {
    const char* name;
    const char* option;
    std::string input;
    Keys keys;  // the same keys for the in-memory editor
  };
  const Case cases[] = {
      {"Left and text, the default editor", nullptr, "\x1b[D" + chars + "\r", Keys{LeftKey} + text(chars)},
      {"Left and text, short drawing", "--short", "\x1b[D" + chars + "\r", Keys{LeftKey} + text(chars)},
      {"a bracketed paste, short drawing", "--short", "\x1b[200~" + chars + "\x1b[201~\r",
       Keys{tamro::KeyPress{0, tamro::vk::PasteStart}} + text(chars) + tamro::KeyPress{0, tamro::vk::PasteEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Written got;
    ASSERT_NO_FATAL_FAILURE(readWith(c.option, c.input, got));
    EXPECT_EQ(got.line, chars);
    // Paste mode turned on as the line starts, before any key.
    if (!got.writes.empty() && got.writes.front() == PasteOn) got.writes.erase(got.writes.begin());
    ASSERT_GE(got.writes.size(), 1u);
    EXPECT_LE(got.writes.size(), 2u);
    std::string written;
    for (const std::string& w : got.writes) written += w;

    FakeSession fake;
    if (c.option) {
      setting(fake.editor, &tamro::detail::Settings::shortDrawing, true);
      setting(fake.editor, &tamro::detail::Settings::paste, tamro::BracketedPaste::LineEndsAsSpaces);
    }
    Keys keys = c.keys + EnterKey;
    for (std::size_t i = 0; i < keys.size(); i += tamro::detail::InputBatch) {
      auto from = keys.begin() + static_cast<std::ptrdiff_t>(i);
      fake.batch(Keys(from, from + std::min<std::ptrdiff_t>(tamro::detail::InputBatch, keys.end() - from)));
    }
    fake.readLine();
    std::string expected = fake.console.output;
    if (expected.starts_with(PasteOn)) expected.erase(0, PasteOn.size());
    if (!c.option) {
      EXPECT_TRUE(written == expected) << written.size() << " bytes, expected " << expected.size();
      continue;
    }
    // The rows as they stand before the line's end (paste mode off, the line feed).
    auto before = [&](std::string bytes) {
      if (bytes.ends_with("\n")) bytes.pop_back();
      if (bytes.ends_with(PasteOff)) bytes.resize(bytes.size() - PasteOff.size());
      return bytes;
    };
    FixedScreen screen;
    FixedScreen keyByKey;
    screen.feed(before(written));
    keyByKey.feed(before(expected));
    EXPECT_EQ(screen.row(), keyByKey.row());
    EXPECT_EQ(screen.col, keyByKey.col);
    const std::size_t view = tamro::detail::DefaultViewWidth - 1;  // the characters the final view shows
    EXPECT_LE(before(written).size(), 2 * view);
  }
}

// A flag typed (two code points in one burst, after a wait) is drawn in one
// write: the editor asks whether more is there after a character that the
// next may join. A CJK character typed alone is not asked after.
TEST(PosixTerminal, ATypedClusterIsOneWrite) {
  Pty pty;
  ASSERT_NO_FATAL_FAILURE(openPty(pty));
  int out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = startReader(pty, out[1], result[1]);
  ASSERT_GE(pid, 0);
  close(out[1]);
  close(result[1]);
  termios keys{};
  ASSERT_NO_FATAL_FAILURE(waitForKeyMode(pty.slave, keys));

  const std::string flag = "\U0001F1EB\U0001F1F7";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the read waits, as for a key typed
  ASSERT_EQ(write(pty.master, flag.data(), flag.size()), static_cast<ssize_t>(flag.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(write(pty.master, "\r", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readResult(result[0]), flag);
  close(result[0]);

  std::vector<std::string> writes;
  std::string packet(1 << 16, '\0');
  for (ssize_t n; (n = recv(out[0], packet.data(), packet.size(), MSG_DONTWAIT)) > 0;) {
    writes.emplace_back(packet, 0, static_cast<std::size_t>(n));
  }
  close(out[0]);
  auto both = std::find_if(writes.begin(), writes.end(),
                           [&](const std::string& w) { return w.find(flag) != std::string::npos; });
  EXPECT_NE(both, writes.end());
}

}  // namespace
