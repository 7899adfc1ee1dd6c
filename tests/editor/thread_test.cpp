// Output from another thread while a line is edited: the editor's lock
// keeps Print and the editor's drawing apart, so each comes out whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

}  // namespace
}  // namespace tamro::test
