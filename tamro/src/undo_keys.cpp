// The undo and redo keys, and the recording of each key's change that they
// take back.
#include "undo_keys.h"

#include <algorithm>
#include <optional>
#include <span>

#include "editor.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "view.h"

namespace tamro {

namespace detail {

namespace {
// The line as it stands, for the undo list.
LineState stateOf(const EditBuffer& b) { return {Text(b.text().begin(), b.text().end()), b.cursor}; }
}  // namespace

void beginChange(EditBuffer& b) {
  Read& read = b.read();
  if (!read.search && !read.undo.unsaved) read.undo.unsaved = stateOf(b);
}

void endChange(EditBuffer& b, bool insertedSelf) {
  Read& read = b.read();
  if (read.search || read.paste.pasting || !read.undo.unsaved) return;
  // vi: what insert mode types is one step with the key that began it, kept until Esc.
  if (read.settings.editingMode == EditingMode::Vi && !read.vi.command) return;
  const LineState& before = *read.undo.unsaved;
  bool typed =
      insertedSelf && b.length == static_cast<std::ptrdiff_t>(before.text.size()) + 1 && b.cursor == before.cursor + 1;
  read.undo.list.record(before, b.text(), b.cursor, typed);
  read.undo.unsaved.reset();
}

}  // namespace detail

namespace {
using detail::BEL;
using detail::EditBuffer;
using detail::LineState;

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

// Shows `state` as the line, or rings when there is none.
KeyFuncResult show(EditBuffer& b, const std::optional<LineState>& state) {
  if (!state || !detail::replaceLine(b, state->text, changeEnd(b.text(), state->text))) b.put(BEL);
  return Continue;
}

LineState current(const EditBuffer& b) { return {detail::Text(b.text().begin(), b.text().end()), b.cursor}; }
}  // namespace

KeyFuncResult KeyFuncUndo(ReadLineBuffer& line) {
  EditBuffer& b = detail::edit(line);
  return show(b, b.read().undo.list.undo(current(b)));
}

KeyFuncResult KeyFuncRedo(ReadLineBuffer& line) {
  EditBuffer& b = detail::edit(line);
  return show(b, b.read().undo.list.redo(current(b)));
}

}  // namespace tamro
