// An in-memory console and editor, key scripts and a notation for the bytes
// the editor writes: what the tests, the fuzz targets and the benchmarks
// drive the editor with. Needs no test framework.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "console.h"
#include "dispatch.h"
#include "editor.h"
#include "grapheme.h"
#include "keys.h"
#include "read.h"
#include "read_loop.h"
#include "tamro/readline.h"
#include "tamro/testing.h"
#include "utf.h"
#include "width.h"

namespace tamro::test {

using detail::ConsoleMode;
using detail::InputRecord;

// Batches of console records, each handed out by one readInput.
using Batches = std::vector<std::vector<InputRecord>>;

// A console whose input is scripted batches of records and whose output is
// captured. Each readInput hands out the next batch; -1 once none is left.
class FakeConsole : public detail::Console {
 public:
  Batches batches;
  std::size_t nextBatch = 0;        // rewind() sets it back, to replay the batches
  std::string output;               // everything written
  std::vector<std::string> writes;  // one entry per write call
  std::vector<std::string> calls;   // getMode/setMode/readInput, in order
  bool recording = true;            // false: only count writes and bytes
  std::size_t writeCount = 0;
  std::size_t byteCount = 0;
  ConsoleMode mode = 0x1F7;
  int reads = 0;
  int lines = 0;        // beginLine minus endLine
  bool queued = false;  // every batch left is already there, as a paste is
  int width = 0;        // the terminal's columns, 0 when unknown
  int height = 0;       // the terminal's rows, 0 when unknown
  std::string term;     // the terminal's name (TERM), empty when unknown

  ConsoleMode getMode() override {
    record("get");
    return mode;
  }
  void setMode(ConsoleMode m) override {
    if (recording) record("set " + std::to_string(m));
    mode = m;
  }
  int readInput(std::span<InputRecord, detail::InputBatch> records, detail::Wait) override {
    record("read");
    ++reads;
    if (nextBatch >= batches.size()) return -1;
    const std::vector<InputRecord>& batch = batches[nextBatch++];
    for (const InputRecord& r : batch) {
      if (r.eventType == detail::ResizeEventType) width = r.virtualKeyCode;  // resizedTo's new width
    }
    std::size_t n = std::min(batch.size(), records.size());
    std::copy_n(batch.begin(), n, records.begin());
    return static_cast<int>(n);
  }
  void write(std::string_view utf8) override {
    ++writeCount;
    byteCount += utf8.size();
    if (!recording) return;
    output.append(utf8);
    writes.emplace_back(utf8);
    calls.push_back("write " + std::string(utf8));
  }
  bool inputPending() override { return queued && nextBatch < batches.size(); }
  int columns() override { return width; }
  int rows() override { return height; }
  std::string terminalName() const override { return term; }
  void watchResize(bool on) override { watching += on ? 1 : -1; }
  int watching = 0;  // watchResize(true) calls not yet ended
  void beginLine() override { ++lines; }
  void endLine() override { --lines; }

  void rewind() { nextBatch = 0; }
  std::string take() { return std::exchange(output, {}); }

 private:
  void record(std::string what) {
    if (recording) calls.push_back(std::move(what));
  }
};

inline InputRecord down(Char c, KeyCode code) { return {detail::KeyEventType, true, c, code}; }
inline InputRecord up(Char c, KeyCode code) { return {detail::KeyEventType, false, c, code}; }
// The terminal resized to `columns`: FakeConsole takes the new width when it
// hands the record out.
inline InputRecord resizedTo(int columns) {
  return {detail::ResizeEventType, false, 0, static_cast<std::uint16_t>(columns)};
}

// A key script: what GetKey would hand out, one entry per key.
using Keys = std::vector<KeyPress>;

// The key-down records a console layer gives for `keys`, one a key.
inline std::vector<InputRecord> recordsOf(const Keys& keys) {
  std::vector<InputRecord> r;
  for (const KeyPress& k : keys) r.push_back({detail::KeyEventType, true, k.unicode, k.keycode, k.modifiers});
  return r;
}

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

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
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

// Sets one of an in-memory editor's settings, as its Set call would.
template <typename T>
void setting(detail::EditorCore& e, T detail::Settings::*field, std::type_identity_t<T> v) {
  e.settings.set(field, std::move(v));
}

// What a test needs to see of a buffer.
struct State {
  std::ptrdiff_t length, cursor, viewstart, viewwidth;
  friend bool operator==(const State&, const State&) = default;
};
inline State stateOf(const ReadLineBuffer& line) {
  auto& b = const_cast<ReadLineBuffer&>(line);
  detail::EditBuffer& a = detail::edit(b);
  return {a.length, a.cursor, a.viewstart, a.viewwidth};
}

// An editor over an in-memory console: ReadLine and GetKey as the default
// editor runs them (with the process's key tables), with keys from
// scripted batches.
struct FakeSession {
  FakeConsole console;
  detail::EditorCore editor{console, detail::Tables::Process};

  // One console read that delivers `keys`.
  void batch(const Keys& keys) { console.batches.push_back(recordsOf(keys)); }
  std::string readLine() { return detail::readLine(editor); }
  LineResult getLine(std::string_view prompt = {}) { return detail::readLine(editor, prompt); }
  KeyPress key() { return detail::getKey(editor); }
  // The bytes written since the last call.
  std::string drawn() {
    editor.out.flush();
    return console.take();
  }
  // Sets the editor's completer (without binding Tab).
  void complete(Completer c) {
    editor.completers.plain = c ? std::make_shared<const Completer>(std::move(c)) : nullptr;
  }
};

// One line being edited on an in-memory editor, key by key, as a read would
// dispatch them.
struct LineSession : FakeSession {
  std::unique_ptr<detail::Read> owned = std::make_unique<detail::Read>(editor);
  detail::Read& line = *owned;
  ReadLineBuffer& b = line.buffer;

  LineSession() { detail::startLine(line); }
  explicit LineSession(const Keys& keys) : LineSession() { press(keys); }
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;
  ~LineSession() { editor.lines.clear(); }

  void press(const Keys& keys) {
    for (const KeyPress& k : keys) detail::press(b, k);
  }
  KeyFuncResult press(KeyPress key) { return detail::press(b, key); }
  State state() { return stateOf(b); }
  detail::EditBuffer& access() { return line.edit; }
  // Makes the line the editor's line being read (PrintAbove draws it), or no longer.
  void reading(bool on) {
    if (on && owned) {
      editor.lines.push_back(std::move(owned));
    } else if (!on && !owned && !editor.lines.empty()) {
      owned = std::move(editor.lines.back());
      editor.lines.pop_back();
    }
  }
};

// An editor over functions of its own: the bytes handed to it, and what it
// wrote, key by key as the default editor draws.
struct ScriptedEditor {
  ScriptedEditor() { editor.SetShortDrawing(false); }

  std::deque<std::string> input;  // one piece a read
  bool ends = true;               // when none is left: input ends, or nothing comes
  std::string output;
  Editor editor{[this](std::span<char> into, std::chrono::milliseconds) -> std::ptrdiff_t {
                  if (input.empty()) return ends ? -1 : 0;
                  std::string piece = std::move(input.front());
                  input.pop_front();
                  std::copy(piece.begin(), piece.end(), into.begin());
                  return static_cast<std::ptrdiff_t>(piece.size());
                },
                [this](std::string_view bytes) { output += bytes; }};
};

// Binds `key` in `table` for the life of the object, then puts back what the
// table had (or removes the row it did not have).
template <typename Key, typename Func = KeyBinding, typename Seed = KeyFunc>
class ScopedBinding {
 public:
  ScopedBinding(KeyTable<Key, Func, Seed>& table, std::type_identity_t<Key> key, Func func)
      : table_(table), key_(key), had_(table.contains(key)), old_(table.lookup(key)) {
    table_[key_] = std::move(func);
  }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;
  ~ScopedBinding() {
    if (had_) {
      table_[key_] = old_;
    } else {
      table_.erase(key_);
    }
  }

 private:
  KeyTable<Key, Func, Seed>& table_;
  Key key_;
  bool had_;
  Func old_;
};
template <typename Key, typename Func, typename Seed, typename K, typename F>
ScopedBinding(KeyTable<Key, Func, Seed>&, K, F) -> ScopedBinding<Key, Func, Seed>;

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

// One terminal row as a person sees it under the fixed rule: a character is
// written at the cursor's column and moves it right by its width (a wide one
// covers two columns, a zero-width one is not shown), a backspace moves it
// back one column, a carriage return to the first, BEL does nothing.
class FixedScreen {
 public:
  long col = 0;

  void feed(std::string_view bytes) {
    for (Char c : detail::decodeUtf8(bytes)) {
      if (c == '\b') {
        col = std::max(0L, col - 1);
      } else if (c == '\r') {
        col = 0;
      } else if (c != '\a') {
        put(c, detail::getCharWidth(c));
      }
    }
  }

  // Columns [from, to) as UTF-8, a blank column as a space.
  std::string text(long from, long to) const {
    std::string s;
    for (long i = from; i < to; ++i) {
      Char c = i < static_cast<long>(cells_.size()) ? cells_[static_cast<std::size_t>(i)] : Blank;
      if (c == WideTail) continue;
      detail::appendUtf8(s, c == Blank ? ' ' : c);
    }
    return s;
  }
  // The whole row, without trailing blanks.
  std::string row() const {
    std::string s = text(0, static_cast<long>(cells_.size()));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

 private:
  static constexpr Char Blank = 0;
  static constexpr Char WideTail = -1;  // the right column of a wide character
  std::vector<Char> cells_;

  Char& at(long i) {
    if (static_cast<long>(cells_.size()) <= i) cells_.resize(static_cast<std::size_t>(i) + 1, Blank);
    return cells_[static_cast<std::size_t>(i)];
  }
  // Writing over half of a wide character blanks its other half.
  void clear(long i) {
    if (at(i) == WideTail && i > 0) at(i - 1) = Blank;
    if (at(i) != WideTail && at(i) != Blank && i + 1 < static_cast<long>(cells_.size()) && at(i + 1) == WideTail)
      at(i + 1) = Blank;
    at(i) = Blank;
  }
  void put(Char c, int width) {
    if (width == 0) return;
    for (int k = 0; k < width; ++k) clear(col + k);
    at(col) = c == ' ' ? Blank : c;
    if (width == 2) at(col + 1) = WideTail;
    col += width;
  }
};

// What the view should show: the characters from `viewstart` that end
// before the right edge, as drawn (see drawable) and without the zero-width
// ones, and the columns they take.
struct View {
  std::string text;
  long width;
};
inline View viewOf(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  View v{"", 0};
  for (std::ptrdiff_t i = b.viewstart; i < b.length; ++i) {
    int w = detail::getCharWidth(b.cells[i]);
    if (v.width + w >= b.viewwidth) break;
    if (w > 0) detail::appendUtf8(v.text, detail::drawable(b.cells[i]));
    v.width += w;
  }
  return v;
}

// A line as ReadLine starts it on an editor set to the terminal rule.
struct TerminalLine : LineSession {
  TerminalLine() {
    setting(editor, &detail::Settings::widthRule, WidthRule::Terminal);
    detail::startLine(line);
  }
  explicit TerminalLine(const Keys& keys) : TerminalLine() { press(keys); }
};

// One terminal row as current terminals keep it: the testing kit's screen
// under the terminal rule, too wide ever to wrap. A character (a space too)
// covers the columns of its width at the cursor, a zero-width one joins the
// character left of the cursor, a backspace moves back a column.
class TerminalScreen {
 public:
  long col = 0;

  void feed(std::string_view bytes) {
    screen_.Feed(bytes);
    col = screen_.Cursor().column;
  }
  // The row without trailing blanks.
  std::string row() const { return screen_.Row(0); }

 private:
  testing::Screen screen_{1 << 16, WidthRule::Terminal};
};

// What the view must show under the terminal rule: the grapheme clusters
// from the view's start that end before its right edge, as drawn, each with
// the code points of no width after it (a mark after a control). The cursor
// never stands inside one, so each is shown, or left out, whole.
inline std::string terminalViewOf(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  std::span<const Char> text = b.text();
  std::string s;
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = b.viewstart; i < b.length;) {
    std::ptrdiff_t end = detail::nextClusterEnd(text, i);
    while (end < b.length && b.width(b.cells[end]) == 0) end = detail::nextClusterEnd(text, end);
    std::ptrdiff_t w1 = 0;
    for (std::ptrdiff_t j = i; j < end; ++j) w1 += b.width(b.cells[j]);
    if (w1 > 0 && w + w1 >= b.viewwidth) break;
    w += w1;
    for (; i < end; ++i) {
      if (Char d = detail::drawable(b.cells[i])) detail::appendUtf8(s, d);
    }
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace tamro::test
