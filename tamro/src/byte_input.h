// ByteInput: key records from a byte stream (a terminal, a pipe or a file),
// decoded by KeyDecoder. Shared by every platform that reads bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <span>
#include <vector>

#include "console.h"
#include "key_decoder.h"

namespace tamro::detail {

// Where the bytes come from: the platform's read of standard input.
class ByteSource {
 public:
  enum class Status { Data, Quiet, Ended };
  struct Result {
    Status status;
    std::size_t count;  // bytes stored, with Data
  };
  virtual ~ByteSource() = default;
  // Reads what is available, waiting at most `timeout` (forever when it is
  // negative). Quiet when the time ran out; Ended at end of input or on error.
  virtual Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) = 0;
  // True when a read would return at once: bytes are there, or input ended.
  // A source that cannot tell says true, and is read on.
  virtual bool ready() { return true; }
};

class ByteInput {
 public:
  // The most bytes asked of the source at once.
  static constexpr std::size_t ReadChunk = 4096;

  // With `exact`, bytes are read one at a time and reading stops at the
  // first whole key, so the bytes after it stay in the source for whoever
  // reads next (typed-ahead input outlives the line).
  explicit ByteInput(bool exact = false) : exact_(exact) {}

  // Console::readInput over `source`: the key-down records decoded, or -1
  // once the input has ended and every decoded key has been handed out. 0
  // when the bytes read made no key yet and the rest is not there: the rest
  // of an escape sequence has to be waited for, and the caller may draw first.
  int readInput(ByteSource& source, std::span<InputRecord, InputBatch> records);

  // Whether decoded keys are queued, so that readInput will not wait.
  bool pending() const { return !pending_.empty(); }

 private:
  bool exact_;
  KeyDecoder decoder_;
  std::deque<InputRecord> pending_;
  std::vector<KeyPress> keys_;
  bool ended_ = false;

  void queue(const KeyPress& key);
};

}  // namespace tamro::detail
