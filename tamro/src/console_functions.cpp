// A console over a program's own read and write functions (Editor's third
// constructor): bytes in, bytes out, decoded as a terminal's. There is no
// key mode to set; the width is what the program's function says, if any.
// Input ends when the read function returns -1, and the line typed so far
// ends as InputEnded (a connection that hung up), unless the console is the
// testing kit's, which enters it as the process's own console does. The
// write function cannot say that the output has gone: the program's read
// function ends the input then.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "byte_input.h"
#include "console.h"

namespace tamro::detail {

namespace {

class FunctionConsole final : public Console, private ByteSource {
 public:
  FunctionConsole(ReadFunction read, WriteFunction write, ColumnsFunction columns, bool entersLastLine)
      : read_(std::move(read)),
        write_(std::move(write)),
        columns_(std::move(columns)),
        entersLastLine_(entersLastLine) {}

  ConsoleMode getMode() override { return 0; }
  void setMode(ConsoleMode) override {}
  int readInput(std::span<InputRecord, InputBatch> records, Wait wait) override {
    return input_.readInput(*this, records, wait);
  }
  void write(std::string_view utf8) override {
    if (write_ && !utf8.empty()) write_(utf8);
  }
  bool inputPending() override { return input_.pending(); }
  bool entersLastLine() const override { return entersLastLine_; }
  int columns() override { return columns_ ? std::max(columns_(), 0) : 0; }
  // Nothing is known of where the program's function writes.
  Newline outputNewline() override { return Newline::LF; }
  // The program's own output is taken for a terminal: it asked for the paste.
  bool reportPaste(bool on) override {
    input_.setPasteMarkers(on);
    return true;
  }
  void wake() override { woken_ = true; }
  std::optional<std::chrono::milliseconds> wakeIn() const override { return input_.wakeIn(); }
  void setEscapeTimeout(std::chrono::milliseconds timeout) override { input_.setEscapeTimeout(timeout); }

 private:
  // A wait is asked of the function in slices of at most this, so that
  // wake() ends it soon even though the function itself cannot be woken.
  static constexpr std::chrono::milliseconds Slice{100};

  ReadFunction read_;
  WriteFunction write_;
  ColumnsFunction columns_;
  bool entersLastLine_;
  ByteInput input_;
  std::atomic<bool> woken_{false};

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (!read_) return {Status::Ended, 0};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::span<char> into(reinterpret_cast<char*>(bytes.data()), bytes.size());
    for (;;) {
      if (woken_.exchange(false)) return {Status::Woken, 0};
      std::chrono::milliseconds slice = Slice;
      if (timeout.count() >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        slice = std::clamp(left, std::chrono::milliseconds(0), Slice);
      }
      std::ptrdiff_t n = read_(into, slice);
      if (n < 0) return {Status::Ended, 0};
      if (n > 0) return {Status::Data, std::min(static_cast<std::size_t>(n), bytes.size())};
      if (timeout.count() >= 0 && std::chrono::steady_clock::now() >= deadline) return {Status::Quiet, 0};
    }
  }
};

}  // namespace

std::unique_ptr<Console> makeFunctionConsole(ReadFunction read, WriteFunction write, ColumnsFunction columns,
                                             bool entersLastLine) {
  return std::make_unique<FunctionConsole>(std::move(read), std::move(write), std::move(columns), entersLastLine);
}

}  // namespace tamro::detail
