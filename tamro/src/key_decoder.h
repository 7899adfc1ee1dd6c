// KeyDecoder: turns the bytes a terminal sends into the key presses a Windows
// console gives for the same keys (whole code points, not UTF-16 units). Pure: it does no reads and owns no clock;
// its caller feeds bytes and tells it how long input has been quiet.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "tamro/types.h"

namespace tamro::detail {

class KeyDecoder {
 public:
  // How long a lone ESC waits for '[' or 'O' before it is the Escape key,
  // unless told otherwise (setEscapeTimeout).
  static constexpr std::chrono::milliseconds EscapeTimeout{50};
  // Longest escape sequence kept; a longer one is dropped whole.
  static constexpr std::size_t MaxSequence = 32;

  // Decodes `bytes`, appending complete keys to `out`. A sequence split
  // across calls decodes as if it had come in one.
  void feed(std::span<const unsigned char> bytes, std::vector<KeyPress>& out);

  // Input has been quiet for `quiet` since the last byte fed (calls add up
  // until the next byte). Once the escape timeout has passed, a lone ESC becomes
  // Escape, an unfinished escape sequence or string is dropped, and a LF no
  // longer counts as part of the CR before it.
  void idle(std::chrono::milliseconds quiet, std::vector<KeyPress>& out);

  // Input has ended: a lone ESC becomes Escape, an unfinished UTF-8
  // sequence gives U+FFFD per byte, an unfinished escape sequence is dropped.
  void finish(std::vector<KeyPress>& out);

  // How long a lone ESC waits from now on (KeySequenceTimeout); at least 1 ms.
  void setEscapeTimeout(std::chrono::milliseconds timeout) {
    timeout_ = std::max(timeout, std::chrono::milliseconds(1));
  }
  std::chrono::milliseconds escapeTimeout() const { return timeout_; }

  // Whether a bracketed paste's markers (ESC [200~ and ESC [201~) give the
  // keys vk::PasteStart and vk::PasteEnd; by default they give nothing.
  // Between a PasteStart given and its PasteEnd, an ESC, or any start of the
  // end marker, waits for the bytes after it however long they take: a slow
  // link may split the marker, and losing it would leave the paste open.
  // Turning the markers off closes a paste left open.
  void setPasteMarkers(bool on) {
    pasteMarkers_ = on;
    if (!on) inPaste_ = false;
  }

  // True while a lone ESC waits for its timeout.
  bool awaitingEscape() const;

  // True while quiet time matters (see idle): the caller should then read
  // with a deadline rather than block.
  bool waiting() const;

  // The bytes still to come of a UTF-8 character whose lead byte was fed (0
  // when none is begun). A terminal sends a character whole, so they are
  // there to be read in one call.
  std::size_t utf8Missing() const;

 private:
  // Ground: plain bytes and UTF-8. AfterEsc: a lone ESC waits. Csi: inside
  // "ESC [". Ss3: after "ESC O". CsiSkip: an over-long CSI sequence,
  // discarded up to its final byte. CsiBracket: after "ESC [ [", the Linux
  // console's F1-F5. Str: inside an OSC, DCS, APC, PM or SOS
  // string, discarded up to BEL or ST; StrEsc: an ESC inside one. Mouse: the
  // three bytes of an X10 mouse report after "ESC [ M".
  enum class State : std::uint8_t { Ground, AfterEsc, Csi, Ss3, CsiSkip, CsiBracket, Str, StrEsc, Mouse };
  State state_ = State::Ground;
  bool afterCr_ = false;  // the last byte was a CR: a LF right after it is the same line end
  // Parameter and intermediate bytes of the CSI sequence being read. The
  // sequence (ESC and '[' included) is dropped once it reaches MaxSequence
  // bytes without a final byte, so this never fills up.
  unsigned char params_[MaxSequence] = {};
  std::size_t paramLen_ = 0;
  bool pasteMarkers_ = false;
  bool inPaste_ = false;        // a PasteStart was given and its PasteEnd not yet
  unsigned char utf8_[4] = {};  // pending UTF-8 sequence, lead byte first
  std::size_t utf8Len_ = 0;
  std::chrono::milliseconds quiet_{0};  // quiet time while waiting() holds
  std::chrono::milliseconds timeout_ = EscapeTimeout;
  bool alt_ = false;  // an ESC makes the next key Alt

  void byte(unsigned char b, std::vector<KeyPress>& out);
  void step(unsigned char b, std::vector<KeyPress>& out);
  // Gives out[first], when there is one, the Alt an ESC before it stands for.
  void markAlt(std::vector<KeyPress>& out, std::size_t first);
  void ground(unsigned char b, std::vector<KeyPress>& out);
  void csi(unsigned char b, std::vector<KeyPress>& out);
  void flushUtf8(std::vector<KeyPress>& out);
  // Inside a paste, what was read may be the start of its end marker: it
  // waits for more bytes without a timeout.
  bool holdsEndMarker() const;
};

}  // namespace tamro::detail
