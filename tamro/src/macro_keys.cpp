// Keyboard macros: Ctrl+X ( records the keys typed until Ctrl+X ), and
// Ctrl+X e hands them to the key input again, ahead of what was typed
// after, so that they act as typed (Enter among them ends the line, and
// the rest go to the next). The macro is the editor's, kept between lines.
#include <algorithm>
#include <vector>

#include "argument_keys.h"
#include "editor.h"
#include "read.h"
#include "tamro/keys.h"
#include "text.h"

namespace tamro {

namespace detail {

void recordKey(EditorCore& e, const Read& read, const KeyInput::Next& next) {
  KeyboardMacro& m = e.macro;
  if (!m.recording || next.replayed || next.kind != KeyInput::Next::Kind::Key) return;
  if (!read.prefix.prefixed) m.sequenceStart = m.keys.size();
  m.keys.push_back(next);
}

}  // namespace detail

KeyFuncResult KeyFuncStartKbdMacro(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  detail::KeyboardMacro& m = b.editor().macro;
  m.keys.clear();
  if (m.recording) {  // no macro inside a macro: the recording is dropped
    m.recording = false;
    b.put(detail::BEL);
    return Continue;
  }
  m.recording = true;
  m.last.clear();
  m.sequenceStart = 0;
  return Continue;
}

KeyFuncResult KeyFuncEndKbdMacro(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  detail::KeyboardMacro& m = b.editor().macro;
  if (!m.recording) {
    b.put(detail::BEL);
    return Continue;
  }
  m.keys.resize(std::min(m.sequenceStart, m.keys.size()));  // without the keys that end it
  m.last = std::move(m.keys);
  m.keys.clear();
  m.recording = false;
  return Continue;
}

KeyFuncResult KeyFuncCallLastKbdMacro(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  detail::EditorCore& e = b.editor();
  detail::KeyboardMacro& m = e.macro;
  // Played back while recorded it would play itself without end; nor does
  // a macro start again while one plays.
  if (m.recording) {
    m.keys.resize(std::min(m.sequenceStart, m.keys.size()));
    b.put(detail::BEL);
    return Continue;
  }
  if (m.last.empty() || e.keys.replaying()) {
    b.put(detail::BEL);
    return Continue;
  }
  int count = b.read().argument.count;
  if (count <= 0) return Continue;
  std::size_t times = std::min(static_cast<std::size_t>(count),
                               std::max<std::size_t>(1, detail::KeyboardMacro::MostKeys / m.last.size()));
  std::vector<detail::KeyInput::Next> keys;
  keys.reserve(times * m.last.size());
  for (std::size_t i = 0; i < times; ++i) keys.insert(keys.end(), m.last.begin(), m.last.end());
  e.keys.replay(keys);
  return Continue;
}

}  // namespace tamro
