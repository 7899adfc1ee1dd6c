// Editors over sockets, pipes and terminals that are serial lines or raw:
// the newline Newline::Automatic settles on for each, the bytes a peer
// reads, and a terminal that reports 0 rows and 0 columns.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "pty.h"
#include "support.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal with the output flags given; closed at the end.
struct Pty : PtyPair {
  explicit Pty(tcflag_t clear = 0) {
    if (slave >= 0) outputFlags(OPOST | ONLCR, clear);
  }
  bool inKeyMode() const {
    termios now{};
    tcgetattr(slave, &now);
    return (now.c_lflag & ICANON) == 0;
  }
};

// What the peer reads from `fd` until `end` has come, waiting at most ten
// seconds between pieces.
std::string readUntil(int fd, std::string_view end) {
  std::string got;
  while (!got.ends_with(end)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// GetLine("> ") on its own thread, `keys` typed into `peer` once the editor
// waits (a terminal in key mode, so that its driver does not echo them).
LineResult readTyped(Editor& e, int peer, std::string_view keys, const Pty* terminal = nullptr) {
  auto line = std::async(std::launch::async, [&e] { return e.GetLine("> "); });
  for (int i = 0; terminal && i < 10000 && !terminal->inKeyMode(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(write(peer, keys.data(), keys.size()), std::ssize(keys));
  if (line.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the read did not end";
    e.Stop();
  }
  return line.get();
}

// Newline::Automatic, as each kind of output settles it.
TEST(LineStreams, AutomaticIsCrLfOnASocketAndARawTerminalElseLf) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Pty cooked;
  Pty noOnlcr(ONLCR);
  Pty noOpost(OPOST);
  struct Case {
    const char* name;
    int out;
    Newline want;
  } cases[] = {
      {"a socket", sockets[0], Newline::CRLF},
      {"a pipe", pipes[1], Newline::LF},
      {"a file", fileno(file), Newline::LF},
      {"a terminal with ONLCR", cooked.slave, Newline::LF},
      {"a terminal without ONLCR", noOnlcr.slave, Newline::CRLF},
      {"a terminal without output processing", noOpost.slave, Newline::CRLF},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.out, 0) << c.name;
    EXPECT_EQ(detail::makeHandleConsole(c.out, c.out)->outputNewline(), c.want) << c.name;
  }
  for (int fd : {sockets[0], sockets[1], pipes[0], pipes[1]}) close(fd);
  std::fclose(file);
}

// What a peer reads from an Editor over descriptors, by default: one line
// end the terminal shows as CR LF wherever it ends up.
TEST(LineStreams, APeerReadsTheOutputsOwnLineEnd) {
  {
    int s[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    Editor e(s[0], s[0]);
    EXPECT_EQ(readTyped(e, s[1], "ab\r").text, "ab");
    EXPECT_EQ(readUntil(s[1], "\n"), "> ab\r\n") << "a socket";
    close(s[0]);
    close(s[1]);
  }
  {
    int in[2];
    int out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    Editor e(in[0], out[1]);
    EXPECT_EQ(readTyped(e, in[1], "ab\r").text, "ab");
    EXPECT_EQ(readUntil(out[0], "\n"), "> ab\n") << "a pipe";
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
  // The driver adds the CR to a LF with ONLCR on, so the editor writes
  // none (a CR of its own would come out doubled); with it off, the editor's.
  for (tcflag_t clear : {tcflag_t{0}, tcflag_t{ONLCR}}) {
    Pty pty(clear);
    ASSERT_GE(pty.slave, 0);
    Editor e(pty.slave, pty.slave);
    EXPECT_EQ(readTyped(e, pty.master, "ab\r", &pty).text, "ab");
    EXPECT_EQ(readUntil(pty.master, "\n"), "> ab\r\n") << "ONLCR " << (clear == 0 ? "on" : "off");
  }
}

// A serial line's terminal reports 0 rows and 0 columns: a view fitted to
// the terminal is the 60-column default, drawn as a fixed one is, without
// a wait or a question to the terminal.
TEST(LineStreams, ATerminalOfNoSizeGetsTheDefaultView) {
  Pty pty(OPOST);
  ASSERT_GE(pty.slave, 0);
  winsize none{};
  ASSERT_EQ(ioctl(pty.slave, TIOCSWINSZ, &none), 0);
  const std::string keys = rep("0123456789", 7) + "\x1b[D\x1b[H\r";
  ScriptedEditor reference;  // a fixed view of 60 columns, the same newline
  reference.editor.SetNewline(Newline::CRLF);
  reference.input = {keys};
  reference.editor.GetLine("> ");
  ASSERT_NE(reference.output.find(rep("0123456789", 5)), std::string::npos);

  Editor e(pty.slave, pty.slave);
  e.SetShortDrawing(false);
  e.SetViewWidth(FitTerminal);
  e.SetRedrawOnResize(true);
  EXPECT_EQ(readTyped(e, pty.master, keys, &pty).text, rep("0123456789", 7));
  std::string drawn = readUntil(pty.master, "\r\n");
  EXPECT_EQ(drawn, reference.output);
  EXPECT_EQ(drawn.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace tamro::test
