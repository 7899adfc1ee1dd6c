// The line keys beyond the editing ones: the character search, the line
// put back as it started, the blanks around the cursor deleted, and the
// line edited in the user's own editor program.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "editor.h"
#include "line_keys.h"
#include "paste.h"
#include "prompt.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"
#include "utf.h"
#include "view.h"

namespace tamro {

namespace {
using detail::BEL;
using detail::edit;
using detail::EditBuffer;
using detail::Text;

bool isBlank(Char c) { return c == ' ' || c == '\t'; }

// The command line the user's editor program is run by: $VISUAL, else
// $EDITOR; empty when neither is set.
std::string editorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read only
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The file's text as a line: its last line end dropped, cut to `capacity`.
Text lineOfFile(std::string_view bytes, std::ptrdiff_t capacity) {
  if (bytes.ends_with('\n')) bytes.remove_suffix(1);
  if (bytes.ends_with('\r')) bytes.remove_suffix(1);
  Text chars = detail::decodeUtf8(bytes);
  if (std::ssize(chars) > capacity) chars.resize(static_cast<std::size_t>(capacity));
  return chars;
}
}  // namespace

KeyFuncResult KeyFuncCharSearchForward(ReadLineBuffer& line) {
  edit(line).read().lineKeys.charSearch = 1;
  return Continue;
}

KeyFuncResult KeyFuncCharSearchBack(ReadLineBuffer& line) {
  edit(line).read().lineKeys.charSearch = -1;
  return Continue;
}

KeyFuncResult KeyFuncRevertLine(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::Read& l = b.read();
  const detail::History& h = b.editor().history;
  Text original = l.lineKeys.started;
  if (std::optional<detail::EntryId> at = l.history.browsing.entry()) {
    std::size_t i = h.olderThan(*at);
    if (i >= h.size() || h.id(i) != *at) {  // the entry is gone meanwhile
      b.put(BEL);
      return Continue;
    }
    original = h.entry(i);
  }
  std::span<const Char> now = b.text();
  if (!std::equal(now.begin(), now.end(), original.begin(), original.end())) {
    detail::replaceLine(b, original, std::ssize(original));
  }
  return Continue;
}

KeyFuncResult KeyFuncDeleteHorizontalSpace(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  std::span<const Char> t = b.text();
  std::ptrdiff_t from = b.cursor, to = b.cursor;
  while (from > 0 && isBlank(t[from - 1])) --from;
  while (to < b.length && isBlank(t[to])) ++to;
  if (from != to) detail::replaceRange(b, from, to, {});
  return Continue;
}

KeyFuncResult KeyFuncEditAndExecute(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::EditorCore& e = b.editor();
  std::string command = editorCommand();
  if (command.empty() || !e.console->canRunEditor()) {
    b.put(BEL);
    return Continue;
  }
  // The program has the terminal, and the line is drawn again on the row it leaves.
  std::optional<std::string> edited;
  detail::awayFromLine(b, [&] { edited = e.console->runEditor(command, detail::utf8Of(b.text()) + "\n"); });
  if (!edited) {
    b.put(BEL);
    detail::drawPromptAndLine(b);
    return Continue;
  }
  Text chars = lineOfFile(*edited, b.capacity());
  detail::placeLine(b, chars, std::ssize(chars));
  detail::drawPromptAndLine(b);
  return KeyFuncEnter(line);
}

namespace detail {
KeyFuncResult charSearch(ReadLineBuffer& line, KeyPress key, int direction) {
  EditBuffer& b = edit(line);
  std::span<const Char> t = b.text();
  std::optional<std::ptrdiff_t> found;
  if (key.unicode != 0 && direction > 0) {
    for (std::ptrdiff_t i = b.cursor < b.length ? b.nextStop(b.cursor) : b.length; i < b.length && !found;
         i = b.nextStop(i)) {
      if (t[i] == key.unicode) found = i;
    }
  } else if (key.unicode != 0) {
    for (std::ptrdiff_t i = b.cursor; i > 0 && !found;) {
      i = b.prevStop(i);
      if (t[i] == key.unicode) found = i;
    }
  }
  if (found) {
    moveCursor(b, *found);
  } else {
    b.put(BEL);
  }
  return Continue;
}
}  // namespace detail

}  // namespace tamro
