// Numeric arguments: Alt+digits and Alt+- type a count, shown as
// "(arg: N) " in the prompt's place, and the next key runs with it. Most
// keys run N times; the table below lists those that take a count another
// way (once, their opposite for a negative count, handed on past a prefix).
#include <algorithm>
#include <cstdint>
#include <string>

#include "argument_keys.h"
#include "editor.h"
#include "prompt.h"
#include "read.h"
#include "readline_keys.h"
#include "tamro/keys.h"
#include "text.h"
#include "utf.h"
#include "view.h"

namespace tamro {

namespace {
using detail::ArgumentState;
using detail::edit;
using detail::EditBuffer;

// How a key takes a count.
enum class How {
  Repeat,   // runs N times, stopping once a run draws nothing or rings
  Once,     // runs once, the count ignored
  HandOn,   // a prefix: runs once and hands the count on to the key after it
  Deletes,  // deletes N characters into the kill buffer
  Own,      // runs once and reads the count itself (ArgumentState::count)
};

struct Rule {
  KeyFunc func;
  How how;
  KeyFunc opposite;  // run instead for a negative count (else the key itself)
};

// clang-format off
constexpr Rule Rules[] = {
    {KeyFuncInsertSelf,        How::Repeat,  KeyFuncPass},
    {detail::insertKey,        How::Repeat,  KeyFuncPass},  // the key after a quoted insert
    {KeyFuncForward,           How::Repeat,  KeyFuncBackword},
    {KeyFuncBackword,          How::Repeat,  KeyFuncForward},
    {KeyFuncWordForward,       How::Repeat,  KeyFuncWordBack},
    {KeyFuncWordBack,          How::Repeat,  KeyFuncWordForward},
    {KeyFuncKillWordForward,   How::Repeat,  KeyFuncKillWordBack},
    {KeyFuncKillWordBack,      How::Repeat,  KeyFuncKillWordForward},
    {KeyFuncKillSpaceWordBack, How::Repeat,  nullptr},
    {KeyFuncHistoryBack,       How::Repeat,  KeyFuncHistoryForward},
    {KeyFuncHistoryForward,    How::Repeat,  KeyFuncHistoryBack},
    {KeyFuncUndo,              How::Repeat,  nullptr},
    {KeyFuncRedo,              How::Repeat,  nullptr},
    {KeyFuncTransposeChars,    How::Repeat,  nullptr},
    {KeyFuncTransposeWords,    How::Repeat,  nullptr},
    {KeyFuncUpcaseWord,        How::Repeat,  nullptr},
    {KeyFuncDowncaseWord,      How::Repeat,  nullptr},
    {KeyFuncCapitalizeWord,    How::Repeat,  nullptr},
    {KeyFuncDelete,            How::Deletes, nullptr},
    {KeyFuncBackSpace,         How::Deletes, nullptr},
    {KeyFuncEndOfInput,        How::Deletes, nullptr},
    {KeyFuncKillToTail,        How::Once,    KeyFuncKillToHead},
    {KeyFuncCtrlX,             How::HandOn,  nullptr},
    {KeyFuncQuotedInsert,      How::HandOn,  nullptr},
    {KeyFuncCallLastKbdMacro,  How::Own,     nullptr},
    {KeyFuncEnter,             How::Once,    nullptr},
    {KeyFuncCancel,            How::Once,    nullptr},
    {KeyFuncHead,              How::Once,    nullptr},
    {KeyFuncTail,              How::Once,    nullptr},
    {KeyFuncKillToHead,        How::Once,    nullptr},
    {KeyFuncYank,              How::Once,    nullptr},
    {KeyFuncYankPop,           How::Once,    nullptr},
    {KeyFuncLastArgument,      How::Once,    nullptr},
    {KeyFuncRedraw,            How::Once,    nullptr},
    {KeyFuncSearchBack,        How::Once,    nullptr},
    {KeyFuncSearchForward,     How::Once,    nullptr},
    {KeyFuncComplete,          How::Once,    nullptr},
    {KeyFuncSuspend,           How::Once,    nullptr},
    {KeyFuncBell,              How::Once,    nullptr},
    {KeyFuncStartKbdMacro,     How::Once,    nullptr},
    {KeyFuncEndKbdMacro,       How::Once,    nullptr},
};
// clang-format on

const Rule* ruleOf(const KeyBinding& f) {
  for (const Rule& r : Rules)
    if (f == r.func) return &r;
  return nullptr;
}

// Puts the count's text in the prompt's place and draws the line after it.
// A fitted view gives up the columns the text takes beyond the prompt's,
// so that the row still ends inside the terminal.
void showArgument(EditBuffer& b) {
  detail::Read& read = b.read();
  ArgumentState& a = read.argument;
  detail::wipePromptAndLine(b);
  if (!a.shown) {
    a.shown = true;
    a.viewwidth = b.viewwidth;
    a.viewstart = b.viewstart;
  }
  read.prompt.shown = detail::decodeUtf8("(arg: " + std::to_string(a.total()) + ") ");
  if (read.settings.viewColumns == FitTerminal) {
    std::ptrdiff_t extra = b.widthOfText(read.prompt.shown) - b.widthOfText(read.prompt.text);
    b.viewwidth = std::max<std::ptrdiff_t>(MinViewWidth, a.viewwidth - std::max<std::ptrdiff_t>(extra, 0));
    b.viewstart = a.viewstart;
    if (b.widthBetween(b.viewstart, b.cursor) >= b.viewwidth) b.viewstart = detail::scrolledViewStart(b, b.cursor);
    a.narrowed = b.viewwidth;
  }
  detail::drawPromptAndLine(b);
}

// Drops the count, and puts the prompt back in its place when it was shown
// (the view as it was, unless a resize has fitted it again meanwhile).
void endArgument(EditBuffer& b) {
  detail::Read& read = b.read();
  ArgumentState& a = read.argument;
  if (a.shown) {
    detail::wipePromptAndLine(b);
    read.prompt.shown = read.prompt.text;
    if (b.viewwidth == a.narrowed) {
      b.viewwidth = a.viewwidth;
      b.viewstart = a.viewstart;
    }
    detail::drawPromptAndLine(b);
  }
  a = ArgumentState{};
}

// A digit of the count typed; past the most a count may be it is dropped.
void addDigit(EditBuffer& b, int digit) {
  ArgumentState& a = b.read().argument;
  if (!a.typing) {
    a = ArgumentState{};
    a.typing = true;
  }
  std::int64_t value = (a.digits ? std::int64_t{a.value} * 10 : 0) + digit;
  if (value > ArgumentState::Most) {
    endArgument(b);
    b.put(detail::BEL);
    return;
  }
  a.value = static_cast<int>(value);
  a.digits = true;
  showArgument(b);
}

// Runs `f` up to `n` times, each run chained on the one before as a key
// pressed again is. Stops when a run ends the line or starts something the
// keys after it belong to (a search, a prefix, a count); for the library's
// own keys (`idle`) also once a run draws nothing or rings, since the runs
// after it would do the same.
KeyFuncResult repeat(ReadLineBuffer& line, const KeyBinding& f, int n, bool idle) {
  EditBuffer& b = edit(line);
  detail::Read& read = b.read();
  detail::Output& out = b.out();
  KeyFuncResult r = Continue;
  for (int i = 0; i < n; ++i) {
    if (i > 0) read.chains.keyDone();
    std::uint64_t pieces = out.pieces();
    std::uint64_t bells = out.bells();
    r = f(line);
    if (r != Continue || read.search || read.prefix.prefixed || read.prefix.quoting || read.argument.pending()) break;
    if (idle && (out.pieces() == pieces || out.bells() != bells)) break;
    // At the end of the line a transpose swaps the same two back.
    if (f == KeyFuncTransposeChars && b.cursor == b.length) break;
  }
  return r;
}

// Deletes `n` characters after the cursor (before it for Backspace; the
// other way for a negative count) into the kill buffer, as a kill does.
KeyFuncResult deleteCounted(ReadLineBuffer& line, const KeyBinding& f, int n) {
  EditBuffer& b = edit(line);
  if (f == KeyFuncEndOfInput && b.length == 0) return f(line);
  bool forward = (f == KeyFuncBackSpace) == (n < 0);
  int times = n < 0 ? -n : n;
  std::ptrdiff_t from = b.cursor;
  std::ptrdiff_t to = b.cursor;
  for (int i = 0; i < times && forward && to < b.length; ++i) to = b.nextStop(to);
  for (int i = 0; i < times && !forward && from > 0; ++i) from = b.prevStop(from);
  if (from == to) return Continue;
  detail::Read& read = b.read();
  b.editor().kills.kill(b.text().subspan(from, to - from),
                        forward ? detail::KillBuffer::Side::After : detail::KillBuffer::Side::Before,
                        read.chains.follows(detail::Chain::Killed));
  read.chains.mark(detail::Chain::Killed);
  detail::replaceRange(b, from, to, {});
  return Continue;
}
}  // namespace

namespace detail {

bool extendsArgument(ReadLineBuffer& line, KeyPress key) {
  EditBuffer& b = edit(line);
  const ArgumentState& a = b.read().argument;
  if (!a.typing || HasModifiers(key.modifiers, Modifiers::Alt) || HasModifiers(key.modifiers, Modifiers::Ctrl))
    return false;
  if (key.unicode >= '0' && key.unicode <= '9') {
    addDigit(b, static_cast<int>(key.unicode - '0'));
    return true;
  }
  return key.unicode == '-' && !a.digits;  // still -1
}

KeyFuncResult runCounted(ReadLineBuffer& line, const KeyBinding& f) {
  EditBuffer& b = edit(line);
  ArgumentState& a = b.read().argument;
  // A key with no character bound to nothing (Shift, Ctrl on Windows) leaves the count for the next.
  if (!a.pending() || f == KeyFuncPass) return f(line);
  int n = a.total();
  endArgument(b);
  const Rule* rule = ruleOf(f);
  if (!rule) return repeat(line, f, n < 0 ? -n : n, false);
  KeyBinding run = n < 0 && rule->opposite ? KeyBinding(rule->opposite) : f;
  switch (rule->how) {
    case How::Repeat:
      return repeat(line, run, n < 0 ? -n : n, true);
    case How::Once:
      return run(line);
    case How::HandOn: {
      KeyFuncResult r = f(line);
      a.carried = true;
      a.negative = n < 0;
      a.digits = true;
      a.value = n < 0 ? -n : n;
      return r;
    }
    case How::Deletes:
      return deleteCounted(line, f, n);
    case How::Own: {
      a.count = n;
      KeyFuncResult r = f(line);
      a.count = 1;
      return r;
    }
  }
  return Continue;
}

}  // namespace detail

KeyFuncResult KeyFuncDigitArgument(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ArgumentState& a = b.read().argument;
  if (b.unicode >= '0' && b.unicode <= '9') {
    addDigit(b, static_cast<int>(b.unicode - '0'));
    return Continue;
  }
  if (b.unicode != '-') {
    b.put(detail::BEL);
    return Continue;
  }
  if (a.typing && a.digits) return detail::runCounted(line, detail::insertKey);  // the '-' the count is for
  if (a.typing) {                                                                // Alt+- twice
    endArgument(b);
    return Continue;
  }
  a = ArgumentState{};
  a.typing = true;
  a.negative = true;
  showArgument(b);
  return Continue;
}

}  // namespace tamro
