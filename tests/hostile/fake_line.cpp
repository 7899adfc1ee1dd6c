// tamro_fake_line: what a line typed as the bytes on standard input gives
// through the in-memory console. The bytes are decoded into console records
// as the library decodes any byte stream, ReadLine runs over them, and
// "Result=" plus the line is printed, as tamro-demo prints it. The
// hostile-input tests compare the demo on a real pipe or terminal with this.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>

#include "byte_input.h"
#include "fake_console.h"

namespace {

using namespace tamro;

// The whole input, handed out with no pause in it, then its end.
class Bytes final : public detail::ByteSource {
 public:
  explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}

  Result read(std::span<unsigned char> out, std::chrono::milliseconds) override {
    if (at_ == bytes_.size()) return {Status::Ended, 0};
    std::size_t n = std::min(out.size(), bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, out.begin());
    at_ += n;
    return {Status::Data, n};
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The in-memory console, reading its records from the bytes.
class ByteConsole final : public test::FakeConsole {
 public:
  explicit ByteConsole(std::string bytes) : source_(std::move(bytes)) {}
  int readInput(std::span<detail::InputRecord, detail::InputBatch> records, detail::Wait wait) override {
    return input_.readInput(source_, records, wait);
  }

 private:
  Bytes source_;
  detail::ByteInput input_;
};

}  // namespace

int main() {
  ByteConsole console(std::string((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>()));
  detail::EditorCore editor(console, detail::Tables::Process);
  std::string line = detail::readLine(editor);
  std::cout << "Result=" << line << "\n";
  return 0;
}
