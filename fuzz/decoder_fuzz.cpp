// Fuzz target: arbitrary bytes through the terminal key decoder. Fed whole,
// fed in pieces cut where the input itself says, and fed a byte at a time,
// the bytes must give the same keys; no more keys than bytes; every key's
// character a code point UTF-8 can carry (0 for keys without one).
#include <vector>

#include "check.h"
#include "key_decoder.h"
#include "utf.h"

namespace {

using tamro::KeyPress;
using tamro::detail::KeyDecoder;
using tamro::fuzz::check;

std::vector<KeyPress> decodeWhole(std::span<const unsigned char> bytes) {
  KeyDecoder d;
  std::vector<KeyPress> keys;
  d.feed(bytes, keys);
  d.finish(keys);
  return keys;
}

// Piece lengths come from a generator seeded with a hash of the input, so
// each input is cut its own way and the same way on every run. Some pieces
// are empty; input goes quiet between pieces unless the decoder waits.
std::vector<KeyPress> decodeInPieces(std::span<const unsigned char> bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char b : bytes) h = (h ^ b) * 16777619u;
  KeyDecoder d;
  std::vector<KeyPress> keys;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    std::size_t len = std::min<std::size_t>(h % 9, bytes.size() - pos);
    d.feed(bytes.subspan(pos, len), keys);
    pos += len;
    // Quiet time matters only while the decoder waits; anywhere else it
    // changes nothing.
    if (!d.waiting()) d.idle(std::chrono::milliseconds(h % 1000), keys);
  }
  d.finish(keys);
  return keys;
}

std::vector<KeyPress> decodeByteByByte(std::span<const unsigned char> bytes) {
  KeyDecoder d;
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) d.feed(bytes.subspan(i, 1), keys);
  d.finish(keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const unsigned char> bytes(data, size);
  std::vector<KeyPress> whole = decodeWhole(bytes);
  check(whole.size() <= size, "more keys than bytes");
  for (const KeyPress& k : whole)
    check(tamro::detail::isScalarValue(k.unicode), "a key's character is not a code point");
  check(decodeInPieces(bytes) == whole, "split input decodes differently");
  check(decodeByteByByte(bytes) == whole, "input fed a byte at a time decodes differently");
  return 0;
}
