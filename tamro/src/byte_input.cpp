#include "byte_input.h"

#include <algorithm>

namespace tamro::detail {

void ByteInput::queue(const DecodedKey& key) {
  auto push = [this, &key](std::uint32_t unit) {
    pending_.push_back({KeyEventType, true, static_cast<std::uint16_t>(unit), key.keycode});
  };
  auto cp = static_cast<std::uint32_t>(key.unicode);
  if (cp < 0x10000) {
    push(cp);
  } else {  // a console delivers such a character as two key events
    cp -= 0x10000;
    push(0xD800 | (cp >> 10));
    push(0xDC00 | (cp & 0x3FF));
  }
}

int ByteInput::readInput(ByteSource& source, std::span<InputRecord, InputBatch> records) {
  while (pending_.empty()) {
    if (ended_) return -1;
    unsigned char bytes[4096];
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
    for (const DecodedKey& k : keys_) queue(k);
  }
  int n = 0;
  while (n < InputBatch && !pending_.empty()) {
    records[static_cast<std::size_t>(n++)] = pending_.front();
    pending_.pop_front();
  }
  return n;
}

}  // namespace tamro::detail
