#include "byte_input.h"

#include <algorithm>

namespace tamro::detail {

// The decoder gives Alt to a key with a character only when an ESC came
// before it (a sequence's modifiers go to keys without one).
void ByteInput::queue(const KeyPress& key) {
  const Char c = key.unicode;
  const bool whole = (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
                     (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
  lastMayJoin_ = c >= 0x80 && !whole;
  bool afterEscape = key.unicode != 0 && HasModifiers(key.modifiers, Modifiers::Alt);
  pending_.push_back({KeyEventType, true, key.unicode, key.keycode, key.modifiers, afterEscape});
}

// A lone ESC is most often the start of a sequence of three ("ESC [ A"):
// the two bytes after it are asked for in one read, which the source makes
// no larger than what it knows is there.
std::size_t ByteInput::exactChunk() const {
  if (!exact_) return ReadChunk;
  return decoder_.awaitingEscape() ? 2 : 1;
}

std::chrono::milliseconds ByteInput::quietFor() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - lastData_);
}

std::optional<std::chrono::milliseconds> ByteInput::wakeIn() const {
  if (!decoder_.waiting()) return std::nullopt;
  return std::max(decoder_.escapeTimeout() - quietFor(), std::chrono::milliseconds(0));
}

int ByteInput::readInput(ByteSource& source, std::span<InputRecord, InputBatch> records, Wait wait) {
  while (pending_.empty()) {
    if (ended_) return -1;
    unsigned char bytes[ReadChunk];
    std::chrono::milliseconds timeout(0);
    if (wait == Wait::Forever) timeout = decoder_.waiting() ? decoder_.escapeTimeout() : std::chrono::milliseconds(-1);
    std::size_t rest = exact_ ? decoder_.utf8Missing() : 0;
    ByteSource::Result r = rest > 0 && wait == Wait::Forever ? source.readRest(std::span(bytes, rest))
                                                             : source.read(std::span(bytes, exactChunk()), timeout);
    keys_.clear();
    switch (r.status) {
      case ByteSource::Status::Data:
        decoder_.feed(std::span<const unsigned char>(bytes, std::min(r.count, sizeof bytes)), keys_);
        lastData_ = clock_();
        break;
      case ByteSource::Status::Quiet:
        if (wait == Wait::Forever) {
          decoder_.idle(decoder_.escapeTimeout(), keys_);
        } else if (decoder_.waiting() && quietFor() >= decoder_.escapeTimeout()) {
          decoder_.idle(quietFor(), keys_);
        }
        break;
      case ByteSource::Status::Woken:
        return 0;
      case ByteSource::Status::Ended:
        decoder_.finish(keys_);
        ended_ = true;
        break;
    }
    for (const KeyPress& k : keys_) queue(k);
    if (!pending_.empty()) break;
    if (r.status == ByteSource::Status::Quiet && wait == Wait::No) return 0;
    if (r.status != ByteSource::Status::Data) continue;
    // The rest of a character is read at once; the rest of an escape
    // sequence only when it is there, or the caller may draw first.
    if (exact_ && decoder_.utf8Missing() > 0 && wait == Wait::Forever) continue;
    if (!source.ready()) return 0;
  }
  int n = 0;
  while (n < InputBatch && !pending_.empty()) {
    records[static_cast<std::size_t>(n++)] = pending_.front();
    pending_.pop_front();
  }
  return n;
}

}  // namespace tamro::detail
