// ByteInput: key records from a byte stream, with the Escape timeout and the
// end of input.
#include "byte_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace tamro::detail {
namespace {

// A byte source that replays scripted reads and records the waits asked for.
struct Script : ByteSource {
  std::deque<std::string> reads;  // "" stands for a wait that ran out (Quiet)
  std::vector<long> waits;
  std::vector<std::size_t> asked;  // the bytes each read asked for
  bool tells = false;              // ready() says whether a read has bytes at once, as a terminal does
  bool partial = false;            // the last read left some of its piece

  // With `tells`, only the rest of a piece is there at once; the next piece
  // comes later.
  bool ready() override { return !tells || partial; }

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    waits.push_back(static_cast<long>(timeout.count()));
    asked.push_back(bytes.size());
    if (reads.empty()) return {Status::Ended, 0};
    std::string& front = reads.front();
    if (front.empty()) {
      reads.pop_front();
      return {Status::Quiet, 0};
    }
    // What does not fit stays for the next read, as in a pipe.
    std::size_t n = std::min(front.size(), bytes.size());
    std::copy_n(front.begin(), n, bytes.begin());
    front.erase(0, n);
    partial = !front.empty();
    if (front.empty()) reads.pop_front();
    return {Status::Data, n};
  }
};

struct Records {
  explicit Records(bool exact = false) : input(exact) {}
  ByteInput input;
  Script source;
  InputRecord records[InputBatch];

  // The units of the next readInput, or {-1} at the end.
  std::vector<int> next() {
    int n = input.readInput(source, records, Wait::Forever);
    if (n < 0) return {-1};
    std::vector<int> units;
    for (int i = 0; i < n; ++i) units.push_back(records[i].unicodeChar);
    return units;
  }
};

TEST(ByteInput, HandsOutAtMostTenKeysARead) {
  Records r;
  r.source.reads = {"abcdefghijkl"};
  EXPECT_EQ(r.next().size(), 10u);
  EXPECT_EQ(r.next(), (std::vector<int>{'k', 'l'}));
  EXPECT_EQ(r.source.waits.size(), 1u);
  EXPECT_TRUE(r.records[0].keyDown);
  EXPECT_EQ(r.records[0].eventType, KeyEventType);
}

TEST(ByteInput, ALoneEscWaitsWithATimeout) {
  Records r;
  r.source.reads = {"\x1b", ""};
  EXPECT_EQ(r.next(), (std::vector<int>{0x1B}));
  EXPECT_EQ(r.source.waits, (std::vector<long>{-1, 50}));
}

TEST(ByteInput, CharactersBeyondTheBmpComeWhole) {
  Records r;
  r.source.reads = {"\xF0\x9F\x98\x80"};
  EXPECT_EQ(r.next(), (std::vector<int>{0x1F600}));
}

TEST(ByteInput, EndOfInputFlushesPendingKeysThenEnds) {
  Records r;
  r.source.reads = {"a\x1b"};
  EXPECT_EQ(r.next(), (std::vector<int>{'a'}));
  EXPECT_EQ(r.next(), (std::vector<int>{0x1B}));  // the ESC, at the end of input
  EXPECT_EQ(r.next(), (std::vector<int>{-1}));
  EXPECT_EQ(r.next(), (std::vector<int>{-1}));
  EXPECT_EQ(r.source.waits.size(), 2u);  // never read again once ended
}

// Reading exactly: one byte a read (the two after a lone ESC in one), and no
// read once a key is whole, so whatever follows the key stays in the source.
TEST(ByteInput, ExactReadingLeavesTheRestInTheSource) {
  Records r(true);
  r.source.reads = {"a\x1b[A\r\nxy"};
  EXPECT_EQ(r.next(), (std::vector<int>{'a'}));
  EXPECT_EQ(r.source.reads.front(), "\x1b[A\r\nxy");
  EXPECT_EQ(r.next(), (std::vector<int>{0}));  // Up
  EXPECT_EQ(r.next(), (std::vector<int>{'\r'}));
  EXPECT_EQ(r.source.reads.front(), "\nxy");
  EXPECT_FALSE(r.input.pending());
  // The LF of the CR LF goes with the next read, which waits with a deadline.
  EXPECT_EQ(r.next(), (std::vector<int>{'x'}));
  EXPECT_EQ(r.source.reads.front(), "y");
  EXPECT_EQ(r.source.waits, (std::vector<long>{-1, -1, 50, -1, 50, -1}));
  EXPECT_EQ(r.source.asked, (std::vector<std::size_t>{1, 1, 2, 1, 1, 1}));
}

// Alt and a character sent as ESC and the character, with a key right behind
// it: the byte read with it is the input's next key, not lost.
TEST(ByteInput, TheByteReadWithAnAltKeyIsTheNextKey) {
  Records r(true);
  r.source.reads = {
      "\x1b"
      "bc\r"};
  EXPECT_EQ(r.next(), (std::vector<int>{'b', 'c'}));
  EXPECT_TRUE(r.records[0].afterEscape);
  EXPECT_FALSE(r.records[1].afterEscape);
  EXPECT_EQ(r.source.reads.front(), "\r");
  EXPECT_EQ(r.next(), (std::vector<int>{'\r'}));
}

// Reading exactly, the rest of a UTF-8 character is one read, of the bytes
// its lead byte says are to come, however they arrive.
TEST(ByteInput, ExactReadingTakesTheRestOfACharacterInOneRead) {
  Records r(true);
  r.source.reads = {"\xE4\xB8\xAD\xF0\x9F", "\x98\x80x"};
  EXPECT_EQ(r.next(), (std::vector<int>{0x4E2D}));
  EXPECT_EQ(r.next(), (std::vector<int>{0x1F600}));
  EXPECT_EQ(r.source.reads.front(), "x");
  EXPECT_EQ(r.source.asked, (std::vector<std::size_t>{1, 2, 1, 3, 2}));
}

// The start of an escape sequence whose rest is not there yet: readInput
// hands out nothing rather than wait, so that what was drawn is written
// first; called again, it waits for the rest.
TEST(ByteInput, StopsBeforeWaitingForTheRestOfAKey) {
  Records r(true);
  r.source.tells = true;
  r.source.reads = {"a\x1b[", "A"};
  EXPECT_EQ(r.next(), (std::vector<int>{'a'}));
  EXPECT_EQ(r.next(), (std::vector<int>{}));
  EXPECT_EQ(r.source.waits, (std::vector<long>{-1, -1, 50}));
  EXPECT_EQ(r.next(), (std::vector<int>{0}));  // the rest came in time: Up
  EXPECT_EQ(r.records[0].virtualKeyCode, vk::Up);
  EXPECT_EQ(r.source.waits.back(), 50);
}

}  // namespace
}  // namespace tamro::detail
