// Fuzz target: arbitrary bytes from a telnet peer. The first byte says
// whether the opening bytes are sent first and how many bytes after it give
// the piece sizes; the rest is the peer's input. Fed in those pieces, whole
// and a byte at a time, it must give the same data, replies and size; the
// data must be what a plain reading of the whole input gives (every IAC
// sequence stripped); the replies must be whole IAC WILL/WONT/DO/DONT
// triples, agreeing only to what this side does, at most one per command
// received; what is held stays bounded; and NUL IAC SE ends any sequence
// left open, so the next line gets through.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "check.h"
#include "telnet.h"

namespace {

using tamro::detail::Telnet;
using tamro::fuzz::check;

struct Outcome {
  std::string data, replies;
  std::uint16_t width = 0, height = 0;
  bool operator==(const Outcome&) const = default;
};

// The data in the input and the number of negotiation commands, read from
// the whole input at once by looking ahead (not the streaming way Telnet
// reads it). A sequence cut off at the end gives nothing.
struct Reading {
  std::string data;
  std::size_t commands = 0;
};

Reading plainReading(std::span<const unsigned char> in) {
  Reading r;
  bool afterCr = false;
  auto dataByte = [&](unsigned char b) {
    const bool dropped = afterCr && (b == 0 || b == '\n');
    afterCr = !dropped && b == '\r';
    if (!dropped) r.data += static_cast<char>(b);
  };
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    if (in[i] != Telnet::Iac) {
      dataByte(in[i++]);
      continue;
    }
    if (i + 1 >= n) break;
    const unsigned char c = in[i + 1];
    if (c == Telnet::Iac) {
      dataByte(c);
      i += 2;
    } else if (c >= Telnet::Will) {
      if (i + 2 >= n) break;
      ++r.commands;
      i += 3;
    } else if (c == Telnet::Sb) {
      // Up to IAC SE; an IAC with anything but IAC or SE ends it there and
      // is read again as a command.
      std::size_t j = i + 2;
      while (j < n) {
        if (in[j] != Telnet::Iac) {
          ++j;
        } else if (j + 1 < n && in[j + 1] == Telnet::Iac) {
          j += 2;
        } else {
          break;
        }
      }
      if (j + 1 >= n) return r;  // not ended
      i = in[j + 1] == Telnet::Se ? j + 2 : j;
    } else {
      i += 2;
    }
  }
  return r;
}

// Feeds `input` in pieces of the sizes given in turn (0 meaning a byte).
Outcome feed(bool start, std::span<const unsigned char> sizes, std::span<const unsigned char> input) {
  Telnet t;
  Outcome o;
  if (start) t.start(o.replies);
  std::size_t pos = 0, k = 0;
  while (pos < input.size()) {
    std::size_t len = sizes.empty() ? input.size() : sizes[k++ % sizes.size()];
    len = std::min<std::size_t>(std::max<std::size_t>(len, 1), input.size() - pos);
    t.feed(input.subspan(pos, len), o.data, o.replies);
    pos += len;
    check(t.held() <= Telnet::MaxSubnegotiation, "a subnegotiation held past the bound");
  }
  o.width = t.width();
  o.height = t.height();
  check(o.width <= Telnet::MaxSize && o.height <= Telnet::MaxSize, "a size past the bound");

  // NUL IAC SE ends whatever sequence is open; a line after it comes whole.
  static const unsigned char tail[] = {0, Telnet::Iac, Telnet::Se, 'o', 'k', '\r'};
  std::string data, replies;
  t.feed(tail, data, replies);
  check(!t.inSequence(), "NUL IAC SE left a sequence open");
  check(data.size() >= 3 && data.ends_with("ok\r") && data.size() <= 4, "the line after NUL IAC SE is not whole");
  return o;
}

// An option side this side takes part in is answered only when its state
// changes, so its answers alternate between on and off; the first is on
// (every side starts off), but after the opening's offers it may be either
// (an offer the peer refused is off again without an answer).
struct Side {
  unsigned char option;
  bool ours;  // WILL/WONT sent, else DO/DONT
  int last;   // the last answer: 1 on, -1 off, 0 either may come
};

void checkReplies(const std::string& replies, bool start, std::size_t commands) {
  check(replies.size() % 3 == 0, "replies are not whole commands");
  const std::size_t opening = start ? 3 : 0;
  check(replies.size() / 3 <= commands + opening, "more replies than commands received");
  const int first = start ? 0 : -1;
  Side sides[] = {{Telnet::Echo, true, first},
                  {Telnet::SuppressGoAhead, true, first},
                  {Telnet::SuppressGoAhead, false, first},
                  {Telnet::Naws, false, first}};
  for (std::size_t i = 0; i < replies.size(); i += 3) {
    const auto iac = static_cast<unsigned char>(replies[i]);
    const auto verb = static_cast<unsigned char>(replies[i + 1]);
    const auto option = static_cast<unsigned char>(replies[i + 2]);
    check(iac == Telnet::Iac && verb >= Telnet::Will && verb <= Telnet::Dont, "a reply is no negotiation");
    if (verb == Telnet::Will)
      check(option == Telnet::Echo || option == Telnet::SuppressGoAhead, "WILL for an option not done");
    if (verb == Telnet::Do)
      check(option == Telnet::SuppressGoAhead || option == Telnet::Naws, "DO for an option not taken");
    if (i < 3 * opening) continue;
    const bool ours = verb == Telnet::Will || verb == Telnet::Wont;
    const int on = verb == Telnet::Will || verb == Telnet::Do ? 1 : -1;
    for (Side& s : sides) {
      if (s.option != option || s.ours != ours) continue;
      check(s.last != on, "an answer that changes no state");
      s.last = on;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const unsigned char> bytes(data, size);
  if (bytes.empty()) return 0;
  const bool start = (bytes[0] & 0x80) != 0;
  const std::size_t sizeCount = std::min<std::size_t>(bytes[0] & 7, bytes.size() - 1);
  const auto sizes = bytes.subspan(1, sizeCount);
  const auto input = bytes.subspan(1 + sizeCount);

  const Outcome whole = feed(start, {}, input);
  static const unsigned char oneByte[] = {1};
  check(feed(start, sizes, input) == whole, "input in pieces gives something else");
  check(feed(start, oneByte, input) == whole, "input a byte at a time gives something else");

  const Reading plain = plainReading(input);
  check(whole.data == plain.data, "data differs from a plain reading of the input");
  check(whole.data.size() <= input.size(), "more data than input");
  checkReplies(whole.replies, start, plain.commands);
  return 0;
}
