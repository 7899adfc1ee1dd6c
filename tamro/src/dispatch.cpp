// The dispatch of one key: stored in the buffer, run by what it is bound
// to, recorded for undo, and the key chains advanced.
#include "dispatch.h"

#include <optional>
#include <utility>

#include "argument_keys.h"
#include "completion_menu.h"
#include "editor.h"
#include "hint.h"
#include "line_keys.h"
#include "paste.h"
#include "read.h"
#include "readline_keys.h"
#include "search.h"
#include "tamro/keys.h"
#include "text.h"
#include "undo_keys.h"
#include "vi_keys.h"

namespace tamro::detail {

namespace {
// Runs what `key` does on a line with no search on: the key after Ctrl+X
// by the Ctrl+X table (BEL when it binds nothing), the key after a quoted
// insert as its own character, the key a character search waits for as
// what it looks for, any other by the key tables; each with the numeric
// argument pending, if any (a digit may go on with it instead).
KeyFuncResult dispatch(ReadLineBuffer& b, KeyPress key, bool& insertedSelf) {
  Read& read = edit(b).read();
  if (extendsArgument(b, key)) return Continue;
  if (std::exchange(read.prefix.quoting, false)) {
    clearHint(read);
    insertedSelf = true;
    return runCounted(b, insertKey);
  }
  if (int direction = std::exchange(read.lineKeys.charSearch, 0)) return charSearch(b, key, direction);
  KeyBinding f;
  if (std::exchange(read.prefix.prefixed, false)) {
    clearHint(read);
    f = key.unicode != 0 ? read.editor.tables.ctrlXMap->lookup(key.unicode) : KeyBinding{};
    if (!f) f = KeyFuncBell;
  } else {
    if (read.settings.editingMode == EditingMode::Vi) clearHint(read);
    if (std::optional<KeyFuncResult> r = viPress(b, key, insertedSelf)) return *r;
    f = read.editor.bindingOf(key);
    insertedSelf = f == KeyFuncInsertSelf;
    hintBeforeKey(read, f);
  }
  if (f == KeyFuncDigitArgument) return f(b);
  return runCounted(b, f);
}
}  // namespace

KeyFuncResult press(ReadLineBuffer& b, KeyPress key) {
  EditBuffer& e = edit(b);
  e.unicode = key.unicode;
  e.keycode = key.keycode;
  e.modifiers = key.modifiers;
  Read& read = e.read();
  const void* outer = read.thread.dispatchFrame;  // a line of its own read inside a key function keeps it
  read.thread.dispatchFrame = __builtin_frame_address(0);
  beginChange(e);
  bool insertedSelf = false;
  KeyFuncResult r = Continue;
  if (listingWaits(read) && listingKey(b, key)) {
    r = Continue;  // a completion listing's answer
  } else if (isPasteMark(read, key)) {
    clearHint(read);
    r = pasteMark(b, key.keycode == vk::PasteStart);
  } else if (read.paste.pasting) {
    r = pasteKey(b, key);
  } else {
    r = read.search ? searchKey(b, key) : dispatch(b, key, insertedSelf);
  }
  read.thread.dispatchFrame = outer;
  endChange(e, insertedSelf);
  read.chains.keyDone();
  return r;
}

KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key) {
  Read& read = edit(b).read();
  ModifiedKey k = ModifiedKey::Of(key);
  // Quoted, the ESC goes in as it is and the key is a key of its own.
  bool quoted = (read.prefix.quoting && !read.search) || read.paste.pasting;
  // In vi mode an Alt key is Esc and then the key, whatever the tables bind.
  bool vi = read.settings.editingMode == EditingMode::Vi && !quoted;
  if (vi) key.modifiers = key.modifiers & (Modifiers::Shift | Modifiers::Ctrl);
  if (!quoted && !vi && read.editor.tables.modifiedMap->lookup(k)) return press(b, key);
  // The ESC before the key acts as the Escape key; when that ends the line,
  // the key waits for the next read.
  if (read.paste.pasting) return press(b, KeyPress{key.unicode, key.keycode});  // a pasted ESC is dropped
  if (press(b, EscapeKey) == Enter) {
    read.editor.keys.putBack(key);
    return Enter;
  }
  if (quoted) return press(b, KeyPress{key.unicode, key.keycode});  // the key as itself, without the Alt
  return press(b, key);
}

}  // namespace tamro::detail
