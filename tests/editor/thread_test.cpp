// Output from another thread while a line is edited: the editor's lock
// keeps Print and the editor's drawing apart, so each comes out whole; and
// Print, PrintAbove and Stop from another thread never wait for a completer
// or a key function.
#if !defined(_WIN32)
#include <setjmp.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support.h"

namespace tamro::test {
namespace {

// Hands out its batches with a pause before each, as typed keys come, and
// records nothing while it waits (other threads draw meanwhile).
class PacedConsole final : public FakeConsole {
 public:
  int readInput(std::span<InputRecord, detail::InputBatch> records, detail::Wait) override {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (nextBatch >= batches.size()) return -1;
    const std::vector<InputRecord>& batch = batches[nextBatch++];
    std::copy(batch.begin(), batch.end(), records.begin());
    return static_cast<int>(batch.size());
  }
};

TEST(Threads, PrintWhileALineIsEdited) {
  // Typing that scrolls both ways, one key a batch.
  const Keys keys = text(rep("0123456789", 8)) + HomeKey + times(70, RightKey) + EndKey + times(20, LeftKey) +
                    times(20, BackspaceKey) + EnterKey;
  FakeSession alone;
  for (const KeyPress& k : keys) alone.batch({k});
  const std::string line = alone.readLine();

  PacedConsole console;
  detail::EditorCore session(console, detail::Tables::Process);
  for (const KeyPress& k : keys) console.batches.push_back(recordsOf({k}));
  const std::string printed = "<printed>";
  constexpr int Prints = 300;
  std::thread printer([&] {
    for (int i = 0; i < Prints; ++i) detail::print(session, printed);
  });
  EXPECT_EQ(detail::readLine(session), line);
  printer.join();

  // Every Print came out whole, and without them the editor drew exactly
  // what it draws alone.
  std::string rest = console.output;
  int found = 0;
  for (auto at = rest.find(printed); at != std::string::npos; at = rest.find(printed, at)) {
    rest.erase(at, printed.size());
    ++found;
  }
  EXPECT_EQ(found, Prints);
  EXPECT_EQ(rest, alone.console.output);
}

// Rows of a terminal: a line feed starts the next row at its first column.
std::vector<std::string> rowsOf(std::string_view bytes) {
  std::vector<std::string> rows;
  FixedScreen row;
  for (std::size_t at = 0;;) {
    std::size_t lf = bytes.find('\n', at);
    row.feed(bytes.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at));
    rows.push_back(row.row());
    if (lf == std::string_view::npos) return rows;
    row = FixedScreen();
    at = lf + 1;
  }
}

TEST(Threads, PrintAboveWhileALineIsEdited) {
  const Keys keys = text(rep("0123456789", 8)) + HomeKey + times(70, RightKey) + times(20, LeftKey) +
                    times(20, BackspaceKey) + EnterKey;
  FakeSession alone;
  for (const KeyPress& k : keys) alone.batch({k});
  const LineResult expected = detail::readLine(alone.editor, "> ");
  const std::vector<std::string> aloneRows = rowsOf(alone.console.output);

  PacedConsole console;
  detail::EditorCore session(console, detail::Tables::Process);
  for (const KeyPress& k : keys) console.batches.push_back(recordsOf({k}));
  constexpr int Prints = 200;
  std::thread printer([&] {
    for (int i = 0; i < Prints; ++i) detail::printAbove(session, "message " + std::to_string(i) + "\x1b!");
  });
  EXPECT_EQ(detail::readLine(session, "> "), expected);
  printer.join();

  // Each message is a row of its own, in order, above the line, which ends
  // as it ends alone; nothing raw was written.
  EXPECT_EQ(console.output.find('\x1b'), std::string::npos);
  std::vector<std::string> rows = rowsOf(console.output);
  int next = 0;
  for (const std::string& r : rows) {
    if (r.rfind("message ", 0) == 0) {
      EXPECT_EQ(r, "message " + std::to_string(next++) + "?!");
    }
  }
  EXPECT_EQ(next, Prints);
  // The last row the line is on (messages printed after it ended follow it).
  auto lineRow = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return r.rfind("> ", 0) == 0; });
  ASSERT_NE(lineRow, rows.rend());
  EXPECT_EQ(*lineRow, aloneRows[aloneRows.size() - 2]);
}

// Waits for `f` (run on a thread of its own) a long time, so that a call
// that blocks fails the test instead of hanging it; true when it returned.
template <typename F>
bool returns(std::future<F>& f) {
  return f.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// An editor reading "> he" + Tab + Enter on a thread of its own, with a
// completer that runs `during` and offers "help".
struct Completing {
  ScopedBinding<Char> tab{KeyMap, 0x09, KeyFuncComplete};
  FakeSession s;
  std::future<LineResult> line;

  explicit Completing(std::function<void()> during) {
    s.complete([during = std::move(during)](std::string_view, std::size_t) {
      during();
      return std::vector<std::string>{"help"};
    });
    s.batch(text("he"));
    s.batch({Tab});
    s.batch({EnterKey});
    line = std::async(std::launch::async, [this] { return s.getLine("> "); });
  }
};

TEST(Threads, ACompleterMayWaitForAThreadThatPrintsAbove) {
  Completing c([&c] { std::thread([&c] { detail::printAbove(c.s.editor, "news"); }).join(); });
  ASSERT_TRUE(returns(c.line));
  EXPECT_EQ(c.line.get(), (LineResult{"help", LineEnd::Entered}));
  EXPECT_EQ(rowsOf(c.s.console.output), (std::vector<std::string>{"news", "> help", ""}));
}

TEST(Threads, PrintAboveReturnsWhileACompleterRuns) {
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> completed{false};
  Completing c([&] {
    entered.set_value();
    release.get_future().wait();
    completed = true;
  });
  entered.get_future().wait();
  auto printed = std::async(std::launch::async, [&c] { detail::printAbove(c.s.editor, "news"); });
  EXPECT_TRUE(returns(printed));
  EXPECT_FALSE(completed);  // the completer was still waiting
  release.set_value();
  ASSERT_TRUE(returns(c.line));
  EXPECT_EQ(c.line.get(), (LineResult{"help", LineEnd::Entered}));
  EXPECT_EQ(rowsOf(c.s.console.output), (std::vector<std::string>{"news", "> help", ""}));
}

// A key function that prints, then runs `rest`; the line is "ab", then the key.
struct KeyRunning {
  FakeSession s;
  ScopedBinding<Char> key;
  std::future<LineResult> line;

  explicit KeyRunning(std::function<void(detail::EditorCore&)> rest)
      : key(KeyMap, 0x0F, [this, rest = std::move(rest)](ReadLineBuffer&) {
          detail::print(s.editor, "[key]");
          rest(s.editor);
          return Continue;
        }) {
    s.batch(text("ab"));
    s.batch({CtrlO});
    line = std::async(std::launch::async, [this] { return s.getLine("> "); });
  }
};

TEST(Threads, PrintPrintAboveAndStopReturnWhileAKeyFunctionRuns) {
  auto others = [](detail::EditorCore& e) {
    detail::print(e, "<p>");
    detail::printAbove(e, "<a>");
    detail::stop(e);
  };
  // What the same calls draw from the key function itself.
  KeyRunning alone(others);
  ASSERT_TRUE(returns(alone.line));
  EXPECT_EQ(alone.line.get(), (LineResult{"", LineEnd::Stopped}));

  std::promise<void> entered;
  std::promise<void> release;
  KeyRunning blocked([&](detail::EditorCore&) {
    entered.set_value();
    release.get_future().wait();
  });
  entered.get_future().wait();
  auto called = std::async(std::launch::async, [&] { others(blocked.s.editor); });
  EXPECT_TRUE(returns(called));
  const std::string before = blocked.s.console.output;  // nothing is drawn while the key runs
  release.set_value();
  ASSERT_TRUE(returns(blocked.line));
  EXPECT_EQ(blocked.line.get(), (LineResult{"", LineEnd::Stopped}));
  // The queued text came after the key's drawing, whole, as the key itself
  // would have drawn it.
  EXPECT_EQ(blocked.s.console.output, alone.s.console.output);
  EXPECT_EQ(before.find("<p>"), std::string::npos);
}

#if !defined(_WIN32)
sigjmp_buf g_jump;

// A key function jumped out of leaves the lock held by a frame that is
// gone: a Print from another thread returns all the same, and the next
// read on the thread that jumped gives the lock back and draws the text.
TEST(Threads, PrintFromAnotherThreadReturnsAfterAJumpOutOfAKeyFunction) {
  FakeSession s;
  ScopedBinding<Char> key(KeyMap, 0x0F, [](ReadLineBuffer&) -> KeyFuncResult { siglongjmp(g_jump, 1); });
  s.batch(text("ab"));
  s.batch({CtrlO});
  if (sigsetjmp(g_jump, 0) == 0) {
    s.getLine("> ");
    FAIL() << "the key function did not jump";
  }
  auto printed = std::async(std::launch::async, [&s] { detail::print(s.editor, "<p>"); });
  EXPECT_TRUE(returns(printed));
  s.batch({EnterKey});
  EXPECT_EQ(s.getLine("> "), (LineResult{"", LineEnd::Entered}));
  EXPECT_NE(s.console.output.find("<p>"), std::string::npos);
}
#endif

}  // namespace
}  // namespace tamro::test
