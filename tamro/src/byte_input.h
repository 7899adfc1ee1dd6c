// ByteInput: key records from a byte stream (a terminal, a pipe, a file, a
// socket), decoded by KeyDecoder. Shared by every console that reads bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "console.h"
#include "key_decoder.h"

namespace tamro::detail {

// Where the bytes come from: the platform's read of a descriptor, or a
// program's read function.
class ByteSource {
 public:
  enum class Status {
    Data,   // bytes were stored
    Quiet,  // the time ran out, or none are there when not waiting
    Woken,  // Console::wake ended the wait
    Ended,  // end of input, or an error
  };
  struct Result {
    Status status;
    std::size_t count;  // bytes stored, with Data
  };
  virtual ~ByteSource() = default;
  // Reads what is available, waiting at most `timeout` (forever when it is
  // negative, not at all when it is 0).
  virtual Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) = 0;
  // True when a read would return at once: bytes are there, or input ended.
  // A source that cannot tell says true, and is read on.
  virtual bool ready() { return true; }
  // Reads bytes that are expected to be there already (the rest of a
  // character whose lead byte was read): a source may read them without
  // first waiting for them, at the price of blocking should they not come.
  virtual Result readRest(std::span<unsigned char> bytes) { return read(bytes, std::chrono::milliseconds(-1)); }
};

class ByteInput {
 public:
  // The most bytes asked of the source at once.
  static constexpr std::size_t ReadChunk = 4096;
  using Clock = std::chrono::steady_clock::time_point (*)();

  // With `exact`, reading stops at the first whole key, so the bytes after
  // it stay in the source for whoever reads next (typed-ahead input outlives
  // the line): bytes are read one at a time, but the rest of a UTF-8
  // character in one read, its length known from its lead byte, and the two
  // bytes after a lone ESC in one read when both are there. Only an Alt key
  // sent as ESC and a character, with more bytes right behind it, is read
  // past so: the byte after it stays here, as this input's next key.
  // `clock` tells the time a lone ESC has waited when reads do not wait
  // (tests set it).
  explicit ByteInput(bool exact = false, Clock clock = std::chrono::steady_clock::now) : exact_(exact), clock_(clock) {}

  // Console::readInput over `source`: the key-down records decoded, or -1
  // once the input has ended and every decoded key has been handed out. 0
  // when no key is there yet: not waiting, woken, or the bytes read made no
  // key and the rest is not there (the rest of an escape sequence has to be
  // waited for, and the caller may draw first).
  int readInput(ByteSource& source, std::span<InputRecord, InputBatch> records, Wait wait);

  // Whether decoded keys are queued, so that readInput will not wait.
  bool pending() const { return !pending_.empty(); }

  // Whether the last key decoded is a character that a code point sent
  // right behind it may join into one cluster (a flag's first letter, an
  // emoji, a letter of a script written with combining marks): anything
  // past ASCII but the CJK characters, kana and Hangul syllables an input
  // method sends whole.
  bool mayBeJoined() const { return lastMayJoin_; }

  // Whether a bracketed paste's markers are keys (KeyDecoder::setPasteMarkers).
  void setPasteMarkers(bool on) { decoder_.setPasteMarkers(on); }

  // How long a lone ESC waits for the rest of its key (KeyDecoder::setEscapeTimeout).
  void setEscapeTimeout(std::chrono::milliseconds timeout) { decoder_.setEscapeTimeout(timeout); }

  // How long a lone ESC still waits before it is the Escape key.
  std::optional<std::chrono::milliseconds> wakeIn() const;

 private:
  bool exact_;
  Clock clock_;
  KeyDecoder decoder_;
  std::deque<InputRecord> pending_;
  std::vector<KeyPress> keys_;
  bool ended_ = false;
  bool lastMayJoin_ = false;
  std::chrono::steady_clock::time_point lastData_{};

  void queue(const KeyPress& key);
  // How many bytes an exact read asks for.
  std::size_t exactChunk() const;
  // The quiet time since the last byte, once a read that does not wait found none.
  std::chrono::milliseconds quietFor() const;
};

}  // namespace tamro::detail
