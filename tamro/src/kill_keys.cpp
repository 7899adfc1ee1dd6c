// Kill and yank, and the word motion keys: each finds its range with the
// word rules (words.h) and changes the line through the cursor primitives,
// so they scroll as every other key does.
#include <algorithm>
#include <span>

#include "editor.h"
#include "hint.h"
#include "read.h"
#include "tamro/keys.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::edit;
using detail::EditBuffer;
using Side = detail::KillBuffer::Side;

// Moves the cells [from, to) into the kill buffer. An empty range changes
// nothing on the line but still counts as a kill, so the chain goes on.
KeyFuncResult kill(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to, Side side) {
  b.editor().kills.kill(b.text().subspan(from, to - from), side, b.read().chains.follows(detail::Chain::Killed));
  b.read().chains.mark(detail::Chain::Killed);
  if (from < to) detail::replaceRange(b, from, to, {});
  return Continue;
}

// Puts the piece the kill ring stands at, as much as fits, in place of the
// cells [from, to), and remembers where it went for a yank-pop after it.
void yankOver(EditBuffer& b, std::ptrdiff_t from, std::ptrdiff_t to) {
  std::span<const Char> text = b.editor().kills.text();
  auto room = static_cast<std::size_t>(b.capacity() - (b.length - (to - from)));
  text = text.first(std::min(text.size(), room));
  if (!text.empty() || from < to) detail::replaceRange(b, from, to, text);
  b.read().chains.mark(detail::Chain::Yanked);
  b.read().yank.from = from;
  b.read().yank.to = from + static_cast<std::ptrdiff_t>(text.size());
}
}  // namespace

KeyFuncResult KeyFuncKillToTail(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  return kill(b, b.cursor, b.length, Side::After);
}

KeyFuncResult KeyFuncKillToHead(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  return kill(b, 0, b.cursor, Side::Before);
}

KeyFuncResult KeyFuncKillSpaceWordBack(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  return kill(b, b.stopAtOrBefore(detail::spaceWordStart(b.text(), b.cursor)), b.cursor, Side::Before);
}

KeyFuncResult KeyFuncKillWordForward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  return kill(b, b.cursor, b.stopAtOrAfter(detail::wordEnd(b.text(), b.cursor)), Side::After);
}

KeyFuncResult KeyFuncKillWordBack(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  return kill(b, b.stopAtOrBefore(detail::wordStart(b.text(), b.cursor)), b.cursor, Side::Before);
}

KeyFuncResult KeyFuncYank(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  yankOver(b, b.cursor, b.cursor);
  return Continue;
}

KeyFuncResult KeyFuncYankPop(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::Read& l = b.read();
  if (!l.chains.follows(detail::Chain::Yanked) || !b.editor().kills.turn()) {
    b.put(detail::BEL);
    return Continue;
  }
  yankOver(b, l.yank.from, l.yank.to);
  return Continue;
}

KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  detail::moveCursor(b, detail::wordStart(b.text(), b.cursor));
  return Continue;
}

KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  if (b.cursor == b.length && detail::acceptHint(b, true)) return Continue;     // a hint shown gives its first word
  detail::moveCursor(b, b.stopAtOrAfter(detail::wordEnd(b.text(), b.cursor)));  // past a cluster a word ends in
  return Continue;
}

}  // namespace tamro
