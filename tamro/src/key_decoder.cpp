// KeyDecoder: a state machine that takes one byte at a time, so input split
// at any point decodes exactly as if it had arrived in one piece.
#include "key_decoder.h"

#include <string_view>

#include "utf.h"

namespace tamro::detail {
namespace {

using namespace std::chrono_literals;

constexpr unsigned char EscByte = 0x1B;
constexpr KeyCode NoKey = 0;  // a sequence that stands for no key
constexpr KeyPress EscapeKey{0x1B, vk::Escape};

static_assert(KeyDecoder::MaxSequence >= 3, "room for ESC, '[' and a final");

constexpr bool isCsiFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
// Parameter (0x30-0x3F) or intermediate (0x20-0x2F) byte.
constexpr bool isCsiMiddle(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

// The US layout: the virtual key of each printable ASCII character other
// than the letters and space, by key (its character unshifted and shifted).
struct LayoutRow {
  char plain, shifted;
  KeyCode key;
};
// clang-format off
constexpr LayoutRow UsPunctuation[] = {
    {'0', ')', '0'}, {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},
    {'5', '%', '5'}, {'6', '^', '6'}, {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},
    {';', ':', 0xBA},   // VK_OEM_1
    {'=', '+', 0xBB},   // VK_OEM_PLUS
    {',', '<', 0xBC},   // VK_OEM_COMMA
    {'-', '_', 0xBD},   // VK_OEM_MINUS
    {'.', '>', 0xBE},   // VK_OEM_PERIOD
    {'/', '?', 0xBF},   // VK_OEM_2
    {'`', '~', 0xC0},   // VK_OEM_3
    {'[', '{', 0xDB},   // VK_OEM_4
    {'\\', '|', 0xDC},  // VK_OEM_5
    {']', '}', 0xDD},   // VK_OEM_6
    {'\'', '"', 0xDE},  // VK_OEM_7
};
// clang-format on

// Virtual key of a printable ASCII character on the US layout.
KeyCode printableVk(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || c == ' ') return c;
  for (const LayoutRow& row : UsPunctuation) {
    if (c == static_cast<unsigned char>(row.plain) || c == static_cast<unsigned char>(row.shifted)) return row.key;
  }
  return NoKey;  // unreachable: every printable byte is listed
}

// Key for an ASCII byte other than ESC.
KeyPress asciiKey(unsigned char b) {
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

// Modifiers from a sequence's modifier parameter: 1 plus a bitmask of
// Shift (1), Alt (2), Ctrl (4) and Meta (8, taken as Alt).
Modifiers fromParameter(int m) {
  if (m < 2 || m > 16) return Modifiers::None;
  int bits = m - 1;
  auto mods = static_cast<Modifiers>(bits & 7);
  if (bits & 8) mods |= Modifiers::Alt;
  return mods;
}

// Modifiers from rxvt's finals in place of '~': '$' Shift, '^' Ctrl, '@' both.
Modifiers fromRxvtFinal(unsigned char final) {
  switch (final) {
    case '$':
      return Modifiers::Shift;
    case '^':
      return Modifiers::Ctrl;
    case '@':
      return Modifiers::Ctrl | Modifiers::Shift;
    default:
      return Modifiers::None;
  }
}

// The rxvt forms of modified arrows: "ESC [ a" for Shift+Up, "ESC O a" for
// Ctrl+Up, and b, c, d for Down, Right, Left.
KeyCode rxvtArrow(unsigned char b) {
  switch (b) {
    case 'a':
      return vk::Up;
    case 'b':
      return vk::Down;
    case 'c':
      return vk::Right;
    case 'd':
      return vk::Left;
    default:
      return NoKey;
  }
}

// Key for a complete CSI sequence: `params` are the bytes between "ESC ["
// and the final byte. Only digits and ';' are understood; anything else
// (private markers, intermediates, a parameter byte after an intermediate)
// makes it an unknown sequence. The second parameter, when there is one,
// gives the modifiers, as do rxvt's finals '$' (Shift), '^' (Ctrl) and '@'
// (Ctrl+Shift) in place of '~'; further parameters are ignored.
KeyPress csiKey(const unsigned char* params, std::size_t len, unsigned char final) {
  int values[2] = {0, 0};  // empty is 0, which names no key; each saturates at 1000
  std::size_t which = 0;
  for (std::size_t i = 0; i < len; ++i) {
    unsigned char c = params[i];
    if (c == ';') {
      ++which;
    } else if (c >= '0' && c <= '9') {
      if (which < 2) values[which] = values[which] >= 1000 ? 1000 : values[which] * 10 + (c - '0');
    } else {
      return {0, NoKey};
    }
  }
  const int first = values[0];
  const Modifiers mods = fromParameter(values[1]) | fromRxvtFinal(final);
  if (KeyCode k = rxvtArrow(final); k != NoKey && len == 0) return {0, k, Modifiers::Shift};
  if (final == 'Z' && len == 0) return {0, vk::Tab, Modifiers::Shift};  // Shift+Tab
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    switch (first) {
      case 1:
      case 7:
        return {0, vk::Home, mods};
      case 4:
      case 8:
        return {0, vk::End, mods};
      case 2:
        return {0, vk::Insert, mods};
      case 3:
        return {0, vk::Delete, mods};
      case 5:
        return {0, vk::Prior, mods};
      case 6:
        return {0, vk::Next, mods};
      case 23:
        return {0, static_cast<KeyCode>(vk::F1 + 10), mods};
      case 24:
        return {0, vk::F12, mods};
      default:
        break;
    }
    if (first >= 11 && first <= 15) return {0, static_cast<KeyCode>(vk::F1 + (first - 11)), mods};
    if (first >= 17 && first <= 21) return {0, static_cast<KeyCode>(vk::F1 + 5 + (first - 17)), mods};
    return {0, NoKey};  // includes the paste markers 200~ and 201~
  }
  return {0, ss3Key(final), mods};  // the same letters as SS3: arrows, Home, End, F1-F4
}

}  // namespace

void KeyDecoder::feed(std::span<const unsigned char> bytes, std::vector<KeyPress>& out) {
  for (unsigned char b : bytes) byte(b, out);
}

void KeyDecoder::idle(std::chrono::milliseconds quiet, std::vector<KeyPress>& out) {
  if (!waiting() || quiet <= 0ms) return;
  // Compared this way round so a huge `quiet` cannot overflow the sum.
  if (quiet < timeout_ - quiet_) {
    quiet_ += quiet;
    return;
  }
  // Timed out: a lone ESC is the Escape key; anything unfinished is dropped.
  if (state_ == State::AfterEsc) out.push_back(EscapeKey);
  state_ = State::Ground;
  afterCr_ = false;
  paramLen_ = 0;
  quiet_ = 0ms;
}

void KeyDecoder::finish(std::vector<KeyPress>& out) {
  if (state_ == State::AfterEsc) out.push_back(EscapeKey);
  const std::size_t first = out.size();
  flushUtf8(out);
  markAlt(out, first);
  alt_ = false;
  inPaste_ = false;
  state_ = State::Ground;
  afterCr_ = false;
  paramLen_ = 0;
  quiet_ = 0ms;
}

bool KeyDecoder::awaitingEscape() const { return state_ == State::AfterEsc; }

bool KeyDecoder::waiting() const { return (state_ != State::Ground && !holdsEndMarker()) || afterCr_; }

bool KeyDecoder::holdsEndMarker() const {
  if (!inPaste_) return false;
  if (state_ == State::AfterEsc || state_ == State::StrEsc) return true;
  return state_ == State::Csi &&
         std::string_view("201").starts_with(std::string_view(reinterpret_cast<const char*>(params_), paramLen_));
}

std::size_t KeyDecoder::utf8Missing() const {
  if (utf8Len_ == 0) return 0;
  return static_cast<std::size_t>(utf8Tail(utf8_[0])) + 1 - utf8Len_;
}

void KeyDecoder::markAlt(std::vector<KeyPress>& out, std::size_t first) {
  if (!alt_ || out.size() <= first) return;
  out[first].modifiers |= Modifiers::Alt;
  alt_ = false;
}

void KeyDecoder::byte(unsigned char b, std::vector<KeyPress>& out) {
  quiet_ = 0ms;
  const bool lineFeedOfCrLf = afterCr_ && b == 0x0A;
  afterCr_ = false;
  if (lineFeedOfCrLf) return;
  const std::size_t first = out.size();
  step(b, out);
  markAlt(out, first);
}

void KeyDecoder::step(unsigned char b, std::vector<KeyPress>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, out);
      return;
    case State::AfterEsc:
      if (b == '[') {
        state_ = State::Csi;
        paramLen_ = 0;
      } else if (b == 'O') {
        state_ = State::Ss3;
      } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
        state_ = State::Str;  // OSC, DCS, APC, PM, SOS
      } else if (b == EscByte || b == 0x00) {
        // The first ESC was the Escape key. A second one waits in turn;
        // Ctrl+Space has no character to carry Alt (see ByteInput::queue).
        out.push_back(EscapeKey);
        if (b == 0x00) {
          state_ = State::Ground;
          ground(b, out);
        }
      } else {
        // Not a sequence: the key `b` begins was sent with Alt.
        alt_ = true;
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
      state_ = State::AfterEsc;  // the string broke off: this ESC starts afresh
      step(b, out);
      return;
    case State::Mouse:  // button, column and row, one byte each
      if (++paramLen_ == 3) state_ = State::Ground;
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (b >= 0x20 && b <= 0x7E) {
        if (KeyCode k = rxvtArrow(b); k != NoKey) out.push_back({0, k, Modifiers::Ctrl});
        if (KeyCode k = ss3Key(b); k != NoKey) out.push_back({0, k});
      } else {
        ground(b, out);  // control or non-ASCII byte aborts "ESC O"
      }
      return;
  }
}

void KeyDecoder::ground(unsigned char b, std::vector<KeyPress>& out) {
  if (utf8Len_ > 0) {
    if (utf8Continues(utf8_[0], utf8Len_, b)) {
      utf8_[utf8Len_++] = b;
      if (utf8Len_ == static_cast<std::size_t>(utf8Tail(utf8_[0])) + 1) {
        out.push_back({utf8Value(utf8_, utf8Len_), 0});
        utf8Len_ = 0;
      }
      return;
    }
    // No well-formed sequence starts at the lead, nor at the continuation
    // bytes after it: U+FFFD for each, then `b` is decoded afresh.
    flushUtf8(out);
  }
  if (b == EscByte) {
    state_ = State::AfterEsc;
  } else if (b < 0x80) {
    out.push_back(asciiKey(b));
    afterCr_ = b == 0x0D;
  } else if (utf8Tail(b) < 0) {
    out.push_back({ReplacementChar, 0});
  } else {
    utf8_[0] = b;
    utf8Len_ = 1;
  }
}

void KeyDecoder::csi(unsigned char b, std::vector<KeyPress>& out) {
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
    if (KeyPress k = csiKey(params_, paramLen_, b); k.keycode != NoKey) out.push_back(k);
    std::string_view params(reinterpret_cast<const char*>(params_), paramLen_);
    if (pasteMarkers_ && b == '~' && (params == "200" || params == "201")) {
      inPaste_ = params == "200";
      out.push_back({0, inPaste_ ? vk::PasteStart : vk::PasteEnd});
    }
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

void KeyDecoder::flushUtf8(std::vector<KeyPress>& out) {
  for (std::size_t i = 0; i < utf8Len_; ++i) out.push_back({ReplacementChar, 0});
  utf8Len_ = 0;
}

}  // namespace tamro::detail
