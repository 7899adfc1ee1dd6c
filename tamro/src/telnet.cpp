// Telnet: a state machine that takes one byte at a time, so input split at
// any point gives exactly what it gives in one piece.
#include "telnet.h"

#include <algorithm>

namespace tamro::detail {
namespace {

constexpr unsigned char Cr = '\r', Lf = '\n', Nul = 0;

void command(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(Telnet::Iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

void Telnet::start(std::string& replies) {
  auto offer = [&](Q& q, unsigned char verb, unsigned char option) {
    if (q != Q::No) return;
    q = Q::WantYes;
    command(replies, verb, option);
  };
  offer(weEcho_, Will, Echo);
  offer(weSga_, Will, SuppressGoAhead);
  offer(heNaws_, Do, Naws);
}

void Telnet::feed(std::span<const unsigned char> bytes, std::string& data, std::string& replies) {
  for (unsigned char b : bytes) byte(b, data, replies);
}

void Telnet::escape(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == Iac) out += c;
  }
}

void Telnet::byte(unsigned char b, std::string& data, std::string& replies) {
  switch (state_) {
    case State::Data:
      if (b == Iac)
        state_ = State::Iac;
      else
        dataByte(b, data);
      return;
    case State::Iac:
      afterIac(b, data);
      return;
    case State::Verb:
      negotiate(verb_, b, replies);
      state_ = State::Data;
      return;
    case State::Sub:
      if (b == Iac) {
        state_ = State::SubIac;
        return;
      }
      break;
    case State::SubIac:
      if (b == Se) {
        subnegotiation();
        subLen_ = 0;
        state_ = State::Data;
        return;
      }
      if (b != Iac) {
        // An unterminated subnegotiation: dropped, and this IAC begins a
        // command of its own.
        subLen_ = 0;
        afterIac(b, data);
        return;
      }
      state_ = State::Sub;
      break;  // IAC IAC: one 0xFF kept
  }
  // A byte of the subnegotiation.
  if (subLen_ < sub_.size())
    sub_[subLen_++] = b;
  else
    subOverflow_ = true;
}

void Telnet::afterIac(unsigned char b, std::string& data) {
  state_ = State::Data;
  if (b == Iac) {
    dataByte(b, data);
  } else if (b >= Will) {
    verb_ = b;
    state_ = State::Verb;
  } else if (b == Sb) {
    subLen_ = 0;
    subOverflow_ = false;
    state_ = State::Sub;
  }
  // Any other byte (NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, SE, or no
  // command at all): stripped, nothing done.
}

void Telnet::dataByte(unsigned char b, std::string& data) {
  if (afterCr_) {
    afterCr_ = false;
    if (b == Nul || b == Lf) return;
  }
  afterCr_ = b == Cr;
  data += static_cast<char>(b);
}

Telnet::Q* Telnet::side(unsigned char verb, unsigned char option) {
  if (verb == Will || verb == Wont) {
    if (option == SuppressGoAhead) return &heSga_;
    if (option == Naws) return &heNaws_;
  } else {
    if (option == Echo) return &weEcho_;
    if (option == SuppressGoAhead) return &weSga_;
  }
  return nullptr;
}

void Telnet::negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  const bool his = verb == Will || verb == Wont;
  const bool on = verb == Will || verb == Do;
  const unsigned char yes = his ? Do : Will;
  const unsigned char no = his ? Dont : Wont;
  Q* q = side(verb, option);
  if (q == nullptr) {
    // Refused: this side stays off, so only a request to turn it on needs
    // an answer.
    if (on) command(replies, no, option);
    return;
  }
  // Answered only when the state changes: a request this side made (WantYes)
  // is settled by either answer without one.
  if (on && *q == Q::No) command(replies, yes, option);
  if (!on && *q == Q::Yes) command(replies, no, option);
  *q = on ? Q::Yes : Q::No;
}

void Telnet::subnegotiation() {
  // NAWS: the width and the height, 16 bits each, high byte first.
  if (subOverflow_ || subLen_ != 5 || sub_[0] != Naws || heNaws_ != Q::Yes) return;
  auto size = [&](std::size_t i) {
    const unsigned v = (static_cast<unsigned>(sub_[i]) << 8) | sub_[i + 1];
    return static_cast<std::uint16_t>(std::min<unsigned>(v, MaxSize));
  };
  const std::uint16_t w = size(1), h = size(3);
  if (w != width_ || h != height_) sizeChanged_ = true;
  width_ = w;
  height_ = h;
}

}  // namespace tamro::detail
