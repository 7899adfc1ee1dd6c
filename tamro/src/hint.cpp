// Hints after the line: asked of the hint source, drawn after the line's
// end and erased, kept across the keys that leave the row after the line as
// it is, and accepted by the keys that move right at the line's end.
#include "hint.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editor.h"
#include "tamro/keys.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"
#include "words.h"

namespace tamro::detail {

namespace {
// A hint's characters up to its first control character: it is drawn as
// typed text is, and a control character would be drawn as a placeholder.
Text hintText(std::string_view utf8) {
  Text t = decodeUtf8(utf8);
  t.erase(std::find_if(t.begin(), t.end(), [](Char c) { return isTypedControl(c) || c == DEL; }), t.end());
  return t;
}

// The line followed by `more`: for the questions about where clusters and
// words end across the line's end.
Text lineWith(EditBuffer& b, std::span<const Char> more) {
  Text t(b.text().begin(), b.text().end());
  t.insert(t.end(), more.begin(), more.end());
  return t;
}

// The history's hint: with the cursor at the end of a line that is not
// empty, the rest of the newest entry that starts with the line and is
// longer.
Text historyHint(EditBuffer& b) {
  if (b.length == 0 || b.cursor != b.length) return {};
  std::string line = utf8Of(b.text());
  const History& history = b.editor().history;
  for (std::size_t i = history.size(); i-- > 0;) {
    std::string_view entry = history.utf8(i);
    if (entry.size() > line.size() && entry.starts_with(line)) return hintText(entry.substr(line.size()));
  }
  return {};
}

// Asks the program's hinter, outside the drawing lock as a completer is
// asked, so other threads may print meanwhile. What the keys drew is not
// written out first: it goes with the hint, one write for the keys.
// Nothing when the editor's current read is another one afterwards.
std::optional<Text> ask(Read& read, const Hinter& hinter) {
  EditorCore& e = read.editor;
  EditBuffer& b = read.edit;
  std::string line = utf8Of(b.text().first(static_cast<std::size_t>(b.cursor)));
  std::size_t cursor = line.size();
  line += utf8Of(b.text().subspan(static_cast<std::size_t>(b.cursor)));
  const Read* current = e.current();
  std::string answer;
  {
    DrawLock::Released released(e.lock);
    answer = hinter(line, cursor);
  }
  if (e.current() != current) return std::nullopt;
  return hintText(answer);
}

// What of `hint` the row shows after the line's end, and its `columns`: the
// clusters that end before the view's right edge, as the line's do. None
// when the line's end is not in view, or when the hint's first character
// would join the line's last cluster (it would be drawn on a cell of the line).
Text fitted(EditBuffer& b, const Text& hint, std::ptrdiff_t& columns) {
  columns = 0;
  if (hint.empty()) return {};
  const Measure& m = b.read().measure;
  std::ptrdiff_t room = b.viewwidth - 1 - b.widthBetween(b.viewstart, b.length);
  if (room <= 0 || m.width(hint.front()) == 0) return {};
  if (b.clusters() && b.length > 0 && !m.isStop(lineWith(b, hint), b.length)) return {};
  std::ptrdiff_t end = 0;
  while (end < std::ssize(hint)) {
    ClusterSpan c = m.clusterAt(hint, end);
    if (columns + c.width > room) break;
    columns += c.width;
    end = c.end;
  }
  return {hint.begin(), hint.begin() + end};
}

// The columns of the first `n` characters of the shown hint, or -1 when a
// cluster of it goes on past them.
std::ptrdiff_t columnsOfFirst(const Measure& m, const Text& shown, std::ptrdiff_t n) {
  std::ptrdiff_t columns = 0;
  std::ptrdiff_t i = 0;
  while (i < n) {
    ClusterSpan c = m.clusterAt(shown, i);
    columns += c.width;
    i = c.end;
  }
  return i == n ? columns : -1;
}

// From the console cursor at the cursor's column: the line's cells from the
// cursor to its end drawn again, then `hint` of `columns`, blanks over what
// is left of an old hint of `oldColumns`, and back to the cursor.
void drawAfterLine(EditBuffer& b, std::span<const Char> hint, std::ptrdiff_t columns, std::ptrdiff_t oldColumns) {
  for (std::ptrdiff_t i = b.cursor; i < b.length; ++i) b.putCell(i);
  drawHintText(b.out(), b.read().settings.hintStyle, hint);
  std::ptrdiff_t blank = std::max<std::ptrdiff_t>(0, oldColumns - columns);
  b.put(Space, blank);
  b.put(BS, b.widthBetween(b.cursor, b.length) + columns + blank);
}

// The row changed to show `hint` after the line, from what it shows now.
void show(Read& read, Text hint) {
  HintState& h = read.hint;
  std::ptrdiff_t columns = 0;
  Text shown = fitted(read.edit, hint, columns);
  if (shown != h.shown) drawAfterLine(read.edit, shown, columns, h.columns);
  h.text = std::move(hint);
  h.shown = std::move(shown);
  h.columns = columns;
}

// A typed character at the line's end that is the hint's first, and a
// cluster of its own there: it is drawn over the hint's, so the hint left
// after it stays on the row.
bool typesHint(Read& read) {
  EditBuffer& b = read.edit;
  const HintState& h = read.hint;
  if (b.cursor != b.length || b.length >= b.capacity() || isTypedControl(b.unicode)) return false;
  if (b.unicode != h.shown.front() || read.measure.clusterAt(h.shown, 0).end != 1) return false;
  return !b.clusters() || read.measure.isStop(lineWith(b, h.text), b.length + 1);
}
}  // namespace

void drawHintText(Output& out, const Style& style, std::span<const Char> text) { drawStyled(out, style, text); }

void refreshHint(Read& read) {
  std::shared_ptr<const Hinter> hinter = read.editor.hinter;  // a copy: a hinter may replace itself
  if (!hinter && !read.settings.historyHints) return clearHint(read);
  // A search draws its own prompt on the row; a paste goes on.
  if (read.search || read.paste.pasting) return;
  if (!hinter) return show(read, historyHint(read.edit));
  std::optional<Text> asked;
  try {
    asked = ask(read, *hinter);
  } catch (...) {
    clearHint(read);
    throw;
  }
  if (asked) show(read, std::move(*asked));
}

void clearHint(Read& read) {
  HintState& h = read.hint;
  if (!h.shown.empty()) drawAfterLine(read.edit, {}, 0, h.columns);
  h = {};
}

void hintBeforeKey(Read& read, const KeyBinding& f) {
  if (read.hint.shown.empty()) return;
  EditBuffer& b = read.edit;
  // With the line's end in view none of these scrolls: they move inside it.
  if (f == KeyFuncForward || f == KeyFuncTail || f == KeyFuncWordForward) return;
  if (f == KeyFuncBackword && b.cursor > 0 && b.prevStop(b.cursor) >= b.viewstart) return;
  if (f == KeyFuncInsertSelf && typesHint(read)) {
    HintState& h = read.hint;
    h.columns -= read.measure.clusterAt(h.shown, 0).width;
    h.shown.erase(h.shown.begin());
    h.text.erase(h.text.begin());
    return;
  }
  clearHint(read);
}

HintState hideHint(Read& read) {
  HintState h = read.hint;
  clearHint(read);
  return h;
}

void showHintAgain(Read& read, HintState hint) {
  if (!read.hint.shown.empty() || hint.shown.empty()) return;
  drawAfterLine(read.edit, hint.shown, hint.columns, 0);
  read.hint = std::move(hint);
}

bool acceptHint(EditBuffer& b, bool word) {
  Read& read = b.read();
  HintState& h = read.hint;
  if (h.shown.empty() || b.cursor != b.length) return false;
  auto n = std::ssize(h.text);
  if (word) {
    Text all = lineWith(b, h.text);
    n = read.measure.stopAtOrAfter(all, wordEnd(all, b.length)) - b.length;
  }
  bool full = n > b.capacity() - b.length;
  n = std::min(n, b.capacity() - b.length);
  Text taken(h.text.begin(), h.text.begin() + n);
  // What the row shows already is drawn over, and the rest of the hint
  // stays after it; else the hint goes first.
  std::ptrdiff_t columns = n <= std::ssize(h.shown) ? columnsOfFirst(read.measure, h.shown, n) : -1;
  if (columns >= 0) {
    h.text.erase(h.text.begin(), h.text.begin() + n);
    h.shown.erase(h.shown.begin(), h.shown.begin() + n);
    h.columns -= columns;
  } else {
    clearHint(read);
  }
  replaceRange(b, b.length, b.length, taken);
  if (full) b.ringWhenFull();
  return true;
}

}  // namespace tamro::detail

namespace tamro {

void Editor::SetHinter(Hinter hinter) {
  std::shared_ptr<const Hinter> made = hinter ? std::make_shared<const Hinter>(std::move(hinter)) : nullptr;
  std::lock_guard hold(core_->lock);
  std::swap(core_->hinter, made);  // the old one goes as `made` does, after the lock
}

void Editor::SetHinter(std::nullptr_t) { SetHinter(Hinter{}); }

}  // namespace tamro
