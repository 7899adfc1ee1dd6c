// An editor over a socket in telnet mode: what it offers, what it strips and
// answers, the width the client tells, and Enter as telnet clients send it.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "support.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;

constexpr auto Hang = 10s;

// Telnet's bytes, spelt out.
const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", DO = "\xFD", DONT = "\xFE", SB = "\xFA", SE = "\xF0";
const std::string ECHO = "\x01", SGA = "\x03", NAWS = "\x1F";
const std::string Offers = IAC + WILL + ECHO + IAC + WILL + SGA + IAC + DO + NAWS;

// NAWS's subnegotiation for `width` columns by 24 rows.
std::string naws(int width) {
  std::string s = IAC + SB + NAWS;
  s += static_cast<char>(width >> 8);
  s += static_cast<char>(width & 0xFF);
  s += std::string("\0\x18", 2);
  return s + IAC + SE;
}

// A telnet client's end of a socket, and the editor on the other.
struct Session {
  int fd[2] = {-1, -1};
  std::string seen;  // what the client was sent
  Session() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Session() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void send(std::string_view bytes) const { EXPECT_EQ(::write(fd[1], bytes.data(), bytes.size()), std::ssize(bytes)); }
  // Reads what is sent until `what` has come, or the wait is over.
  bool sees(std::string_view what) {
    auto end = std::chrono::steady_clock::now() + Hang;
    while (seen.find(what) == std::string::npos) {
      pollfd p{fd[1], POLLIN, 0};
      if (std::chrono::steady_clock::now() > end || poll(&p, 1, 100) < 0) return false;
      if ((p.revents & POLLIN) == 0) continue;
      char buf[4096];
      ssize_t n = ::read(fd[1], buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
};

LineResult lineWithin(Editor& e, std::string_view prompt = "> ") {
  auto line = std::async(std::launch::async, [&e, prompt] { return e.GetLine(prompt); });
  if (line.wait_for(Hang) != std::future_status::ready) {
    ADD_FAILURE() << "the read did not end";
    e.Stop();
  }
  return line.get();
}

// The offers come once, before the prompt; the client's answers are taken
// without a reply, its commands never reach the line, and each way telnet
// clients end a line is Enter.
TEST(Telnet, OffersOnceStripsCommandsAndTakesEachLineEnd) {
  const std::string answers = IAC + DO + ECHO + IAC + DO + SGA + IAC + WILL + NAWS + naws(100);
  const std::string nop = IAC + "\xF1";
  for (std::string_view enter : {"\r\0"sv, "\r\n"sv, "\r"sv}) {
    Session s;
    Editor e(s.fd[0], s.fd[0]);
    e.SetTelnet(true);
    std::string sent = answers;
    sent.append("a").append(nop).append("b").append(enter);
    s.send(sent);
    LineResult r = lineWithin(e);
    EXPECT_EQ(r, (LineResult{"ab", LineEnd::Entered})) << std::size(enter);
    ASSERT_TRUE(s.sees("> ab"));
    EXPECT_EQ(s.seen.find(Offers), 0U) << "the offers first";
    EXPECT_EQ(s.seen.find(IAC, Offers.size()), std::string::npos) << "the answers take no reply";
    s.send("c\r\n");
    EXPECT_EQ(lineWithin(e), (LineResult{"c", LineEnd::Entered}));
    EXPECT_EQ(s.seen.find(IAC + WILL, Offers.size()), std::string::npos) << "offered once";
  }
}

// What the editor does not do it refuses; a request for what it does
// already is not answered again.
TEST(Telnet, RefusesWhatItDoesNotDo) {
  Session s;
  Editor e(s.fd[0], s.fd[0]);
  e.SetTelnet(true);
  s.send(IAC + DO + "\x18" + IAC + WILL + ECHO + IAC + WILL + "\x18" + "x\r");
  EXPECT_EQ(lineWithin(e), (LineResult{"x", LineEnd::Entered}));
  ASSERT_TRUE(s.sees("x\r\n"));
  std::string replies = s.seen.substr(Offers.size());
  EXPECT_NE(replies.find(IAC + WONT + "\x18"), std::string::npos);
  EXPECT_NE(replies.find(IAC + DONT + ECHO), std::string::npos);
  EXPECT_NE(replies.find(IAC + DONT + "\x18"), std::string::npos);
}

// A command split across the client's sends, with a pause between, is
// still a command: nothing of it reaches the line.
TEST(Telnet, ACommandSplitAcrossReadsIsStillStripped) {
  Session s;
  Editor e(s.fd[0], s.fd[0]);
  e.SetTelnet(true);
  auto line = std::async(std::launch::async, [&e] { return e.GetLine("> "); });
  const std::string pieces[] = {
      "a" + IAC, DO, SGA + "b" + IAC + SB, NAWS + std::string("\0", 1), "\x50", std::string("\0\x18", 2) + IAC,
      SE + "c\r"};
  for (const std::string& p : pieces) {
    s.send(p);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(line.wait_for(Hang), std::future_status::ready);
  EXPECT_EQ(line.get(), (LineResult{"abc", LineEnd::Entered}));
}

// The width the client tells is the terminal's: a fitted view takes it from
// the next line, and before it tells one a line has 80 columns.
TEST(Telnet, TheClientsWidthFitsTheView) {
  Session s;
  Editor e(s.fd[0], s.fd[0]);
  e.SetTelnet(true);
  ASSERT_TRUE(e.SetViewWidth(FitTerminal));
  // A line of 100 of one letter: the longest run of it drawn is what fits.
  auto widest = [&](char letter) {
    s.send(std::string(100, letter) + "\r");
    EXPECT_EQ(lineWithin(e, "").text, std::string(100, letter));
    EXPECT_TRUE(s.sees(std::string(1, letter) + "\r\n")) << "CR LF on a socket";
    std::size_t most = 0;
    for (std::size_t i = 0, run = 0; i < s.seen.size(); ++i) {
      run = s.seen[i] == letter ? run + 1 : 0;
      most = std::max(most, run);
    }
    return most;
  };
  EXPECT_EQ(widest('x'), 78U) << "80 columns: a view of 79, text ending before its last";
  s.send(IAC + WILL + NAWS + naws(40));  // read by the next line, which keeps its width
  EXPECT_EQ(widest('y'), 78U);
  EXPECT_EQ(widest('z'), 38U) << "40 columns from the line after";
}

// A 0xFF byte the editor writes goes out doubled.
TEST(Telnet, An0xFFWrittenIsDoubled) {
  Session s;
  Editor e(s.fd[0], s.fd[0]);
  e.SetTelnet(true);
  s.send("\r");
  EXPECT_EQ(lineWithin(e), (LineResult{"", LineEnd::Entered}));
  e.Print(
      "a\xFF"
      "b");
  ASSERT_TRUE(
      s.sees("a\xFF\xFF"
             "b"));
}

}  // namespace
}  // namespace tamro::test
