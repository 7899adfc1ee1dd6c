// Editor: the library's own access to ReadLineBuffer's fields. The key
// functions are written here; tests and fuzz targets use it to set up and
// inspect a buffer.
#pragma once

#include <string>

#include "key_input.h"
#include "tamro/readline.h"

namespace tamro::detail {

struct Editor {
  // ReadLine over any session (the process's own, or an in-memory one).
  static std::string readLine(Session& session);

  // Stores `key` in the buffer and runs the function the tables bind it to.
  static KeyFuncResult press(ReadLineBuffer& b, KeyPress key);

  static KeyFuncResult insertSelf(ReadLineBuffer& b);
  static KeyFuncResult head(ReadLineBuffer& b);
  static KeyFuncResult backword(ReadLineBuffer& b);
  static KeyFuncResult tail(ReadLineBuffer& b);
  static KeyFuncResult forward(ReadLineBuffer& b);
  static KeyFuncResult backSpace(ReadLineBuffer& b);
  static KeyFuncResult deleteChar(ReadLineBuffer& b);

  // What a test needs to see of a buffer.
  struct State {
    std::ptrdiff_t length, cursor, viewstart, viewwidth;
    friend bool operator==(const State&, const State&) = default;
  };
  static State state(const ReadLineBuffer& b) { return {b.length, b.cursor, b.viewstart, b.viewwidth}; }
  static Char cell(const ReadLineBuffer& b, std::ptrdiff_t i) { return b.buffer[i]; }
  static std::ptrdiff_t widthBetween(const ReadLineBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to) {
    return b.getWidthBetween(from, to);
  }
  // A buffer as ReadLine starts it, drawing into `out`.
  static void start(ReadLineBuffer& b, Output& out) {
    b.viewwidth = 60;
    b.out = &out;
  }
  static void place(ReadLineBuffer& b, std::ptrdiff_t cursor, std::ptrdiff_t viewstart) {
    b.cursor = cursor;
    b.viewstart = viewstart;
  }
  static void setKey(ReadLineBuffer& b, KeyPress key) {
    b.unicode = key.unicode;
    b.keycode = key.keycode;
  }

 private:
  static Output& out(ReadLineBuffer& b);
  static void put(ReadLineBuffer& b, Char ch, std::ptrdiff_t n = 1) { out(b).putRep(ch, n); }
  static void scrollToShow(ReadLineBuffer& b);
};

}  // namespace tamro::detail
