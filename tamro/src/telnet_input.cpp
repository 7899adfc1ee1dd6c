/*
 * Read pulls raw bytes from the inner source, take splits them into data and replies and sends the
 * replies at once, and give hands out data_, which keeps any surplus between reads.
 */
#include "telnet_input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tamro::detail {

TelnetInput::TelnetInput(ByteSource& inner, std::function<void(std::string_view)> reply)
    : inner_(inner), reply_(std::move(reply)) {}

void TelnetInput::start() {
  replies_.clear();
  telnet_.start(replies_);
  if (!replies_.empty()) reply_(replies_);
}

// With 10 bytes held and room for 4, gives 4 and keeps 6 for the next read.
ByteSource::Result TelnetInput::give(std::span<unsigned char> bytes) {
  std::size_t n = std::min(bytes.size(), data_.size());
  std::copy_n(data_.begin(), n, bytes.begin());
  data_.erase(0, n);
  return {Status::Data, n};
}

void TelnetInput::take(std::span<const unsigned char> raw) {
  replies_.clear();
  telnet_.feed(raw, data_, replies_);
  if (!replies_.empty()) reply_(replies_);
}

// Bytes that were all protocol leave nothing to give: a read that may wait
// reads on.
ByteSource::Result TelnetInput::read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) {
  std::array<unsigned char, ByteInput::ReadChunk> raw{};
  while (data_.empty()) {
    // Asks for at least one byte even when `bytes` is empty; `bytes` must not exceed ReadChunk,
    // the size of raw. Each pass waits up to the full timeout again.
    Result r = inner_.read(std::span(raw).first(std::max<std::size_t>(bytes.size(), 1)), timeout);
    if (r.status != Status::Data) return r;
    take(std::span(raw).first(r.count));
    if (data_.empty() && timeout.count() == 0) return {Status::Quiet, 0};
  }
  return give(bytes);
}

std::string TelnetInput::escape(std::string_view bytes) {
  std::string out;
  Telnet::escape(bytes, out);
  return out;
}

}  // namespace tamro::detail
