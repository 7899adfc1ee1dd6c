// KeyDecoder: a state machine that takes one byte at a time, so input split
// at any point decodes exactly as if it had arrived in one piece.
#include "key_decoder.h"

#include "tamro/getch.h"

namespace tamro::detail {
namespace {

using namespace std::chrono_literals;

constexpr unsigned char EscByte = 0x1B;
constexpr Char Replacement = 0xFFFD;
constexpr KeyCode NoKey = 0;  // a sequence that stands for no key
constexpr DecodedKey EscapeKey{0x1B, vk::Escape};

static_assert(KeyDecoder::MaxSequence >= 3, "room for ESC, '[' and a final");

constexpr bool isCsiFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
// Parameter (0x30-0x3F) or intermediate (0x20-0x2F) byte.
constexpr bool isCsiMiddle(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

// Virtual key of a printable ASCII character on the US layout.
KeyCode printableVk(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
  // The shifted digits, in the order of the digit keys 0-9.
  constexpr unsigned char shiftedDigits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i) {
    if (c == shiftedDigits[i]) return static_cast<KeyCode>('0' + i);
  }
  switch (c) {
    case ';':
    case ':':
      return 0xBA;
    case '=':
    case '+':
      return 0xBB;
    case ',':
    case '<':
      return 0xBC;
    case '-':
    case '_':
      return 0xBD;
    case '.':
    case '>':
      return 0xBE;
    case '/':
    case '?':
      return 0xBF;
    case '`':
    case '~':
      return 0xC0;
    case '[':
    case '{':
      return 0xDB;
    case '\\':
    case '|':
      return 0xDC;
    case ']':
    case '}':
      return 0xDD;
    case '\'':
    case '"':
      return 0xDE;
    default:
      return NoKey;  // unreachable: every printable byte is listed
  }
}

// Key for an ASCII byte other than ESC.
DecodedKey asciiKey(unsigned char b) {
  switch (b) {
    case 0x0D:
    case 0x0A:
      return {0x0D, vk::Return};
    case 0x7F:
      return {0x08, vk::Back};
    case 0x09:
      return {0x09, vk::Tab};
    case 0x00:
      return {0, vk::Space};  // Ctrl+Space
    case 0x1C:
      return {b, 0xDC};  // Ctrl+Backslash
    case 0x1D:
      return {b, 0xDD};  // Ctrl+]
    case 0x1E:
      return {b, 0x36};  // Ctrl+^ (Ctrl+Shift+6)
    case 0x1F:
      return {b, 0xBD};  // Ctrl+_ (Ctrl+Shift+-)
    default:
      break;
  }
  if (b < 0x20) return {b, static_cast<KeyCode>(0x40 + b)};  // Ctrl+A..Z
  return {b, printableVk(b)};
}

// Continuation bytes a UTF-8 lead byte needs, or -1 if no sequence can
// begin at `b` (continuation bytes, C0, C1, F5-FF).
int utf8Tail(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// Whether `b` may come at position `pos` (1-3) of a sequence led by `lead`.
// The narrower second-byte ranges rule out overlong forms, surrogates and
// values past U+10FFFF.
bool utf8Continues(unsigned char lead, std::size_t pos, unsigned char b) {
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (pos == 1) {
    switch (lead) {
      case 0xE0:
        lo = 0xA0;
        break;
      case 0xED:
        hi = 0x9F;
        break;
      case 0xF0:
        lo = 0x90;
        break;
      case 0xF4:
        hi = 0x8F;
        break;
      default:
        break;
    }
  }
  return b >= lo && b <= hi;
}

// Key for "ESC O" plus `b`.
KeyCode ss3Key(unsigned char b) {
  switch (b) {
    case 'A':
      return vk::Up;
    case 'B':
      return vk::Down;
    case 'C':
      return vk::Right;
    case 'D':
      return vk::Left;
    case 'H':
      return vk::Home;
    case 'F':
      return vk::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<KeyCode>(vk::F1 + (b - 'P'));
    default:
      return NoKey;
  }
}

// Whether "ESC [" plus `params` plus '$' is a whole key: rxvt ends its
// shifted keys with '$' ("ESC [ 3 $" is Shift+Delete) where others send "~".
bool isRxvtShifted(const unsigned char* params, std::size_t len) {
  if (len == 0) return false;
  for (std::size_t i = 0; i < len; ++i)
    if (params[i] < '0' || params[i] > '9') return false;
  return true;
}

// Key for a complete CSI sequence: `params` are the bytes between "ESC ["
// and the final byte. Only digits and ';' are understood; anything else
// (private markers, intermediates, a parameter byte after an intermediate)
// makes it an unknown sequence. Parameters
// after the first carry modifiers, which are ignored, as are rxvt's
// modifier finals '$' (Shift), '^' (Ctrl) and '@' (Ctrl+Shift) in place of '~'.
KeyCode csiKey(const unsigned char* params, std::size_t len, unsigned char final) {
  int first = 0;  // empty is 0, which names no key; saturates at 1000
  bool inFirst = true;
  for (std::size_t i = 0; i < len; ++i) {
    unsigned char c = params[i];
    if (c == ';') {
      inFirst = false;
    } else if (c >= '0' && c <= '9') {
      if (inFirst) first = first >= 1000 ? 1000 : first * 10 + (c - '0');
    } else {
      return NoKey;
    }
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    switch (first) {
      case 1:
      case 7:
        return vk::Home;
      case 4:
      case 8:
        return vk::End;
      case 2:
        return vk::Insert;
      case 3:
        return vk::Delete;
      case 5:
        return vk::Prior;
      case 6:
        return vk::Next;
      case 23:
        return static_cast<KeyCode>(vk::F1 + 10);
      case 24:
        return vk::F12;
      default:
        break;
    }
    if (first >= 11 && first <= 15) return static_cast<KeyCode>(vk::F1 + (first - 11));
    if (first >= 17 && first <= 21) return static_cast<KeyCode>(vk::F1 + 5 + (first - 17));
    return NoKey;  // includes the paste markers 200~ and 201~
  }
  return ss3Key(final);  // the same letters as SS3: arrows, Home, End, F1-F4
}

}  // namespace

void KeyDecoder::feed(std::span<const unsigned char> bytes, std::vector<DecodedKey>& out) {
  for (unsigned char b : bytes) byte(b, out);
}

void KeyDecoder::idle(std::chrono::milliseconds quiet, std::vector<DecodedKey>& out) {
  if (!waiting() || quiet <= 0ms) return;
  // Compared this way round so a huge `quiet` cannot overflow the sum.
  if (quiet < EscapeTimeout - quiet_) {
    quiet_ += quiet;
    return;
  }
  // Timed out: a lone ESC is the Escape key; anything unfinished is dropped.
  if (state_ == State::Esc) out.push_back(EscapeKey);
  state_ = State::Ground;
  afterCr_ = false;
  paramLen_ = 0;
  quiet_ = 0ms;
}

void KeyDecoder::finish(std::vector<DecodedKey>& out) {
  if (state_ == State::Esc) out.push_back(EscapeKey);
  flushUtf8(out);
  state_ = State::Ground;
  afterCr_ = false;
  paramLen_ = 0;
  quiet_ = 0ms;
}

bool KeyDecoder::awaitingEscape() const { return state_ == State::Esc; }

bool KeyDecoder::waiting() const { return state_ != State::Ground || afterCr_; }

void KeyDecoder::byte(unsigned char b, std::vector<DecodedKey>& out) {
  quiet_ = 0ms;
  const bool lineFeedOfCrLf = afterCr_ && b == 0x0A;
  afterCr_ = false;
  if (lineFeedOfCrLf) return;
  switch (state_) {
    case State::Ground:
      ground(b, out);
      return;
    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        paramLen_ = 0;
      } else if (b == 'O') {
        state_ = State::Ss3;
      } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
        state_ = State::Str;  // OSC, DCS, APC, PM, SOS
      } else {
        // Not a sequence: the ESC was the Escape key, `b` is a key of its own.
        out.push_back(EscapeKey);
        state_ = State::Ground;
        ground(b, out);
      }
      return;
    case State::Csi:
      csi(b, out);
      return;
    case State::CsiSkip:
      if (isCsiMiddle(b)) return;
      state_ = State::Ground;
      if (!isCsiFinal(b)) ground(b, out);  // aborting byte: decode afresh
      return;
    case State::CsiBracket:  // the Linux console's F1-F5: "ESC [ [" plus A-E
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        out.push_back({0, static_cast<KeyCode>(vk::F1 + (b - 'A'))});
      } else if (b < 0x20 || b > 0x7E) {
        ground(b, out);
      }
      return;
    case State::Str:
      if (b == 0x07) {
        state_ = State::Ground;
      } else if (b == EscByte) {
        state_ = State::StrEsc;
      }
      return;
    case State::StrEsc:
      if (b == '\\') {  // ST
        state_ = State::Ground;
        return;
      }
      state_ = State::Esc;  // the string broke off: this ESC starts afresh
      byte(b, out);
      return;
    case State::Mouse:  // button, column and row, one byte each
      if (++paramLen_ == 3) state_ = State::Ground;
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (b >= 0x20 && b <= 0x7E) {
        if (KeyCode k = ss3Key(b); k != NoKey) out.push_back({0, k});
      } else {
        ground(b, out);  // control or non-ASCII byte aborts "ESC O"
      }
      return;
  }
}

void KeyDecoder::ground(unsigned char b, std::vector<DecodedKey>& out) {
  if (utf8Len_ > 0) {
    if (utf8Continues(utf8_[0], utf8Len_, b)) {
      utf8_[utf8Len_++] = b;
      const int tail = utf8Tail(utf8_[0]);
      if (utf8Len_ == static_cast<std::size_t>(tail) + 1) {
        // Lead byte payload: 5, 4 or 3 bits for 1, 2 or 3 continuations.
        Char cp = utf8_[0] & (0x3F >> tail);
        for (std::size_t i = 1; i < utf8Len_; ++i) cp = (cp << 6) | (utf8_[i] & 0x3F);
        out.push_back({cp, 0});
        utf8Len_ = 0;
      }
      return;
    }
    // No well-formed sequence starts at the lead, nor at the continuation
    // bytes after it: U+FFFD for each, then `b` is decoded afresh.
    flushUtf8(out);
  }
  if (b == EscByte) {
    state_ = State::Esc;
  } else if (b < 0x80) {
    out.push_back(asciiKey(b));
    afterCr_ = b == 0x0D;
  } else if (utf8Tail(b) < 0) {
    out.push_back({Replacement, 0});
  } else {
    utf8_[0] = b;
    utf8Len_ = 1;
  }
}

void KeyDecoder::csi(unsigned char b, std::vector<DecodedKey>& out) {
  if (b == '[' && paramLen_ == 0) {
    state_ = State::CsiBracket;
    return;
  }
  if (b == 'M' && paramLen_ == 0) {  // an X10 mouse report
    state_ = State::Mouse;
    return;
  }
  if (isCsiFinal(b) || (b == '$' && isRxvtShifted(params_, paramLen_))) {
    state_ = State::Ground;
    if (KeyCode k = csiKey(params_, paramLen_, b); k != NoKey) out.push_back({0, k});
    return;
  }
  if (!isCsiMiddle(b)) {
    // A control or non-ASCII byte: drop the partial sequence, decode `b`.
    state_ = State::Ground;
    ground(b, out);
    return;
  }
  params_[paramLen_++] = b;
  // ESC, '[' and the bytes so far reach MaxSequence with no final byte yet:
  // whatever comes next makes the sequence too long.
  if (paramLen_ + 2 >= MaxSequence) state_ = State::CsiSkip;
}

void KeyDecoder::flushUtf8(std::vector<DecodedKey>& out) {
  for (std::size_t i = 0; i < utf8Len_; ++i) out.push_back({Replacement, 0});
  utf8Len_ = 0;
}

}  // namespace tamro::detail
