// An in-memory console, key scripts and a notation for the bytes the editor
// writes: what the tests and the fuzz targets drive the editor with. Needs
// no test framework.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"
#include "editor.h"
#include "key_input.h"
#include "output.h"
#include "tamro/readline.h"
#include "utf.h"
#include "width.h"

namespace tamro::test {

using detail::ConsoleMode;
using detail::InputRecord;

// A console whose input is scripted batches of records and whose output is
// captured. Each readInput hands out the next batch; -1 once none is left.
class FakeConsole : public detail::Console {
 public:
  std::deque<std::vector<InputRecord>> batches;
  std::string output;               // everything written
  std::vector<std::string> writes;  // one entry per write call
  std::vector<std::string> calls;   // getMode/setMode/readInput, in order
  ConsoleMode mode = 0x1F7;
  int reads = 0;
  int lines = 0;        // beginLine minus endLine
  bool queued = false;  // every batch left is already there, as a paste is

  ConsoleMode getMode() override {
    calls.push_back("get");
    return mode;
  }
  void setMode(ConsoleMode m) override {
    calls.push_back("set " + std::to_string(m));
    mode = m;
  }
  int readInput(std::span<InputRecord, detail::InputBatch> records) override {
    calls.push_back("read");
    ++reads;
    if (batches.empty()) return -1;
    std::vector<InputRecord> batch = std::move(batches.front());
    batches.pop_front();
    std::size_t n = std::min(batch.size(), records.size());
    std::copy_n(batch.begin(), n, records.begin());
    return static_cast<int>(n);
  }
  void write(std::string_view utf8) override {
    output.append(utf8);
    writes.emplace_back(utf8);
    calls.push_back("write " + std::string(utf8));
  }
  bool inputPending() override { return queued && !batches.empty(); }
  void beginLine() override { ++lines; }
  void endLine() override { --lines; }

  std::string take() { return std::exchange(output, {}); }
};

inline InputRecord down(std::uint16_t unit, KeyCode code) { return {detail::KeyEventType, true, unit, code}; }
inline InputRecord up(std::uint16_t unit, KeyCode code) { return {detail::KeyEventType, false, unit, code}; }

// A key script: what GetKey would hand out, one entry per key.
using Keys = std::vector<KeyPress>;

inline const KeyPress LeftKey{0, vk::Left};
inline const KeyPress RightKey{0, vk::Right};
inline const KeyPress HomeKey{0, vk::Home};
inline const KeyPress EndKey{0, vk::End};
inline const KeyPress DeleteKey{0, vk::Delete};
inline const KeyPress BackspaceKey{0x08, vk::Back};
inline const KeyPress EnterKey{0x0D, vk::Return};

// The virtual key code a US keyboard gives for an ASCII letter or digit; 0 otherwise.
inline KeyCode codeOf(Char c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<KeyCode>(c);
  return 0;
}

// Each character of UTF-8 `s` typed as one key.
inline Keys text(std::string_view s) {
  Keys k;
  for (Char c : detail::decodeUtf8(s)) k.push_back({c, codeOf(c)});
  return k;
}

inline Keys times(int n, const Keys& keys) {
  Keys k;
  for (int i = 0; i < n; ++i) k.insert(k.end(), keys.begin(), keys.end());
  return k;
}
inline Keys times(int n, KeyPress key) { return times(n, Keys{key}); }

inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Keys operator+(Keys a, KeyPress b) {
  a.push_back(b);
  return a;
}
inline Keys operator+(KeyPress a, const Keys& b) { return Keys{a} + b; }

// Byte notation: rep("x", 56), bs(58) backspaces, sp(2) spaces, BEL.
inline std::string rep(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r.append(s);
  return r;
}
inline std::string bs(int n) { return std::string(static_cast<std::size_t>(n), '\b'); }
inline std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
inline const std::string BEL = "\a";

// Width-2 (CJK) and zero-width characters used throughout.
inline const std::string W = "\u4E00";      // 一, two columns
inline const std::string W2 = "\u4E8C";     // 二, two columns
inline const std::string Acute = "\u0301";  // combining acute accent, zero columns

// One line being edited on an in-memory console, key by key, as ReadLine
// would dispatch them.
struct Line {
  FakeConsole console;
  detail::Output out{console};
  ReadLineBuffer b;

  Line() { detail::Editor::start(b, out); }
  explicit Line(const Keys& keys) : Line() { press(keys); }

  void press(const Keys& keys) {
    for (const KeyPress& k : keys) detail::Editor::press(b, k);
  }
  // The bytes written since the last call.
  std::string drawn() {
    out.flush();
    return console.take();
  }
  detail::Editor::State state() const { return detail::Editor::state(b); }
};

}  // namespace tamro::test

namespace tamro::test {

// Where a terminal's cursor ends after `bytes`, counted from where it began:
// a character moves it right by its width, a backspace left by one column,
// BEL not at all.
inline long column(std::string_view bytes) {
  long col = 0;
  for (Char c : detail::decodeUtf8(bytes)) {
    if (c == '\b') {
      col -= 1;
    } else if (c != '\a') {
      col += detail::getCharWidth(c);
    }
  }
  return col;
}

}  // namespace tamro::test
