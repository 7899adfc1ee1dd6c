// Editors over descriptors whose streams end: a peer that hangs up, an
// output that is gone, an input that is no descriptor, a peer that stops
// in the middle of a character. None of them may enter a line, raise
// SIGPIPE or hold the editor for good.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "support.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;

// Long enough for any machine; a wait that outlasts it is a hang.
constexpr auto Hang = 10s;

// Two connected ends: [0] the editor's, [1] the peer's.
struct Ends {
  int fd[2] = {-1, -1};
  explicit Ends(bool socket) {
    int r = socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, fd) : pipe(fd);
    EXPECT_EQ(r, 0);
  }
  ~Ends() { closeBoth(); }
  Ends(const Ends&) = delete;
  Ends& operator=(const Ends&) = delete;
  void close(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  void closeBoth() {
    close(0);
    close(1);
  }
  void send(std::string_view bytes) const { EXPECT_EQ(::write(fd[1], bytes.data(), bytes.size()), std::ssize(bytes)); }
};

// SIGPIPE as it comes by default, so that a write that raises it ends the
// test's process, as it would a server's.
class SigpipeDefault {
 public:
  SigpipeDefault() {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &saved_);
  }
  ~SigpipeDefault() { sigaction(SIGPIPE, &saved_, nullptr); }
  SigpipeDefault(const SigpipeDefault&) = delete;
  SigpipeDefault& operator=(const SigpipeDefault&) = delete;

 private:
  struct sigaction saved_ = {};
};

// GetLine on a thread of its own; `unstick` ends a read that hangs, so
// that a failing test still ends.
LineResult lineWithin(Editor& e, const std::function<void()>& unstick) {
  auto line = std::async(std::launch::async, [&e] { return e.GetLine("$ "); });
  if (line.wait_for(Hang) != std::future_status::ready) {
    ADD_FAILURE() << "the read did not end";
    unstick();
  }
  return line.get();
}

// The peer writes half a command and hangs up, closing its end or only
// its writing half: the half line is never entered, and every read after
// it ends at once the same way.
TEST(StreamsEnd, AHangUpEndsTheLineWithItsTextNeverEntered) {
  SigpipeDefault sigpipe;
  for (bool closed : {false, true}) {
    Ends s(true);
    Editor e(s.fd[0], s.fd[0]);
    s.send("rm -rf /tm");
    if (closed) {
      s.close(1);
    } else {
      shutdown(s.fd[1], SHUT_WR);
    }
    EXPECT_EQ(lineWithin(e, [&] { e.Stop(); }), (LineResult{"rm -rf /tm", LineEnd::InputEnded})) << closed;
    EXPECT_TRUE(e.InputEnded());
    EXPECT_EQ(lineWithin(e, [&] { e.Stop(); }), (LineResult{"", LineEnd::InputEnded})) << closed;
  }
}

// An output whose reader is gone (a socket's peer, a pipe's reading end),
// before the read or while it waits for keys that never come: the read
// ends as InputEnded, and no write raises SIGPIPE.
TEST(StreamsEnd, AnOutputThatIsGoneEndsTheReadWithoutSigpipe) {
  SigpipeDefault sigpipe;
  for (bool socket : {true, false}) {
    for (bool whileWaiting : {false, true}) {
      Ends in(false);  // open, and never written
      Ends out(socket);
      const int reader = socket ? 1 : 0;  // a pipe's end 0 reads, its end 1 is the editor's
      Editor e(in.fd[0], out.fd[1 - reader]);
      if (!whileWaiting) out.close(reader);
      auto line = std::async(std::launch::async, [&e] { return e.GetLine("$ "); });
      if (whileWaiting) {
        char prompt[2];
        EXPECT_EQ(::read(out.fd[reader], prompt, 2), 2);
        out.close(reader);
        e.PrintAbove("news\n");
      }
      if (line.wait_for(Hang) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not end";
        e.Stop();
      }
      EXPECT_EQ(line.get(), (LineResult{"", LineEnd::InputEnded})) << socket << whileWaiting;
      EXPECT_TRUE(e.InputEnded());
    }
  }
}

// An input that is no descriptor, or a number no longer open: the read
// ends at once as InputEnded.
TEST(StreamsEnd, AnInvalidInputEndsTheReadAtOnce) {
  Ends out(false);
  Ends closed(false);  // made after the output, so that its number stays free
  const int number = closed.fd[0];
  closed.close(0);
  for (int input : {-1, number}) {
    Editor e(input, out.fd[1]);
    EXPECT_EQ(lineWithin(e, [&] { e.Stop(); }), (LineResult{"", LineEnd::InputEnded})) << input;
    EXPECT_TRUE(e.InputEnded());
  }
}

// A peer that stops in the middle of a UTF-8 character, alone or after
// keys that came with it, over one descriptor for input and output or
// two: other threads draw meanwhile, and Stop ends the read.
TEST(StreamsEnd, APeerStoppedInTheMiddleOfACharacterHoldsNothing) {
  struct Case {
    const char* sent;
    bool oneDescriptor;
  };
  for (const Case& c : {Case{"\xC3", true}, Case{"ab\xC3", true}, Case{"ab\xC3", false}}) {
    Ends s(true);
    Ends out(true);
    Editor e(s.fd[0], c.oneDescriptor ? s.fd[0] : out.fd[0]);
    s.send(c.sent);  // there before the read: the keys before the lead byte come together
    auto line = std::async(std::launch::async, [&e] { return e.GetLine("$ "); });
    // The editor has read everything, and waits for the rest.
    int left = 1;
    while (left > 0 && ioctl(s.fd[0], FIONREAD, &left) == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    auto above = std::async(std::launch::async, [&e] { e.PrintAbove("news\n"); });
    if (above.wait_for(Hang) != std::future_status::ready) {
      ADD_FAILURE() << "PrintAbove waited for the read: " << c.sent << c.oneDescriptor;
      shutdown(s.fd[1], SHUT_WR);
    }
    e.Stop();
    if (line.wait_for(Hang) != std::future_status::ready) {
      ADD_FAILURE() << "Stop did not end the read: " << c.sent << c.oneDescriptor;
      shutdown(s.fd[1], SHUT_WR);  // the end of input ends it
    }
    EXPECT_EQ(line.get(), (LineResult{"", LineEnd::Stopped})) << c.sent << c.oneDescriptor;
    above.get();
  }
}

}  // namespace
}  // namespace tamro::test
