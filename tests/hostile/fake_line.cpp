// tamro_fake_line: what a line typed as the bytes on standard input gives
// through the in-memory console. The bytes are decoded as one piece into
// console records, ReadLine runs over them, and "Result=" plus the line is
// printed, as tamro-demo prints it. The hostile-input tests compare the demo
// on a real pipe or terminal with this.
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_console.h"
#include "key_decoder.h"

int main() {
  using namespace tamro;
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  detail::KeyDecoder decoder;
  std::vector<detail::DecodedKey> keys;
  decoder.feed(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), keys);
  decoder.finish(keys);

  // One record per UTF-16 unit, as a console delivers the keys.
  std::vector<detail::InputRecord> records;
  for (const detail::DecodedKey& k : keys) {
    auto cp = static_cast<std::uint32_t>(k.unicode);
    if (cp < 0x10000) {
      records.push_back(test::down(static_cast<std::uint16_t>(cp), k.keycode));
    } else {
      cp -= 0x10000;
      records.push_back(test::down(static_cast<std::uint16_t>(0xD800 | (cp >> 10)), k.keycode));
      records.push_back(test::down(static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)), k.keycode));
    }
  }
  test::FakeConsole console;
  for (std::size_t i = 0; i < records.size(); i += detail::InputBatch) {
    auto end = records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), i + detail::InputBatch));
    console.batches.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i), end);
  }
  detail::Session session(console);
  std::string line = detail::Editor::readLine(session);
  std::cout << "Result=" << line << "\n";
  return 0;
}
