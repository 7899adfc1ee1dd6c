// vi mode: insert mode over the editor's tables, command mode's keys
// (ViCommandMap) with their counts, operators and motions, `.`, and the
// history search typed after the mark that stands in the prompt's place.
#include "vi_keys.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "editor.h"
#include "history_keys.h"
#include "prompt.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "undo_keys.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace detail {
namespace {

using Side = KillBuffer::Side;

// ---- Words: vi's three kinds of character ----

bool blank(Char c) { return c == Space || c == Tab; }
// 0 a blank, 1 a word character (letters, digits, '_'), 2 anything else.
int kind(Char c) {
  if (blank(c)) return 0;
  return c == '_' || isWordChar(c) ? 1 : 2;
}
// The kind for a big word (W B E): blank or not.
int bigKind(Char c) { return blank(c) ? 0 : 1; }

using Kind = int (*)(Char);

// Where w lands: past the rest of the run under `i`, then past the blanks. In `foo, bar` it goes
// from 0 to 3, the comma, and from there to 5. With no later word the result is the text's length,
// which an operator needs to reach the last character.
std::ptrdiff_t nextWord(std::span<const Char> t, std::ptrdiff_t i, Kind k) {
  auto n = std::ssize(t);
  if (i < n && k(t[i]) != 0) {
    int first = k(t[i]);
    while (i < n && k(t[i]) == first) ++i;
  }
  while (i < n && k(t[i]) == 0) ++i;
  return i;
}

// Where b lands. The first step back leaves the word's own start, so a second b goes on to the
// word before: in `foo, bar` from 5 to 3, then to 0.
std::ptrdiff_t prevWord(std::span<const Char> t, std::ptrdiff_t i, Kind k) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && k(t[i]) == 0) --i;
  while (i > 0 && k(t[i - 1]) == k(t[i]) && k(t[i]) != 0) --i;
  return i;
}

// Where e lands. It steps forward first, so that on a word's end it goes on to the next one's: in
// `foo, bar` from 0 to 2, then 3, then 7. On the last character it stays.
std::ptrdiff_t endWord(std::span<const Char> t, std::ptrdiff_t i, Kind k) {
  auto n = std::ssize(t);
  if (i + 1 >= n) return i;
  ++i;
  while (i < n - 1 && k(t[i]) == 0) ++i;
  while (i < n - 1 && k(t[i + 1]) == k(t[i]) && k(t[i]) != 0) ++i;
  return i;
}

// ---- The state every command shares ----

ViState& vi(EditBuffer& b) { return b.read().vi; }

// The count typed before the command (1 without one), times the
// operator's, and both taken.
int takeCount(ViState& v) {
  // A zero means no count was typed and counts as one; `2d3w` has 2 in opCount and 3 in count and
  // takes six words.
  int c = std::max(v.count, 1) * std::max(v.opCount, 1);
  v.count = 0;
  v.opCount = 0;
  return std::min(c, 100000);
}

// Gives up whatever was half typed, so that finish sees a finished command and the next key starts
// afresh.
void ring(EditBuffer& b) {
  ViState& v = vi(b);
  v.op = 0;
  v.count = 0;
  v.opCount = 0;
  v.waitsFor = nullptr;
  b.put(BEL);
}

// `n` stops on from `i`, at most to the line's end.
std::ptrdiff_t stopsAfter(EditBuffer& b, std::ptrdiff_t i, int n) {
  for (; n > 0 && i < b.length; --n) i = b.nextStop(i);
  return i;
}
// As stopsAfter, toward the line's start; a count larger than what is there ends at 0.
std::ptrdiff_t stopsBefore(EditBuffer& b, std::ptrdiff_t i, int n) {
  for (; n > 0 && i > 0; --n) i = b.prevStop(i);
  return i;
}

// The cursor back on the last character when command mode leaves it past
// it.
void keepOnLine(EditBuffer& b) {
  if (b.length > 0 && b.cursor >= b.length) moveCursor(b, b.prevStop(b.length));
}

// Insert mode from `at` on. The keys that led here stay in v.keys, as finish leaves them alone
// outside command mode, until saveInsert stores them with the text typed.
void toInsert(EditBuffer& b, std::ptrdiff_t at) {
  ViState& v = vi(b);
  moveCursor(b, at);
  v.command = false;
  // Read after the move: saveInsert takes the text from here to the cursor as what was typed.
  v.insertStart = b.cursor;
  v.changes = true;
  // While `.` runs, command mode is back before it ends, so the mark stays as it is.
  if (!v.redoing) redrawModeMark(b, false);
}

Text cellsOf(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to) { return Text(b.cells + from, b.cells + to); }

// ---- Operators over a motion ----

// The motions whose end is not part of what an operator takes, by their key.
bool exclusive(Char op, Char motion) {
  // The change operator has w and W here as well, because applyOp has already put their target
  // just past the word. For the others applyOp has stepped back one, and the character it stepped
  // over is added again as for e or f.
  std::string_view keys = op == 'c' ? " lhwW^0bBFT" : " lh^0bBFT";
  return motion >= 0 && motion < 0x80 && keys.find(static_cast<char>(motion)) != std::string_view::npos;
}

void applyOp(EditBuffer& b, Char op, std::ptrdiff_t start, std::ptrdiff_t target, Char motion) {
  ViState& v = vi(b);
  v.op = 0;
  std::span<const Char> t = b.text();
  std::ptrdiff_t n = b.length;
  // A motion that went nowhere leaves an operator nothing to take, but a change still opens insert
  // mode, as C does with nothing after the cursor.
  if (target == start) {
    if (op == 'c') {
      toInsert(b, start);
      return;
    }
    ring(b);
    return;
  }
  bool word = motion == 'w' || motion == 'W';
  // w stops on the next word's start: the operator ends before it.
  if (word && target < n && target > start && !blank(t[target])) --target;
  // cw changes to the word's end, as ce would.
  if (op == 'c' && word && target >= start) {
    while (target > start && blank(t[target])) --target;
    // In `foo bar`, cw from 0 has gone from 4 back to 2, the last `o`, and ends at 3, so the blank
    // stays. A word of one character ends up at `start` and is still taken.
    if (target == start || (target < n - 1 && !blank(t[target]))) ++target;
  }
  std::ptrdiff_t from = std::min(start, target);
  std::ptrdiff_t to = std::max(start, target);
  if (!exclusive(op, motion) && to < n) to = b.nextStop(to);
  // Both ends are widened to whole stops, so no part of one is left behind.
  from = b.stopAtOrBefore(from);
  to = b.stopAtOrAfter(std::min(to, n));
  // `t` is a view of the line, so the text is handed over before replaceRange takes it out.
  b.editor().kills.kill(t.subspan(from, to - from), detail::KillBuffer::Side::After, false);
  // A yank does not set v.changes, so `.` goes on repeating the last real change.
  if (op == 'y') {
    moveCursor(b, from);
    return;
  }
  v.changes = true;
  replaceRange(b, from, to, {});
  if (op == 'c') toInsert(b, from);
}

// A motion to `target` (nothing: it failed): the cursor moves there, or
// the operator waiting takes the text between.
KeyFuncResult motion(ReadLineBuffer& line, std::optional<std::ptrdiff_t> target) {
  EditBuffer& b = edit(line);
  ViState& v = vi(b);
  if (!target) {
    // The failed motion also gives up the operator that waited for it.
    ring(b);
    return Continue;
  }
  std::ptrdiff_t to = std::clamp<std::ptrdiff_t>(*target, 0, b.length);
  if (v.op != 0) {
    // b.unicode is the motion's own key here: for f and its kind commandKey puts it back before
    // the call, in place of the character searched for.
    applyOp(b, v.op, b.cursor, to, b.unicode);
  } else {
    moveCursor(b, to);
  }
  return Continue;
}

// The operator key: waits for its motion, or takes the whole line when
// pressed twice; its capital (D C Y) takes the rest of the line.
KeyFuncResult operatorKey(ReadLineBuffer& line, Char op) {
  EditBuffer& b = edit(line);
  ViState& v = vi(b);
  Char key = b.unicode;
  // The lower-case key and its capital are bound to the same function, and only the key pressed
  // tells them apart.
  if (key != op) {  // D, C, Y
    takeCount(v);
    applyOp(b, op, b.cursor, b.length, '$');
    return Continue;
  }
  if (v.op == 0) {
    v.op = op;
    // The count typed so far becomes the operator's, leaving v.count free for digits before the
    // motion. finish sees v.op set and keeps gathering keys.
    v.opCount = std::max(v.count, 1);
    v.count = 0;
    return Continue;
  }
  // Two different operators, as in `dy`, cancel each other.
  if (v.op != op) {
    ring(b);
    return Continue;
  }
  // There is only one line, so a count before `dd` has no effect, but it must not be left for the
  // next command.
  takeCount(v);
  v.op = 0;
  b.editor().kills.kill(b.text(), detail::KillBuffer::Side::After, false);
  if (op == 'y') return Continue;
  v.changes = true;
  replaceRange(b, 0, b.length, {});
  if (op == 'c') toInsert(b, 0);
  return Continue;
}

// A command that is no motion, pressed while an operator waits, rings.
bool refusedAfterOperator(EditBuffer& b) {
  // commandKey turns such keys away itself; this keeps the rule for a call that comes another way.
  if (vi(b).op == 0) return false;
  ring(b);
  return true;
}

// ---- Character search ----

std::optional<std::ptrdiff_t> findChar(EditBuffer& b, Char key, Char c, int count) {
  // The search starts beside the cursor, so a match under it does not count. In `a,b,c` from 0,
  // `2f,` gives 3 and `2t,` gives 2, one short of the match. Fewer matches than `count` is a
  // failure, not a shorter move.
  std::span<const Char> t = b.text();
  std::ptrdiff_t i = b.cursor;
  bool forward = key == 'f' || key == 't';
  for (int k = 0; k < count; ++k) {
    do i += forward ? 1 : -1;
    while (i >= 0 && i < b.length && t[i] != c);
    if (i < 0 || i >= b.length) return std::nullopt;
  }
  if (key == 't') --i;
  if (key == 'T') ++i;
  return i;
}

// ---- The history search's text, typed in the line's place ----

void showSearchMark(EditBuffer& b, Char way) {
  // Puts `way` after the prompt's text, or draws the plain prompt when it is 0. The line is wiped
  // too, so the caller has to place and draw it again.
  Read& read = b.read();
  wipePromptAndLine(b);
  read.prompt.shown = read.prompt.text;
  if (way != 0) read.prompt.shown.push_back(way);
  drawPromptText(b.out(), read.prompt.shown);
}

// Searches the history from the entry shown for `pattern`, older for '/'
// and newer for '?': the entry found is shown with the cursor at its
// start; false when none holds it.
bool searchHistory(EditBuffer& b, Char way, std::span<const Char> pattern) {
  const History& h = b.editor().history;
  std::size_t at = shownHistoryIndex(b);
  // Going newer starts one entry on, so the entry on show is not found again.
  std::optional<History::Match> m = way == '/' ? h.findBefore(pattern, at) : h.findFrom(pattern, at + 1);
  if (!m) return false;
  showHistoryEntry(b, m->entry);
  moveCursor(b, 0);
  return true;
}

// Handles a key while the pattern is being typed. The edit buffer holds the pattern meanwhile, and
// the real line waits in v.saved.
KeyFuncResult searchTextKey(EditBuffer& b, KeyPress key) {
  Read& read = b.read();
  ViState& v = read.vi;
  // Wanted for each key, since record clears the mark: the pattern's characters are no change to
  // the user's line.
  read.undo.list.skipKey();
  Char c = key.unicode;
  bool erase = c == BS || c == 0x7F || (c == 0 && key.keycode == vk::Back);
  if (c >= 0x20 && c != 0x7F) {
    std::array<Char, 1> one{c};
    if (!replaceRange(b, b.cursor, b.cursor, one)) b.put(BEL);
    return Continue;
  }
  if (erase && b.length > 0) {
    replaceRange(b, b.prevStop(b.cursor), b.cursor, {});
    return Continue;
  }
  bool accept = c == CR || c == LF;
  // Erasing with nothing typed falls through to here and ends the search, as Esc does; other
  // controls are ignored.
  if (!accept && !erase && c != Esc && c != Ctrl('G') && c != Ctrl('C')) return Continue;
  // Copied before placeLine puts the saved line over it.
  Text typed = cellsOf(b, 0, b.length);
  v.searching = false;
  showSearchMark(b, 0);
  placeLine(b, v.saved, v.savedCursor);
  drawLine(b);
  if (!accept) return Continue;
  // Enter on an empty pattern searches for the previous one again.
  if (!typed.empty()) v.pattern = typed;
  if (v.pattern.empty() || !searchHistory(b, v.searchWay, v.pattern)) b.put(BEL);
  // This path does not go through finish, so it brings the cursor back onto a character itself.
  keepOnLine(b);
  return Continue;
}

// ---- Case ----

Char swapCase(Char c) {
  // Outside ASCII only the Latin-1 letters that lie 0x20 apart are swapped: 0xE9 becomes 0xC9.
  // 0xD7 and 0xF7 are signs, not letters, and other characters come back unchanged.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// ---- The dispatch ----

bool isMotion(KeyFunc f) {
  // The digit function is listed because a count may stand between operator and motion, as in
  // `d3w`, and because `0` is a motion itself.
  static constexpr std::array<KeyFunc, 13> motions{KeyFuncViBackward,
                                                   KeyFuncViForward,
                                                   KeyFuncViArgDigit,
                                                   KeyFuncViFirstPrint,
                                                   KeyFuncViTail,
                                                   KeyFuncViNextWord,
                                                   KeyFuncViPrevWord,
                                                   KeyFuncViNextBigWord,
                                                   KeyFuncViPrevBigWord,
                                                   KeyFuncViEndWord,
                                                   KeyFuncViEndBigWord,
                                                   KeyFuncViCharSearch,
                                                   nullptr};
  // The null check comes first, so the list's closing null never matches.
  return f != nullptr && std::find(motions.begin(), motions.end(), f) != motions.end();
}
bool isOperator(KeyFunc f) { return f == KeyFuncViDeleteTo || f == KeyFuncViChangeTo || f == KeyFuncViYankTo; }

// After a command-mode key: a finished command is kept for `.` when it
// changed the line, and leaves the cursor on a character.
KeyFuncResult finish(EditBuffer& b, KeyFuncResult r) {
  ViState& v = vi(b);
  // An operator, an awaited character, a count or insert mode means that the command goes on, so
  // its keys are kept.
  if (v.op != 0 || v.waitsFor != nullptr || v.count != 0 || !v.command) return r;
  // While `.` runs, its keys come through here too and must not replace the change being repeated.
  if (v.changes && !v.redoing) v.last = {v.keys, 0, {}};
  v.keys.clear();
  v.changes = false;
  keepOnLine(b);
  return r;
}

std::optional<KeyFuncResult> commandKey(ReadLineBuffer& line, KeyPress key) {
  EditBuffer& b = edit(line);
  Read& read = b.read();
  ViState& v = read.vi;
  Char c = key.unicode;
  // The key functions read this to learn which of their keys was pressed.
  b.unicode = c;
  if (v.waitsFor != nullptr) {
    KeyFunc f = std::exchange(v.waitsFor, nullptr);
    if (c < 0x20 || c == 0x7F) {  // Esc and other controls give the command up
      v.op = 0;
      v.count = v.opCount = 0;
      v.keys.clear();
      return Continue;
    }
    v.keys.push_back(key);
    v.arg = c;
    // The function runs a second time, now with the character in v.arg, and must see its own key
    // again: `fx` runs as f with x. Clearing v.arg afterwards makes the next f wait once more.
    b.unicode = v.waitKey;
    KeyFuncResult r = f(line);
    v.arg = 0;
    return finish(b, r);
  }
  KeyBinding f = c != 0 ? read.editor.tables.viCommandMap->lookup(c) : KeyBinding{};
  if (!f) {
    bool printable = c >= 0x20 && c != 0x7F;
    // An unbound character rings. Esc alone drops a count in silence, but rings when it cancels an
    // operator.
    if (c == Esc || printable || v.op != 0) {
      v.keys.clear();
      if (printable || v.op != 0) ring(b);
      v.op = 0;
      v.count = v.opCount = 0;
      return Continue;
    }
    return std::nullopt;  // a control key or one without a character: the editor's tables
  }
  KeyFunc fn = f.Function();
  // Operators pass as well, so that operatorKey can tell `dd` from a mismatch such as `dc`.
  if (v.op != 0 && !isMotion(fn) && !isOperator(fn)) {
    v.keys.clear();
    ring(b);
    return Continue;
  }
  // Added before the call, as finish stores the keys for `.` right after it.
  v.keys.push_back(key);
  KeyFuncResult r = f(line);
  return finish(b, r);
}

// Leaves insert mode as Esc does, without the move back (for `.`).
void saveInsert(EditBuffer& b) {
  ViState& v = vi(b);
  Text typed;
  // With the cursor moved in front of where the insert began there is no such range, and no text
  // is kept.
  if (v.insertStart <= b.cursor && b.cursor <= b.length) typed = cellsOf(b, v.insertStart, b.cursor);
  // No keys means insert mode was not entered by a command, so `.` treats the text as typed after
  // `i`. `cwbar` is kept as the keys c and w with the text `bar`.
  if (!v.redoing) v.last = {v.keys.empty() ? std::vector<KeyPress>{KeyPress{'i', 0}} : v.keys, 0, typed};
  v.keys.clear();
  v.changes = false;
  v.command = true;
}

}  // namespace

std::optional<KeyFuncResult> viPress(ReadLineBuffer& line, KeyPress key, bool& insertedSelf) {
  EditBuffer& b = edit(line);
  Read& read = b.read();
  if (read.settings.editingMode != EditingMode::Vi) return std::nullopt;
  ViState& v = read.vi;
  // Tested before v.command, which stays set during a search.
  if (v.searching) return searchTextKey(b, key);
  if (v.command) return commandKey(line, key);
  // Insert mode. An Alt key (one the console sent with Alt) is Esc and then the key.
  if (HasModifiers(key.modifiers, Modifiers::Alt) && key.unicode != 0) {
    KeyFuncViMovementMode(line);
    // Passed on without its modifiers, as if typed alone after Esc.
    return commandKey(line, KeyPress{key.unicode, key.keycode});
  }
  if (key.unicode != 0) {
    // The vi table comes first, so a key bound there hides the editor's binding for it.
    if (KeyBinding f = read.editor.tables.viInsertMap->lookup(key.unicode)) return f(line);
  }
  KeyBinding f = read.editor.bindingOf(key);
  if (f == KeyFuncHistoryBack || f == KeyFuncHistoryForward) {
    // A history entry shown ends the step typed so far; another begins on it.
    endStepHere(b);
    KeyFuncResult r = f(line);
    beginStepHere(b);
    // What is typed from here on belongs to the entry shown, and `.` repeats only that.
    v.insertStart = b.cursor;
    return r;
  }
  insertedSelf = f == KeyFuncInsertSelf;
  return f(line);
}

}  // namespace detail

using detail::edit;
using detail::EditBuffer;
using detail::ViState;

KeyFuncResult KeyFuncViMovementMode(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  // Esc in command mode only drops what is pending; the cursor and mode stay.
  if (v.command) {
    v.op = 0;
    v.count = v.opCount = 0;
    return Continue;
  }
  // Done before the cursor steps back, or the last character typed would be missing from what `.`
  // repeats.
  detail::saveInsert(b);
  if (b.cursor > 0) detail::moveCursor(b, b.prevStop(b.cursor));
  detail::redrawModeMark(b, true);
  return Continue;
}

KeyFuncResult KeyFuncViInsertMode(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  // The count is dropped: `3i` inserts once. Left in place, it would apply to the next command
  // after Esc.
  detail::takeCount(b.read().vi);
  detail::toInsert(b, b.cursor);
  return Continue;
}

KeyFuncResult KeyFuncViAppendMode(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  detail::takeCount(b.read().vi);
  // At the line's end, as on an empty line, there is no character to step over.
  detail::toInsert(b, b.cursor < b.length ? b.nextStop(b.cursor) : b.cursor);
  return Continue;
}

KeyFuncResult KeyFuncViInsertBeg(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  detail::takeCount(b.read().vi);
  // The very start of the line, even when it begins with blanks; `^` is the key that skips them.
  detail::toInsert(b, 0);
  return Continue;
}

KeyFuncResult KeyFuncViAppendEol(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  detail::takeCount(b.read().vi);
  detail::toInsert(b, b.length);
  return Continue;
}

KeyFuncResult KeyFuncViBackward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  // At the line's start the target is the cursor itself: h alone does nothing, and an operator
  // rings.
  return detail::motion(line, detail::stopsBefore(b, b.cursor, detail::takeCount(b.read().vi)));
}

KeyFuncResult KeyFuncViForward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  std::ptrdiff_t to = detail::stopsAfter(b, b.cursor, detail::takeCount(v));
  // Alone it stops on the last character; an operator takes it too.
  if (v.op == 0 && to >= b.length && b.length > 0) to = b.prevStop(b.length);
  return detail::motion(line, to);
}

KeyFuncResult KeyFuncViArgDigit(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  Char d = b.unicode;
  // Zero is a digit only after another one: in `10l` it makes the count ten, and alone it goes to
  // the line's start.
  if (d == '0' && v.count == 0) {
    return detail::motion(line, 0);
  }
  if (d < '0' || d > '9') return Continue;
  // The cap applies after each digit, so a long run of digits cannot overflow: 100000 times ten
  // plus nine still fits an int.
  v.count = std::min(v.count * 10 + (d - '0'), 100000);
  return Continue;
}

KeyFuncResult KeyFuncViFirstPrint(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::takeCount(b.read().vi);
  // On a line of blanks this reaches the line's end, and finish brings the cursor back to the last
  // one.
  std::ptrdiff_t i = 0;
  while (i < b.length && detail::blank(b.cells[i])) ++i;
  return detail::motion(line, i);
}

KeyFuncResult KeyFuncViTail(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::takeCount(b.read().vi);
  // The target is past the last character, so that an operator takes it as well; without one,
  // finish steps back.
  return detail::motion(line, b.length);
}

namespace {
// Finds the target `count` words on, one at a time; at either end of the line further rounds
// change nothing. The result is then moved back to a stop, as words are measured in characters.
template <auto Find, auto Kind>
KeyFuncResult wordMotion(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::ptrdiff_t i = b.cursor;
  for (int n = detail::takeCount(b.read().vi); n > 0; --n) i = Find(b.text(), i, Kind);
  return detail::motion(line, b.stopAtOrBefore(i));
}
}  // namespace

KeyFuncResult KeyFuncViNextWord(ReadLineBuffer& line) { return wordMotion<detail::nextWord, detail::kind>(line); }
// A big word runs to the next blank: in `foo.bar baz`, w goes from 0 to 3 and W to 8.
KeyFuncResult KeyFuncViNextBigWord(ReadLineBuffer& line) { return wordMotion<detail::nextWord, detail::bigKind>(line); }
KeyFuncResult KeyFuncViPrevWord(ReadLineBuffer& line) { return wordMotion<detail::prevWord, detail::kind>(line); }
KeyFuncResult KeyFuncViPrevBigWord(ReadLineBuffer& line) { return wordMotion<detail::prevWord, detail::bigKind>(line); }
KeyFuncResult KeyFuncViEndWord(ReadLineBuffer& line) { return wordMotion<detail::endWord, detail::kind>(line); }
KeyFuncResult KeyFuncViEndBigWord(ReadLineBuffer& line) { return wordMotion<detail::endWord, detail::bigKind>(line); }

KeyFuncResult KeyFuncViCharSearch(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  Char key = b.unicode;
  if (key == ';' || key == ',') {
    // Nothing has been searched for yet, so there is nothing to repeat.
    if (v.searchKey == 0) {
      detail::ring(b);
      return Continue;
    }
    // A copy, so `,` turns only this search round and a later `;` still goes the first way.
    Char way = v.searchKey;
    if (key == ',') way = way == 'f' ? Char{'F'} : way == 'F' ? Char{'f'} : way == 't' ? Char{'T'} : Char{'t'};
    return detail::motion(line, detail::findChar(b, way, v.searchChar, detail::takeCount(v)));
  }
  // The count is left untaken on this first call, so `3fx` still has it once x arrives.
  if (v.arg == 0) {  // the character comes with the next key
    v.waitsFor = KeyFuncViCharSearch;
    v.waitKey = key;
    return Continue;
  }
  // Remembered before the search runs, so `;` repeats even one that found nothing.
  v.searchKey = key;
  v.searchChar = v.arg;
  return detail::motion(line, detail::findChar(b, key, v.arg, detail::takeCount(v)));
}

namespace {
// Kills `n` characters from `from` on (x) or before it (X).
KeyFuncResult deleteChars(ReadLineBuffer& line, bool before) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  int n = detail::takeCount(b.read().vi);
  std::ptrdiff_t from = before ? detail::stopsBefore(b, b.cursor, n) : b.cursor;
  std::ptrdiff_t to = before ? b.cursor : detail::stopsAfter(b, b.cursor, n);
  // Nothing on that side of the cursor: no bell, and the kill buffer keeps what it had.
  if (from == to) return Continue;
  b.editor().kills.kill(b.text().subspan(from, to - from), detail::KillBuffer::Side::After, false);
  b.read().vi.changes = true;
  detail::replaceRange(b, from, to, {});
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncViDelete(ReadLineBuffer& line) { return deleteChars(line, false); }
KeyFuncResult KeyFuncViRubout(ReadLineBuffer& line) { return deleteChars(line, true); }

KeyFuncResult KeyFuncViChangeChar(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  if (v.arg == 0) {
    v.waitsFor = KeyFuncViChangeChar;
    v.waitKey = b.unicode;
    return Continue;
  }
  int n = detail::takeCount(v);
  std::ptrdiff_t to = detail::stopsAfter(b, b.cursor, n);
  // All or nothing: `3rx` with two characters left rings and changes nothing. The second test
  // refuses stops wider than one character, which n copies would not match.
  if (b.cursor + n > b.length || to - b.cursor != n) {
    detail::ring(b);
    return Continue;
  }
  std::ptrdiff_t from = b.cursor;
  v.changes = true;
  detail::replaceRange(b, from, to, detail::Text(static_cast<std::size_t>(n), v.arg));
  // On the last character replaced, not after it.
  detail::moveCursor(b, to - 1);
  return Continue;
}

KeyFuncResult KeyFuncViChangeCase(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  std::ptrdiff_t from = b.cursor;
  std::ptrdiff_t to = detail::stopsAfter(b, from, detail::takeCount(v));
  if (from == to) return Continue;
  // Worked on as a copy and put back with one replaceRange, so the swap is a single change to the
  // line.
  detail::Text swapped = detail::cellsOf(b, from, to);
  std::transform(swapped.begin(), swapped.end(), swapped.begin(), detail::swapCase);
  v.changes = true;
  detail::replaceRange(b, from, to, swapped);
  return Continue;
}

KeyFuncResult KeyFuncViSubst(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  bool whole = b.unicode == 'S';
  int n = detail::takeCount(v);
  // `S` takes the whole line whatever the count, which has been taken all the same so that it does
  // not linger.
  std::ptrdiff_t from = whole ? 0 : b.cursor;
  std::ptrdiff_t to = whole ? b.length : detail::stopsAfter(b, b.cursor, n);
  b.editor().kills.kill(b.text().subspan(from, to - from), detail::KillBuffer::Side::After, false);
  // With nothing to take, as on an empty line, only insert mode begins.
  if (from < to) detail::replaceRange(b, from, to, {});
  detail::toInsert(b, from);
  return Continue;
}

KeyFuncResult KeyFuncViDeleteTo(ReadLineBuffer& line) { return detail::operatorKey(line, 'd'); }
KeyFuncResult KeyFuncViChangeTo(ReadLineBuffer& line) { return detail::operatorKey(line, 'c'); }
KeyFuncResult KeyFuncViYankTo(ReadLineBuffer& line) { return detail::operatorKey(line, 'y'); }

KeyFuncResult KeyFuncViPut(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  int n = detail::takeCount(v);
  std::span<const Char> piece = b.editor().kills.text();
  // Nothing killed yet: the line stays as it is, without a bell.
  if (piece.empty()) return Continue;
  detail::Text text;
  for (int i = 0; i < n; ++i) text.insert(text.end(), piece.begin(), piece.end());
  // `p` puts the text behind the character under the cursor and `P` before it: with `X` killed,
  // `2p` on the `a` of `ab` gives `aXXb`.
  std::ptrdiff_t at = b.unicode == 'p' && b.length > 0 ? b.nextStop(b.cursor) : b.cursor;
  // The text may be refused; the line is then no change for `.` to repeat.
  if (!detail::replaceRange(b, at, at, text)) {
    detail::ring(b);
    return Continue;
  }
  v.changes = true;
  detail::moveCursor(b, b.prevStop(b.cursor));
  return Continue;
}

KeyFuncResult KeyFuncViUndo(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  // The count is dropped, so `3u` takes back one step.
  detail::takeCount(b.read().vi);
  return KeyFuncUndo(line);
}

KeyFuncResult KeyFuncViRedo(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  // A `.` met while one is running does nothing, which keeps the replay from calling itself.
  if (detail::refusedAfterOperator(b) || v.redoing) return Continue;
  // Read directly, since takeCount gives 1 both for no count and for a typed 1, and only a typed
  // one replaces the change's own.
  int count = v.count;
  v.count = 0;
  v.keys.clear();
  ViState::Change change = v.last;
  // Until cleared, this keeps finish and saveInsert from storing the replayed keys as a new
  // change.
  v.redoing = true;
  // A count given to `.` takes the place of the one the change had.
  auto keys = change.keys.begin();
  // Only leading digits are replaced: `3x` repeated with `5.` runs as `5x`, while `d3w` with `2.`
  // runs as `2d3w`, six words.
  if (count != 0) {
    while (keys != change.keys.end() && keys->unicode >= '1' && keys->unicode <= '9') ++keys;
    while (keys != change.keys.end() && keys->unicode >= '0' && keys->unicode <= '9') ++keys;
    for (char d : std::to_string(count)) detail::commandKey(line, KeyPress{d, 0});
  }
  for (; keys != change.keys.end(); ++keys) detail::commandKey(line, *keys);
  // The keys ended in insert mode, so the text typed then goes in at once and saveInsert returns
  // to command mode.
  if (!v.command) {
    detail::replaceRange(b, b.cursor, b.cursor, change.inserted);
    detail::saveInsert(b);
    // An insert's text again leaves the cursor on its last character, a change's after it.
    Char first = change.keys.empty() ? 0 : change.keys.back().unicode;
    // The command is the first key that is no digit, so `3i` counts as `i`.
    for (const KeyPress& k : change.keys)
      if (k.unicode < '0' || k.unicode > '9') {
        first = k.unicode;
        break;
      }
    if ((first == 'i' || first == 'a' || first == 'I' || first == 'A') && b.cursor > 0)
      detail::moveCursor(b, b.prevStop(b.cursor));
  }
  v.redoing = false;
  // finish runs next for the `.` key itself, and must find neither keys nor a change to store.
  v.keys.clear();
  v.changes = false;
  return Continue;
}

namespace {
KeyFuncResult historyStep(ReadLineBuffer& line, KeyFunc step) {
  EditBuffer& b = edit(line);
  if (detail::refusedAfterOperator(b)) return Continue;
  for (int n = detail::takeCount(b.read().vi); n > 0; --n) step(line);
  // Each entry is shown with the cursor on its first character.
  detail::moveCursor(b, 0);
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncViPrevHistory(ReadLineBuffer& line) { return historyStep(line, KeyFuncHistoryBack); }
KeyFuncResult KeyFuncViNextHistory(ReadLineBuffer& line) { return historyStep(line, KeyFuncHistoryForward); }

KeyFuncResult KeyFuncViSearch(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  detail::takeCount(v);
  // Emptying the line to make room for the pattern must not become an undo step.
  b.read().undo.list.skipKey();
  v.searching = true;
  v.searchWay = b.unicode == '?' ? Char{'?'} : Char{'/'};
  // Copied before placeLine empties the buffer; searchTextKey puts both back when the search ends,
  // found or not.
  v.saved = detail::cellsOf(b, 0, b.length);
  v.savedCursor = b.cursor;
  detail::showSearchMark(b, v.searchWay);
  detail::placeLine(b, {}, 0);
  return Continue;
}

KeyFuncResult KeyFuncViSearchAgain(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  ViState& v = b.read().vi;
  if (detail::refusedAfterOperator(b)) return Continue;
  detail::takeCount(v);
  if (v.pattern.empty()) {
    b.put(detail::BEL);
    return Continue;
  }
  // A copy again: `N` goes the other way once, and `n` keeps the direction the search was typed
  // with.
  Char way = v.searchWay;
  if (b.unicode == 'N') way = way == '/' ? Char{'?'} : Char{'/'};
  if (!detail::searchHistory(b, way, v.pattern)) b.put(detail::BEL);
  return Continue;
}

// ---- The tables ----

namespace {
using CharRow = CharTable::SeedRow;
// Keys that share a function are told apart by b.unicode: the letter searches with `;` and `,`,
// the operators with their capitals, `p` and `P`. Esc has no row, as commandKey deals with it
// where the lookup finds nothing.
constexpr CharRow ViCommandDefaults[] = {
    {detail::BS, KeyFuncViBackward},
    {0x7F, KeyFuncViBackward},
    {' ', KeyFuncViForward},
    {'$', KeyFuncViTail},
    {'+', KeyFuncViNextHistory},
    {',', KeyFuncViCharSearch},
    {'-', KeyFuncViPrevHistory},
    {'.', KeyFuncViRedo},
    {'/', KeyFuncViSearch},
    {'0', KeyFuncViArgDigit},
    {'1', KeyFuncViArgDigit},
    {'2', KeyFuncViArgDigit},
    {'3', KeyFuncViArgDigit},
    {'4', KeyFuncViArgDigit},
    {'5', KeyFuncViArgDigit},
    {'6', KeyFuncViArgDigit},
    {'7', KeyFuncViArgDigit},
    {'8', KeyFuncViArgDigit},
    {'9', KeyFuncViArgDigit},
    {';', KeyFuncViCharSearch},
    {'?', KeyFuncViSearch},
    {'A', KeyFuncViAppendEol},
    {'B', KeyFuncViPrevBigWord},
    {'C', KeyFuncViChangeTo},
    {'D', KeyFuncViDeleteTo},
    {'E', KeyFuncViEndBigWord},
    {'F', KeyFuncViCharSearch},
    {'I', KeyFuncViInsertBeg},
    {'N', KeyFuncViSearchAgain},
    {'P', KeyFuncViPut},
    {'S', KeyFuncViSubst},
    {'T', KeyFuncViCharSearch},
    {'W', KeyFuncViNextBigWord},
    {'X', KeyFuncViRubout},
    {'Y', KeyFuncViYankTo},
    {'^', KeyFuncViFirstPrint},
    {'a', KeyFuncViAppendMode},
    {'b', KeyFuncViPrevWord},
    {'c', KeyFuncViChangeTo},
    {'d', KeyFuncViDeleteTo},
    {'e', KeyFuncViEndWord},
    {'f', KeyFuncViCharSearch},
    {'h', KeyFuncViBackward},
    {'i', KeyFuncViInsertMode},
    {'j', KeyFuncViNextHistory},
    {'k', KeyFuncViPrevHistory},
    {'l', KeyFuncViForward},
    {'n', KeyFuncViSearchAgain},
    {'p', KeyFuncViPut},
    {'r', KeyFuncViChangeChar},
    {'s', KeyFuncViSubst},
    {'t', KeyFuncViCharSearch},
    {'u', KeyFuncViUndo},
    {'w', KeyFuncViNextWord},
    {'x', KeyFuncViDelete},
    {'y', KeyFuncViYankTo},
    {'~', KeyFuncViChangeCase},
};
// One row is enough: a key not found here goes on to the editor's own bindings in viPress.
constexpr CharRow ViInsertDefaults[] = {
    {detail::Esc, KeyFuncViMovementMode},
};
}  // namespace

// constinit has the tables ready before any constructor runs at startup, so other static objects
// may use them.
constinit CharTable ViCommandMap{ViCommandDefaults};
constinit CharTable ViInsertMap{ViInsertDefaults};

namespace detail {
// Built from the defaults each time, so changes made to ViCommandMap do not show in it.
CharTable defaultViCommandMap() { return CharTable{ViCommandDefaults}; }
CharTable defaultViInsertMap() { return CharTable{ViInsertDefaults}; }
}  // namespace detail

}  // namespace tamro
