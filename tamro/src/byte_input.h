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
};

class ByteInput {
 public:
  // The most bytes asked of the source at once.
  static constexpr std::size_t ReadChunk = 4096;

  // Console::readInput over `source`: at least one key-down record, or -1
  // once the input has ended and every decoded key has been handed out.
  int readInput(ByteSource& source, std::span<InputRecord, InputBatch> records);

  // True when readInput would hand out decoded keys without reading.
  bool hasKeys() const { return !pending_.empty(); }

 private:
  KeyDecoder decoder_;
  std::deque<InputRecord> pending_;
  std::vector<KeyPress> keys_;
  bool ended_ = false;

  void queue(const KeyPress& key);
};

}  // namespace tamro::detail
