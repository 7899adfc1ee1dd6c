// An editor whose output a peer stops reading (a socket filled and never
// read): with a write bound the read ends as the end of input; without one
// Stop from another thread ends it, and PrintAbove meanwhile returns.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;

// Output to a socket whose peer reads nothing, filled up; input from a
// pipe nothing is written to.
struct StalledPeer {
  int out[2] = {-1, -1};
  int in[2] = {-1, -1};

  explicit StalledPeer(bool nonBlocking) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, out), 0);
    EXPECT_EQ(pipe(in), 0);
    int flags = fcntl(out[0], F_GETFL);
    fcntl(out[0], F_SETFL, flags | O_NONBLOCK);
    char block[4096] = {};
    while (write(out[0], block, sizeof block) > 0) {
    }
    if (!nonBlocking) fcntl(out[0], F_SETFL, flags);
  }
  ~StalledPeer() {
    for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
  }
  StalledPeer(const StalledPeer&) = delete;
  StalledPeer& operator=(const StalledPeer&) = delete;
};

bool returns(std::future<void>& f) { return f.wait_for(20s) == std::future_status::ready; }

TEST(StalledOutput, AWriteBoundEndsTheReadAsTheEndOfInput) {
  for (bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    StalledPeer peer(nonBlocking);
    Editor e(peer.in[0], peer.out[0]);
    e.SetWriteBound(100ms);
    EXPECT_EQ(e.GetLine("> "), (LineResult{"", LineEnd::InputEnded}));
    EXPECT_FALSE(e.Reading());
  }
}

TEST(StalledOutput, WithoutABoundStopEndsTheWriteAndPrintAboveReturnsMeanwhile) {
  for (bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    StalledPeer peer(nonBlocking);
    Editor e(peer.in[0], peer.out[0]);
    LineResult r;
    auto reader = std::async(std::launch::async, [&] { r = e.GetLine("> "); });
    // The read has begun: its prompt's write waits, with the lock held.
    while (detail::EditorAccess::core(e).busy == 0) std::this_thread::yield();
    auto printed = std::async(std::launch::async, [&] { e.PrintAbove("news"); });
    EXPECT_TRUE(returns(printed));
    EXPECT_TRUE(e.Stop());
    ASSERT_TRUE(returns(reader));
    EXPECT_EQ(r, (LineResult{"", LineEnd::Stopped}));
  }
}

}  // namespace
}  // namespace tamro::test
