// Telnet: the telnet protocol between a socket and an editor. Pure: it does
// no reads or writes and owns no clock; its caller feeds the bytes the peer
// sent and gets back the data for the editor and the bytes to send back.
//
// Every byte sequence it sends, and why:
//   IAC WILL ECHO   at start: the editor draws what is typed, so the client
//                   must not echo it too; and in answer to DO ECHO while
//                   ECHO is off.
//   IAC WILL SGA    at start: one character at a time, no GO AHEAD; and in
//                   answer to DO SGA while SGA is off.
//   IAC DO NAWS     at start: the client's window width is the line's
//                   width; and in answer to WILL NAWS while NAWS is off.
//   IAC DO SGA      in answer to WILL SGA while the peer's SGA is off.
//   IAC WONT ECHO, IAC WONT SGA    in answer to DONT while the option is on.
//   IAC DONT SGA, IAC DONT NAWS    in answer to WONT while the option is on.
//   IAC WONT x      in answer to DO x for any other option (NAWS among
//                   them: this side has no window size to send): refused.
//   IAC DONT x      in answer to WILL x for any other option, ECHO among
//                   them (a client echoing what the editor echoes shows
//                   every character twice): refused.
//   IAC IAC         for each 0xFF byte of the editor's output (escape).
// Nothing else: no GO AHEAD (the peer is asked to suppress it, and a peer
// that refuses still gets none), no subnegotiation, no answer to ARE YOU
// THERE. A request that would not change an option's state gets no answer
// (RFC 1143): each command the peer sends gives at most one back, so two
// sides that acknowledge each other settle at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamro::detail {

class Telnet {
 public:
  // The command bytes (RFC 854) and the options this side takes part in.
  static constexpr unsigned char Se = 240, Nop = 241, Dm = 242, Brk = 243, Ip = 244, Ao = 245, Ayt = 246, Ec = 247,
                                 El = 248, Ga = 249, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
  static constexpr unsigned char Echo = 1, SuppressGoAhead = 3, Naws = 31;
  // The most bytes of one subnegotiation kept (option byte included); the
  // rest of a longer one is skipped up to its IAC SE, and it is dropped.
  static constexpr std::size_t MaxSubnegotiation = 64;
  // The largest width or height taken from NAWS; a larger one is cut to it.
  static constexpr std::uint16_t MaxSize = 4096;

  // Appends the opening bytes to `replies`: IAC WILL ECHO, IAC WILL SGA,
  // IAC DO NAWS, each unless the peer already asked for it (so a second
  // call sends nothing).
  void start(std::string& replies);

  // Takes the bytes the peer sent, in pieces of any size: appends the data
  // bytes to `data` and the answers to `replies`. A sequence split across
  // calls gives what it gives in one piece.
  // Data: every IAC sequence is stripped, IAC IAC gives one 0xFF; CR NUL and
  // CR LF give CR (Enter), a lone CR stays CR. A CR is given at once, and the
  // NUL or LF after it is dropped when it comes, in this call or a later one
  // (commands between them do not count). Other bytes, NUL included, pass.
  // Commands: NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, SE outside a
  // subnegotiation, and IAC with any byte that is no command, are stripped
  // and do nothing. Subnegotiation: IAC SB ... IAC SE with IAC IAC for 0xFF
  // inside; NAWS (4 bytes, once NAWS is on) sets the size, any other is
  // skipped. An IAC followed by anything but IAC or SE inside one ends it
  // unused, and stands as a command itself.
  void feed(std::span<const unsigned char> bytes, std::string& data, std::string& replies);

  // Appends `bytes` to `out` with every 0xFF doubled, as the editor's output
  // goes to the peer.
  static void escape(std::string_view bytes, std::string& out);

  // The window's size from the last NAWS: 0 while unknown (none came yet,
  // NAWS was refused, or the client sent 0).
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  // True once after a NAWS changed the width or the height.
  bool takeSizeChange() {
    const bool changed = sizeChanged_;
    sizeChanged_ = false;
    return changed;
  }

  // Whether ECHO is on (the client agreed not to echo what is typed).
  bool echoing() const { return weEcho_ == Q::Yes; }
  // Whether NAWS is on (the client agreed to send its window size).
  bool nawsOn() const { return heNaws_ == Q::Yes; }

  // True while an IAC sequence is open (its rest still to come).
  bool inSequence() const { return state_ != State::Data; }
  // The bytes of a subnegotiation held (at most MaxSubnegotiation).
  std::size_t held() const { return subLen_; }

 private:
  // One side of one option (RFC 1143). This side never withdraws an option
  // it offered or asked for, so WANTNO and the queue are not needed.
  enum class Q : std::uint8_t { No, WantYes, Yes };
  // Data: plain bytes. Iac: after IAC. Verb: after IAC WILL/WONT/DO/DONT,
  // the option byte to come. Sub: inside IAC SB. SubIac: an IAC inside it.
  enum class State : std::uint8_t { Data, Iac, Verb, Sub, SubIac };

  State state_ = State::Data;
  unsigned char verb_ = 0;
  bool afterCr_ = false;  // the last data byte was CR: a NUL or LF after it is dropped
  std::array<unsigned char, MaxSubnegotiation> sub_{};
  std::size_t subLen_ = 0;
  bool subOverflow_ = false;
  std::uint16_t width_ = 0, height_ = 0;
  bool sizeChanged_ = false;
  // The options' states: ours (WILL/WONT) for ECHO and SGA, the peer's
  // (DO/DONT) for SGA and NAWS. Every other side of every option is
  // refused, so stays off.
  Q weEcho_ = Q::No, weSga_ = Q::No, heSga_ = Q::No, heNaws_ = Q::No;

  void byte(unsigned char b, std::string& data, std::string& replies);
  void afterIac(unsigned char b, std::string& data);
  void dataByte(unsigned char b, std::string& data);
  void negotiate(unsigned char verb, unsigned char option, std::string& replies);
  void subnegotiation();
  Q* side(unsigned char verb, unsigned char option);
};

}  // namespace tamro::detail
