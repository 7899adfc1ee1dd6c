/*
 * Turns the text forms of keys into the bytes a terminal would send, and those bytes into key
 * presses. Backslash sequences go through translateSequence, which calls unit once per character
 * or escape; key names such as Control-x go through keyNameBytes. Both return bytes with an error
 * text, and on failure the bytes are empty. decodeKeys runs such bytes through a KeyDecoder of its
 * own, so no state is kept between calls. closingQuote finds where a quoted sequence ends, and
 * modeStringText reuses the escape translation for text to be shown.
 */
#include "key_sequence.h"

#include <array>
#include <cctype>
#include <span>

#include "key_decoder.h"
#include "utf.h"

namespace tamro::detail {

namespace {

constexpr char EscChar = '\x1b';

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, so bytes from 0x80 up must go
    // through unsigned char where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The control character for `c`, as Ctrl and a key gives it: an ASCII
// letter in either case and @ [ \ ] ^ _ to C0, ? to DEL.
char control(char c) { return static_cast<char>(Ctrl(static_cast<char>(std::toupper(static_cast<unsigned char>(c))))); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One unit of a sequence from text[i]: a character, or an escape. Appends
// its bytes to `out` and returns the index after it, or npos with `error` set.
std::size_t unit(std::string_view text, std::size_t i, std::string& out, std::string& error) {
  if (text[i] != '\\') {
    out.push_back(text[i]);
    return i + 1;
  }
  if (i + 1 >= text.size()) {
    error = "a lone backslash ends the sequence";
    return std::string_view::npos;
  }
  char c = text[i + 1];
  // Without the '-' this is no prefix: the letter reaches the default case and stands for itself,
  // so \Cx gives the two bytes "Cx".
  if ((c == 'C' || c == 'M') && i + 2 < text.size() && text[i + 2] == '-') {
    if (i + 3 >= text.size()) {
      error = std::string("\\") + c + "- with no key after it";
      return std::string_view::npos;
    }
    std::string inner;
    // Recursion lets prefixes stack and take an escape as their key: \M-\C-a gives ESC, then 0x01.
    std::size_t next = unit(text, i + 3, inner, error);
    if (next == std::string_view::npos) return next;
    if (c == 'M') {
      out.push_back(EscChar);
      out += inner;
      return next;
    }
    // \C- takes the last byte of what follows (\C-\M-x is ESC and Ctrl+X).
    if (inner.size() > 1) out.append(inner, 0, inner.size() - 1);
    // back() needs a byte to be there: each successful call of unit appends at least one.
    out.push_back(control(inner.back()));
    return next;
  }
  std::size_t next = i + 2;
  switch (c) {
    case 'a':
      out.push_back('\a');
      break;
    case 'b':
      out.push_back('\b');
      break;
    case 'd':
      out.push_back('\x7f');
      break;
    case 'e':
      out.push_back(EscChar);
      break;
    case 'f':
      out.push_back('\f');
      break;
    case 'n':
      out.push_back('\n');
      break;
    case 'r':
      out.push_back('\r');
      break;
    case 't':
      out.push_back('\t');
      break;
    case 'v':
      out.push_back('\v');
      break;
    case 'x': {
      int value = 0;
      int digits = 0;
      // At most two digits are taken, so \x414 is 'A' followed by a plain '4'.
      while (digits < 2 && next < text.size() && hexDigit(text[next]) >= 0) {
        value = value * 16 + hexDigit(text[next++]);
        ++digits;
      }
      if (digits == 0) {
        out.push_back('x');  // no digits: the letter itself
      } else {
        out.push_back(static_cast<char>(value));
      }
      break;
    }
    default:
      if (c >= '0' && c <= '7') {
        int value = 0;
        // Steps back to the digit already held in c, so that the loop counts it among its three:
        // \101 gives 65, 'A'.
        next = i + 1;
        for (int digits = 0; digits < 3 && next < text.size() && text[next] >= '0' && text[next] <= '7'; ++digits) {
          value = value * 8 + (text[next++] - '0');
        }
        // Three octal digits can reach 511; only the low eight bits are kept, so \777 gives 0xFF.
        out.push_back(static_cast<char>(value & 0xFF));
      } else {
        out.push_back(c);  // \\ \" \' and any other: the character itself
      }
      break;
  }
  return next;
}

struct NamedKey {
  std::string_view name;
  char byte;
};
constexpr std::array<NamedKey, 11> KeyNames{{
    {"DEL", '\x7f'},
    {"ESC", EscChar},
    {"Escape", EscChar},
    {"LFD", '\n'},
    {"Newline", '\n'},
    {"Ret", '\r'},
    {"Return", '\r'},
    {"Rubout", '\x7f'},
    {"Space", ' '},
    {"Spc", ' '},
    {"Tab", '\t'},
}};

}  // namespace

SequenceBytes translateSequence(std::string_view text) {
  SequenceBytes r;
  for (std::size_t i = 0; i < text.size();) {
    i = unit(text, i, r.bytes, r.error);
    if (i == std::string_view::npos) {
      // Drops what earlier units appended, so a caller never gets half a sequence along with an
      // error.
      r.bytes.clear();
      return r;
    }
  }
  return r;
}

// Strips modifier prefixes in any order, then looks up what is left as a name or takes it as a
// single character. Meta-Control-x loses one prefix per pass and gives ESC, then 0x18.
SequenceBytes keyNameBytes(std::string_view name) {
  bool ctrl = false;
  bool meta = false;
  for (bool more = true; more;) {
    more = false;
    for (std::string_view p : {"Control-", "Ctrl-", "C-"}) {
      // The name must be longer than the prefix, so that something is left to be the key: C-- is
      // Ctrl with '-', while a bare C- stays whole and is refused as unknown.
      if (name.size() > p.size() && startsIgnoringCase(name, p)) {
        ctrl = more = true;
        name.remove_prefix(p.size());
        break;
      }
    }
    for (std::string_view p : {"Meta-", "M-"}) {
      if (!more && name.size() > p.size() && startsIgnoringCase(name, p)) {
        meta = more = true;
        name.remove_prefix(p.size());
        break;
      }
    }
  }
  std::string key;
  for (const NamedKey& k : KeyNames) {
    if (equalsIgnoringCase(name, k.name)) key = std::string(1, k.byte);
  }
  if (key.empty()) {
    std::vector<Char> chars = decodeUtf8(name);
    // Counts code points, not bytes, so one non-ASCII character is accepted as a key with all its
    // UTF-8 bytes.
    if (chars.size() != 1) return {{}, "unknown key name " + std::string(name)};
    key = std::string(name);
  }
  if (ctrl) {
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) >= 0x80) {
      return {{}, "no control character for " + std::string(name)};
    }
    key[0] = control(key[0]);
  }
  return {meta ? EscChar + key : key, {}};
}

std::vector<KeyPress> decodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  decoder.feed(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), keys);
  // Without this, a trailing ESC would stay pending in the decoder and its Escape key would be
  // lost.
  decoder.finish(keys);
  return keys;
}

std::size_t closingQuote(std::string_view text, std::size_t open) {
  const char quote = text[open];
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Skips the escaped character, so in "a\"b" the quote at index 3 is passed over and 5 is
      // returned. A backslash at the very end runs i past the text, and the result is npos.
      ++i;
    } else if (text[i] == quote) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The \1 and \2 marks are never shown themselves; `colour` only decides whether the bytes between
// them are. \1\e[31m\2A gives just A without colour, and the escape sequence followed by A with
// it. A \1 left unclosed covers the rest, and a malformed `raw` gives an empty string.
std::string modeStringText(std::string_view raw, bool colour) {
  SequenceBytes t = translateSequence(raw);
  std::string shown;
  bool hidden = false;  // between \1 and \2
  for (char c : t.bytes) {
    if (c == '\1') {
      hidden = true;
    } else if (c == '\2') {
      hidden = false;
    } else if (!hidden || colour) {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace tamro::detail
