// Output from another thread while a line is edited: the session's lock
// keeps Print and the editor's drawing apart, so each comes out whole.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support.h"

namespace tamro::test {
namespace {

// Hands out its batches with a pause before each, as typed keys come, and
// records nothing while it waits (other threads draw meanwhile).
class PacedConsole final : public FakeConsole {
 public:
  int readInput(std::span<InputRecord, detail::InputBatch> records) override {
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
  detail::Session session(console);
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

}  // namespace
}  // namespace tamro::test
