#include "byte_input.h"

#include <algorithm>

#include "utf.h"

namespace tamro::detail {

// A console delivers a character beyond the BMP as two key events, one per
// UTF-16 unit; so does this, and key input joins them again.
// The decoder gives Alt to a key with a character only when an ESC came
// before it (a sequence's modifiers go to keys without one).
void ByteInput::queue(const KeyPress& key) {
  Utf16Units u = splitUtf16(key.unicode);
  bool afterEscape = key.unicode != 0 && HasModifiers(key.modifiers, Modifiers::Alt);
  for (int k = 0; k < u.count; ++k)
    pending_.push_back({KeyEventType, true, u.unit[k], key.keycode, key.modifiers, afterEscape});
}

int ByteInput::readInput(ByteSource& source, std::span<InputRecord, InputBatch> records) {
  while (pending_.empty()) {
    if (ended_) return -1;
    unsigned char bytes[ReadChunk];
    auto wait = decoder_.waiting() ? KeyDecoder::EscapeTimeout : std::chrono::milliseconds(-1);
    ByteSource::Result r = source.read(std::span(bytes, exact_ ? 1 : sizeof bytes), wait);
    keys_.clear();
    switch (r.status) {
      case ByteSource::Status::Data:
        decoder_.feed(std::span<const unsigned char>(bytes, std::min(r.count, sizeof bytes)), keys_);
        break;
      case ByteSource::Status::Quiet:
        decoder_.idle(KeyDecoder::EscapeTimeout, keys_);
        break;
      case ByteSource::Status::Ended:
        decoder_.finish(keys_);
        ended_ = true;
        break;
    }
    for (const KeyPress& k : keys_) queue(k);
    if (pending_.empty() && r.status == ByteSource::Status::Data && !source.ready()) return 0;
  }
  int n = 0;
  while (n < InputBatch && !pending_.empty()) {
    records[static_cast<std::size_t>(n++)] = pending_.front();
    pending_.pop_front();
  }
  return n;
}

}  // namespace tamro::detail
