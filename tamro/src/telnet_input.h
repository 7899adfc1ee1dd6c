// TelnetInput: a byte source that speaks telnet over another one (a
// socket's): the editor reads only the data, every reply goes straight back
// to the peer, and the window size the peer sends is the terminal's width.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "byte_input.h"
#include "telnet.h"

namespace tamro::detail {

class TelnetInput : public ByteSource {
 public:
  // The width a line is fitted to before the peer has told its own.
  static constexpr int DefaultWidth = 80;

  // Reads from `inner`; `reply` writes bytes back to the peer.
  TelnetInput(ByteSource& inner, std::function<void(std::string_view)> reply);

  // Sends the opening offers: WILL ECHO, WILL SGA, DO NAWS.
  void start();

  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override;
  bool ready() override { return !data_.empty() || inner_.ready(); }

  // The peer's window width, or DefaultWidth while it has told none.
  int width() const { return telnet_.width() > 0 ? telnet_.width() : DefaultWidth; }
  // The peer's window height, 0 while it has told none.
  int height() const { return telnet_.height(); }
  // True once after the peer told a new size.
  bool takeSizeChange() { return telnet_.takeSizeChange(); }

  // `bytes` as they go to the peer: every 0xFF doubled.
  static std::string escape(std::string_view bytes);

 private:
  ByteSource& inner_;
  std::function<void(std::string_view)> reply_;
  Telnet telnet_;
  std::string data_;  // data taken from the peer and not yet read
  std::string replies_;

  // Gives what data_ holds to `bytes`.
  Result give(std::span<unsigned char> bytes);
  // Runs the protocol over what `inner_` gave.
  void take(std::span<const unsigned char> raw);
};

}  // namespace tamro::detail
