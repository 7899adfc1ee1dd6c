// Editors over pseudo-terminals of their own, in this process: three read
// at once, each with its own history file, bindings and width settings; one
// is read from a poll() loop with a timer beside it; one waiting for a key
// is stopped from another thread and gives its terminal back, however the
// stop falls; a resize reaches every editor that waits, whichever thread
// the signal lands on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty.h"
#include "support.h"

namespace tamro::test {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose slave an editor reads; output processing off, so
// that the master reads back exactly the bytes the editor wrote.
// An editor given `slave` as its input and output waits for keys in poll();
// one given `slave` and `out`, a second descriptor for it, waits in read().
struct Pty : PtyPair {
  int out = -1;
  termios user{};
  Pty() {
    if (slave < 0) return;
    raw();
    out = dup(slave);
    tcgetattr(slave, &user);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    if (out >= 0) close(out);
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Exactly `n` bytes of the editor's output, waiting up to ten seconds for them.
  std::string take(std::size_t n) const {
    std::string got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      char chunk[4096];
      ssize_t r = read(master, chunk, std::min(sizeof chunk, n - got.size()));
      if (r <= 0) break;
      got.append(chunk, static_cast<std::size_t>(r));
    }
    return got;
  }
  bool inKeyMode() const {
    termios now{};
    tcgetattr(slave, &now);
    return (now.c_lflag & ICANON) == 0;
  }
  // Waits up to ten seconds for the editor to take the terminal: the prompt
  // is drawn just before, and a key typed in between would be echoed by the
  // terminal itself.
  bool awaitKeyMode() const {
    for (int i = 0; i < 10000 && !inKeyMode(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return inKeyMode();
  }
};

// An editor over functions that draws what it is fed: what the same keys
// must draw on a terminal.
struct Reference {
  std::string output;
  Editor editor{[](std::span<char>, std::chrono::milliseconds) { return std::ptrdiff_t{0}; },
                [this](std::string_view bytes) { output += bytes; }};
  std::string take() { return std::exchange(output, {}); }
};

// What sets one editor apart from the others.
struct EditorSetup {
  std::string prompt;
  int view;
  WidthRule rule;
  std::vector<std::string> history;  // in its file at the start
  std::vector<std::string> keys;     // one key a string, as a terminal sends it
  void apply(Editor& e, int id) const {
    e.SetShortDrawing(false);  // key by key, however the keys come together
    // The reference's newline: the terminal's output processing is off
    // (bytes read back as written), where Automatic would write CR LF.
    e.SetNewline(Newline::LF);
    e.SetViewWidth(view);
    e.SetWidthRule(rule);
    if (id == 0) BindHistoryKeys(e);
    if (id == 1) {  // a binding with state of its own
      e.GetKeyMap()[Ctrl('O')] = [n = 0](ReadLineBuffer& line) mutable -> KeyFuncResult {
        std::string mark = "<" + std::to_string(++n) + ">";
        line.InsertString(line.Cursor(), mark);
        line.Repaint(line.Cursor(), 0);
        line.MoveCursor(line.Cursor() + static_cast<std::ptrdiff_t>(mark.size()));
        return Continue;
      };
    }
  }
};

std::vector<std::string> keysOf(std::initializer_list<std::string> pieces) {
  std::vector<std::string> keys;
  for (const std::string& p : pieces) {
    if (p.size() > 1 && p[0] == '\x1b') {
      keys.push_back(p);
    } else {
      for (Char c : detail::decodeUtf8(p)) keys.push_back(detail::utf8Of(std::span<const Char>(&c, 1)));
    }
  }
  return keys;
}

std::string fileWith(const std::string& name, const std::vector<std::string>& lines) {
  std::string path = ::testing::TempDir() + name + std::to_string(getpid());
  std::ofstream f(path, std::ios::trunc);
  for (const std::string& l : lines) f << l << "\n";
  return path;
}

std::string contentsOf(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

constexpr const char* Left = "\x1b[D";
constexpr const char* Up = "\x1b[A";
constexpr const char* Home = "\x1b[H";
constexpr const char* End = "\x1b[F";

TEST(EditorsOnTerminals, ThreeAtOnceEachWithItsOwnHistoryBindingsAndWidths) {
  const EditorSetup setups[] = {
      {"zero> ",
       20,
       WidthRule::Fixed,
       {"zero's old line"},
       keysOf({"abc", Left, Left, "X", Home, "Y", End, "\x7f", Up, "\r", "a line longer than its twenty columns", Left,
               Home, "\x0f", "\r"})},
      {"one> ",
       30,
       WidthRule::Terminal,
       {"one's old line"},
       keysOf({"caf\u00e9 \u4e2d\u6587", Left, "\x1b[3~", "\x0f", "e\u0301", Up, "\r", "\x0f", "x\x0f", "\r"})},
      {"two> ",
       60,
       WidthRule::Fixed,
       {"two's old line"},
       keysOf({"plain", Up, "\x0f", "\x1b[D", "!", "\r", "again", "\r"})},
  };
  constexpr int N = 3;
  Pty pty[N];
  std::string files[N];
  std::unique_ptr<Editor> editors[N];
  Reference refs[N];
  std::vector<LineResult> results[N];
  for (int i = 0; i < N; ++i) {
    ASSERT_GE(pty[i].slave, 0);
    files[i] = fileWith("tamro-editors-" + std::to_string(i) + "-", setups[i].history);
    // Two wait for keys in read(), one in poll().
    editors[i] = std::make_unique<Editor>(pty[i].slave, i == 2 ? pty[i].slave : pty[i].out);
    setups[i].apply(*editors[i], i);
    ASSERT_TRUE(editors[i]->LoadHistory(files[i]));
    setups[i].apply(refs[i].editor, i);
    for (const std::string& h : setups[i].history) refs[i].editor.AddHistory(h);
  }
  // Each editor reads its lines on a thread of its own, saving its history after each.
  auto linesOf = [&](int i) {
    return static_cast<std::size_t>(std::count(setups[i].keys.begin(), setups[i].keys.end(), "\r"));
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < N; ++i) {
    readers.emplace_back([&, i] {
      for (std::size_t l = 0; l < linesOf(i); ++l) {
        LineResult r = editors[i]->GetLine(setups[i].prompt);
        editors[i]->AddHistory(r.text);
        editors[i]->SaveHistory(files[i]);
        results[i].push_back(r);
      }
    });
  }

  FixedScreen screens[N];
  for (int i = 0; i < N; ++i) {
    refs[i].editor.StartLine(setups[i].prompt);
    std::string prompt = refs[i].take();
    EXPECT_EQ(pty[i].take(prompt.size()), prompt);
    ASSERT_TRUE(pty[i].awaitKeyMode());
    screens[i].feed(prompt);
  }
  std::vector<LineResult> expected[N];
  std::size_t most = 0;
  for (const EditorSetup& s : setups) most = std::max(most, s.keys.size());
  for (std::size_t k = 0; k < most; ++k) {
    for (int i = 0; i < N; ++i) {  // a key to each terminal, then what each drew
      if (k < setups[i].keys.size()) pty[i].type(setups[i].keys[k]);
    }
    for (int i = 0; i < N; ++i) {
      if (k >= setups[i].keys.size()) continue;
      Editor& ref = refs[i].editor;
      if (auto r = ref.Feed(setups[i].keys[k])) {
        expected[i].push_back(*r);
        ref.AddHistory(r->text);
        if (expected[i].size() < linesOf(i)) ref.StartLine(setups[i].prompt);
      }
      std::string want = refs[i].take();
      std::string got = pty[i].take(want.size());
      ASSERT_EQ(got, want) << "terminal " << i << ", key " << k;
      std::size_t lf = got.rfind('\n');
      if (lf != std::string::npos) {
        if (ref.Reading()) {
          ASSERT_TRUE(pty[i].awaitKeyMode());  // the next line's prompt is drawn
        }
        screens[i] = FixedScreen();
        got.erase(0, lf + 1);
      }
      screens[i].feed(got);
      // The row shows the prompt and the line's view, whatever the other terminals do.
      if (detail::Read* line = detail::EditorAccess::core(ref).current(); line && setups[i].rule == WidthRule::Fixed) {
        std::string shown = setups[i].prompt + viewOf(line->buffer).text;
        EXPECT_EQ(screens[i].row(), shown.substr(0, shown.find_last_not_of(' ') + 1)) << i << " " << k;
      }
    }
  }
  for (std::thread& t : readers) t.join();
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(results[i], expected[i]) << i;
    // Its file holds its own lines and nothing of the others'.
    std::string want;
    for (std::size_t h = 0; h < refs[i].editor.GetHistorySize(); ++h) want += refs[i].editor.GetHistoryEntry(h) + "\n";
    EXPECT_EQ(contentsOf(files[i]), want) << i;
    EXPECT_EQ(want.find(i == 0 ? "one" : "zero"), std::string::npos) << i;
    EXPECT_TRUE(sameSettings(pty[i].user, [&] {
      termios t{};
      tcgetattr(pty[i].slave, &t);
      return t;
    }()));
    std::remove(files[i].c_str());
  }
}

// Bytes typed with pauses between them, a lone ESC among them.
const std::vector<std::pair<std::string, std::chrono::milliseconds>> typing = {
    {"hel", 0ms}, {"lo", 20ms}, {"\x1b", 0ms}, {"x", 120ms}, {"\x1b[D", 10ms}, {"!\r", 10ms}, {"two\r", 30ms},
};

// Types `typing` on `pty` from a thread of its own.
std::thread typist(const Pty& pty) {
  return std::thread([&pty] {
    pty.awaitKeyMode();  // typed earlier, the first keys would be echoed by the terminal
    for (const auto& [bytes, pause] : typing) {
      std::this_thread::sleep_for(pause);
      pty.type(bytes);
    }
  });
}

std::string drained(const Pty& pty) {
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = read(pty.master, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  return got;
}

TEST(EditorsOnTerminals, APollLoopGivesWhatAWaitingReadGives) {
  auto bindEscape = [](Editor& e) {
    e.GetKeyMap()[0x1B] = KeyFuncHead;  // so the lone ESC shows
    e.SetShortDrawing(false);           // key by key, however the keys come together
  };
  std::vector<LineResult> waited;
  std::string waitedBytes;
  {
    Pty pty;
    Editor e(pty.slave, pty.slave);
    bindEscape(e);
    std::thread t = typist(pty);
    waited.push_back(e.GetLine("> "));
    waited.push_back(e.GetLine("> "));
    t.join();
    fcntl(pty.master, F_SETFL, O_NONBLOCK);
    waitedBytes = drained(pty);
  }

  Pty pty;
  Editor e(pty.slave, pty.slave);
  bindEscape(e);
  int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  ASSERT_GE(timer, 0);
  itimerspec every5ms{{0, 5000000}, {0, 5000000}};
  timerfd_settime(timer, 0, &every5ms, nullptr);
  std::thread t = typist(pty);
  std::vector<LineResult> fed;
  int ticks = 0;
  e.StartLine("> ");
  while (fed.size() < 2) {
    pollfd p[2] = {{static_cast<int>(e.WaitHandle()), POLLIN, 0}, {timer, POLLIN, 0}};
    std::optional<std::chrono::milliseconds> wake = e.WakeIn();
    poll(p, 2, wake ? static_cast<int>(wake->count()) : -1);
    if (p[1].revents & POLLIN) {
      std::uint64_t n = 0;
      if (read(timer, &n, sizeof n) == sizeof n) ticks += static_cast<int>(n);
    }
    while (auto r = e.Feed()) {
      fed.push_back(*r);
      if (fed.size() < 2) e.StartLine("> ");
    }
  }
  t.join();
  close(timer);
  fcntl(pty.master, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(fed, waited);
  EXPECT_EQ(fed[0].text, "!xhello");  // the ESC, alone for 120 ms, was Escape: Home
  EXPECT_EQ(drained(pty), waitedBytes);
  EXPECT_GT(ticks, 10);  // the timer kept firing in the same loop
}

TEST(EditorsOnTerminals, AReadStoppedFromAnotherThreadReturnsWithTheTerminalGivenBack) {
  Pty pty;
  Editor e(pty.slave, pty.slave);
  e.SetNewline(Newline::LF);  // the terminal's output processing is off
  LineResult r{"unset", LineEnd::Entered};
  std::thread reader([&] { r = e.GetLine("> "); });
  EXPECT_TRUE(pty.awaitKeyMode());
  pty.type("abc");
  EXPECT_EQ(pty.take(5), "> abc");
  EXPECT_TRUE(e.Stop());
  reader.join();
  EXPECT_EQ(r, (LineResult{"", LineEnd::Stopped}));
  termios now{};
  tcgetattr(pty.slave, &now);
  EXPECT_TRUE(sameSettings(now, pty.user));
  EXPECT_EQ(pty.take(1), "\n");
}

// What the editor drew so far, reading no longer than 100 ms past its last byte.
std::string drawnSoFar(const Pty& pty) {
  std::string got;
  char chunk[4096];
  for (pollfd p{pty.master, POLLIN, 0}; poll(&p, 1, 100) == 1;) {
    ssize_t n = read(pty.master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// A read waiting in read() is stopped whenever the stop falls: before the
// read begins, just as it begins, or while it waits. The input is left as it
// was, flags and all, and reads on.
TEST(EditorsOnTerminals, AReadInReadIsStoppedHoweverTheStopFalls) {
  Pty pty;
  ASSERT_EQ(fcntl(pty.slave, F_SETFD, FD_CLOEXEC), 0);
  struct stat before {};
  ASSERT_EQ(fstat(pty.slave, &before), 0);
  Editor e(pty.slave, pty.out);
  for (int i = 0; i < 300; ++i) {
    auto read = std::async(std::launch::async, [&] { return e.GetLine("> "); });
    std::this_thread::sleep_for(std::chrono::microseconds(i % 10 * 40));
    while (!e.Stop()) std::this_thread::yield();  // false until the line has begun
    if (read.wait_for(5s) != std::future_status::ready) {
      pty.type("\r");  // let the read go, so that the test can end
      FAIL() << "stop " << i << " did not end the read";
    }
    ASSERT_EQ(read.get().end, LineEnd::Stopped) << i;
    if (i % 50 == 49) drawnSoFar(pty);
  }
  EXPECT_EQ(fcntl(pty.slave, F_GETFD), FD_CLOEXEC);
  struct stat after {};
  ASSERT_EQ(fstat(pty.slave, &after), 0);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  auto read = std::async(std::launch::async, [&] { return e.GetLine("> "); });
  EXPECT_TRUE(pty.awaitKeyMode());
  pty.type("ok\r");
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), (LineResult{"ok", LineEnd::Entered}));
}

std::atomic<int> g_programResizes{0};

void setColumns(const Pty& pty, unsigned short columns) {
  winsize ws{};
  ws.ws_col = columns;
  ws.ws_row = 24;
  ioctl(pty.master, TIOCSWINSZ, &ws);
}

// A resize signalled to the process, which may land on any thread, reaches
// each editor waiting in read() on a thread of its own: each draws its line
// again at once. The program's own SIGWINCH handler runs once for it, and
// not for a stop.
TEST(EditorsOnTerminals, AResizeReachesEveryWaitingEditor) {
  struct sigaction counting {
  }, saved{};
  counting.sa_handler = [](int) { g_programResizes.fetch_add(1); };
  sigemptyset(&counting.sa_mask);
  counting.sa_flags = SA_RESTART;
  ASSERT_EQ(sigaction(SIGWINCH, &counting, &saved), 0);
  g_programResizes = 0;

  constexpr int N = 3;
  Pty pty[N];
  std::unique_ptr<Editor> editors[N];
  std::future<LineResult> reads[N];
  // Should a check fail, the reads still end, so that the test can.
  struct Release {
    std::function<void()> release;
    ~Release() { release(); }
  } release{[&] {
    for (const Pty& p : pty) write(p.master, "\r", 1);
  }};
  for (int i = 0; i < N; ++i) {
    setColumns(pty[i], 80);
    editors[i] = std::make_unique<Editor>(pty[i].slave, pty[i].out);
    editors[i]->SetViewWidth(FitTerminal);
    editors[i]->SetRedrawOnResize(true);
    reads[i] = std::async(std::launch::async, [&e = *editors[i]] { return e.GetLine("> "); });
  }
  for (const Pty& p : pty) {
    ASSERT_EQ(p.take(2), "> ");
    ASSERT_TRUE(p.awaitKeyMode());
    p.type("abc");
    ASSERT_EQ(p.take(3), "abc");
  }
  for (const Pty& p : pty) setColumns(p, 40);
  kill(getpid(), SIGWINCH);
  for (int i = 0; i < N; ++i) {
    pollfd p{pty[i].master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 5000), 1) << "editor " << i << " drew nothing";
    drawnSoFar(pty[i]);
  }
  EXPECT_EQ(g_programResizes.load(), 1);
  EXPECT_TRUE(editors[0]->Stop());
  ASSERT_EQ(reads[0].wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reads[0].get().end, LineEnd::Stopped);
  for (int i = 1; i < N; ++i) {
    pty[i].type("\r");
    ASSERT_EQ(reads[i].wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reads[i].get(), (LineResult{"abc", LineEnd::Entered}));
  }
  EXPECT_EQ(g_programResizes.load(), 1);
  sigaction(SIGWINCH, &saved, nullptr);
}

// Fed from a poll loop, an editor over a terminal or a socket reads no byte
// past its line's Enter: what follows stays for whoever reads next. Each wake
// takes what is there without waiting for more, and a wake with nothing there
// returns at once.
TEST(EditorsOnTerminals, AFedLineLeavesWhatFollowsItsEnterToTheNextReader) {
  auto feedLine = [](Editor& e, int fd, int peer) {
    e.StartLine("> ");
    EXPECT_FALSE(e.Feed());  // nothing there: no wait
    const std::string keys = "ab\x1b[Dc\rnext";
    EXPECT_EQ(write(peer, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    std::optional<LineResult> line;
    for (int wakes = 0; !line && wakes < 100; ++wakes) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 1000);
      line = e.Feed();
    }
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "acb");
    char rest[16] = {};
    pollfd left{fd, POLLIN, 0};
    ASSERT_EQ(poll(&left, 1, 1000), 1);
    EXPECT_EQ(read(fd, rest, sizeof rest), 4);
    EXPECT_EQ(std::string(rest), "next");
  };
  {
    SCOPED_TRACE("a terminal");
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    Editor e(pty.slave, pty.slave);
    feedLine(e, pty.slave, pty.master);
  }
  SCOPED_TRACE("a socket");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  {
    Editor e(pair[0], pair[0]);
    std::thread drain([&] {
      char chunk[256];
      while (read(pair[1], chunk, sizeof chunk) > 0) {
      }
    });
    int peer = dup(pair[1]);
    feedLine(e, pair[0], peer);
    close(peer);
    shutdown(pair[1], SHUT_RD);
    shutdown(pair[0], SHUT_WR);
    drain.join();
  }
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace tamro::test
