// Kill and yank, and the word motion keys: each finds its range with the
// word rules (words.h) and changes the line through the cursor primitives,
// so they scroll as every other key does.
#include <algorithm>
#include <span>

#include "buffer_access.h"
#include "cursor.h"
#include "tamro/editing.h"
#include "tamro/readline.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BufferAccess;
using Side = detail::KillBuffer::Side;

std::span<const Char> lineOf(const BufferAccess& b) { return {b.cells, static_cast<std::size_t>(b.length)}; }

// Moves the cells [from, to) into the kill buffer. An empty range changes
// nothing on the line but still counts as a kill, so the chain goes on.
KeyFuncResult kill(const BufferAccess& b, std::ptrdiff_t from, std::ptrdiff_t to, Side side) {
  b.session->kills.kill(lineOf(b).subspan(from, to - from), side);
  if (from < to) detail::replaceRange(b, from, to, {});
  return Continue;
}
}  // namespace

KeyFuncResult KeyFuncKillToEnd(ReadLineBuffer& line) {
  BufferAccess b(line);
  return kill(b, b.cursor, b.length, Side::After);
}

KeyFuncResult KeyFuncKillToStart(ReadLineBuffer& line) {
  BufferAccess b(line);
  return kill(b, 0, b.cursor, Side::Before);
}

KeyFuncResult KeyFuncKillSpaceWordBefore(ReadLineBuffer& line) {
  BufferAccess b(line);
  return kill(b, detail::spaceWordStart(lineOf(b), b.cursor), b.cursor, Side::Before);
}

KeyFuncResult KeyFuncKillWordAfter(ReadLineBuffer& line) {
  BufferAccess b(line);
  return kill(b, b.cursor, detail::wordEnd(lineOf(b), b.cursor), Side::After);
}

KeyFuncResult KeyFuncKillWordBefore(ReadLineBuffer& line) {
  BufferAccess b(line);
  return kill(b, detail::wordStart(lineOf(b), b.cursor), b.cursor, Side::Before);
}

KeyFuncResult KeyFuncYank(ReadLineBuffer& line) {
  BufferAccess b(line);
  std::span<const Char> text = b.session->kills.text();
  auto room = static_cast<std::size_t>(ReadLineBuffer::Cells - 1 - b.length);
  text = text.first(std::min(text.size(), room));
  if (!text.empty()) detail::replaceRange(b, b.cursor, b.cursor, text);
  return Continue;
}

KeyFuncResult KeyFuncWordBack(ReadLineBuffer& line) {
  BufferAccess b(line);
  detail::moveCursor(b, detail::wordStart(lineOf(b), b.cursor));
  return Continue;
}

KeyFuncResult KeyFuncWordForward(ReadLineBuffer& line) {
  BufferAccess b(line);
  detail::moveCursor(b, detail::wordEnd(lineOf(b), b.cursor));
  return Continue;
}

namespace {
constexpr Modifiers Alt = Modifiers::Alt, Ctrl = Modifiers::Ctrl;

// A letter with Alt, as typed with and without Shift.
void bindAltLetter(Char lower, KeyFunc f) {
  ModifiedMap[ModifiedKey::Character(Alt, lower)] = f;
  ModifiedMap[ModifiedKey::Character(Alt, lower - 'a' + 'A')] = f;
}
}  // namespace

void BindKillKeys() {
  KeyMap[0x0B] = KeyFuncKillToEnd;                                         // Ctrl+K
  KeyMap[0x15] = KeyFuncKillToStart;                                       // Ctrl+U
  KeyMap[0x17] = KeyFuncKillSpaceWordBefore;                               // Ctrl+W
  KeyMap[0x19] = KeyFuncYank;                                              // Ctrl+Y
  bindAltLetter('d', KeyFuncKillWordAfter);                                // Alt+D
  ModifiedMap[ModifiedKey::Character(Alt, 0x08)] = KeyFuncKillWordBefore;  // Alt+Backspace
}

void BindWordKeys() {
  bindAltLetter('b', KeyFuncWordBack);                                   // Alt+B
  bindAltLetter('f', KeyFuncWordForward);                                // Alt+F
  ModifiedMap[ModifiedKey::Code(Ctrl, vk::Left)] = KeyFuncWordBack;      // Ctrl+Left
  ModifiedMap[ModifiedKey::Code(Ctrl, vk::Right)] = KeyFuncWordForward;  // Ctrl+Right
}

}  // namespace tamro
