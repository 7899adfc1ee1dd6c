// The undo and redo keys, and the recording of each key's change that they
// take back.
#include "undo_keys.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "editor.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "view.h"

namespace tamro {

namespace detail {

void beginChange(EditBuffer& b) {
  Read& read = b.read();
  if (!read.search && !read.undo.open) read.undo.begin(b.cursor, b.length);
}

void endChange(EditBuffer& b, bool insertedSelf) {
  Read& read = b.read();
  UndoState& u = read.undo;
  if (read.search || read.paste.pasting || !u.open) return;
  // vi: what insert mode types is one step with the key that began it, kept until Esc.
  if (read.settings.editingMode == EditingMode::Vi && !read.vi.command) return;
  bool typed = insertedSelf && b.length == u.lengthBefore + 1 && b.cursor == u.cursorBefore + 1;
  u.list.record(std::exchange(u.pending, {}), u.cursorBefore, b.cursor, b.text(), typed);
  u.open = false;
}

void endStepHere(EditBuffer& b) {
  UndoState& u = b.read().undo;
  if (u.open) u.list.record(std::exchange(u.pending, {}), u.cursorBefore, b.cursor, b.text(), false);
}

void beginStepHere(EditBuffer& b) {
  UndoState& u = b.read().undo;
  u.begin(b.cursor, b.length);
  u.list.keySkipped();
}

void leaveUndoList(EditBuffer& b) {
  UndoState& u = b.read().undo;
  u.list.drifted(u.pending, b.text());
}

}  // namespace detail

namespace {
using detail::BEL;
using detail::EditBuffer;
using detail::Text;
using detail::UndoList;
using detail::UndoState;

// Where the cursor goes when the line becomes `to`: after the part that
// differs from the line now, as Readline leaves it (after text an undo puts
// back, where text it takes out was).
std::ptrdiff_t changeEnd(std::span<const Char> now, std::span<const Char> to) {
  std::size_t most = std::min(now.size(), to.size());
  std::size_t head = 0;
  while (head < most && now[head] == to[head]) ++head;
  std::size_t tail = 0;
  while (tail < most - head && now[now.size() - 1 - tail] == to[to.size() - 1 - tail]) ++tail;
  return static_cast<std::ptrdiff_t>(to.size() - tail);
}

// Undo or redo: the line becomes what `step` gives, or the bell rings when
// there is none. What the step under way did so far is the line's, for the
// list; the line shown is the list's own doing.
KeyFuncResult show(EditBuffer& b, std::optional<Text> (UndoList::*step)(std::span<const Char>)) {
  UndoState& u = b.read().undo;
  if (u.open) u.list.drifted(std::exchange(u.pending, {}), b.text());
  bool open = std::exchange(u.open, true);
  std::optional<Text> to = (u.list.*step)(b.text());
  if (!to || !detail::replaceLine(b, *to, changeEnd(b.text(), *to))) b.put(BEL);
  u.pending = {};
  u.open = open;
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncUndo(ReadLineBuffer& line) { return show(detail::edit(line), &UndoList::undo); }

KeyFuncResult KeyFuncRedo(ReadLineBuffer& line) { return show(detail::edit(line), &UndoList::redo); }

}  // namespace tamro
