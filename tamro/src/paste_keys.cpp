// Bracketed paste: the terminal's paste mode around a read, and the keys
// between a paste's start and end.
#include "paste.h"

#include <utility>

#include "editor.h"
#include "read.h"
#include "readline_keys.h"
#include "search.h"
#include "text.h"

namespace tamro::detail {

void pasteModeOn(Read& read) {
  EditorCore& e = read.editor;
  if (read.settings.paste == BracketedPaste::Off) return;
  read.paste.modeOn = true;
  e.fed.decoder.setPasteMarkers(true);
  // Only when the console reports true is the sequence written; modeWritten remembers that, so
  // pasteModeOff takes back no more than was put.
  read.paste.modeWritten = e.console->reportPaste(true);
  if (read.paste.modeWritten) e.out.putText(PasteModeOn);
}

void awayFromLine(EditBuffer& b, const std::function<void()>& run) {
  EditorCore& e = b.editor();
  bool paste = !e.lines.empty() && e.lines.front()->paste.modeWritten;
  if (paste) e.out.putText(PasteModeOff);
  b.put(LF);
  // Output is buffered, so without this flush the mode change and line feed would come out after
  // what `run` writes.
  e.out.flush();
  run();
  if (paste) e.out.putText(PasteModeOn);
}

void pasteModeOff(Read& read) {
  EditorCore& e = read.editor;
  // A second call, or a read that never turned the markers on, stops here and leaves the decoder
  // alone.
  if (!std::exchange(read.paste.modeOn, false)) return;
  e.fed.decoder.setPasteMarkers(false);
  e.console->reportPaste(false);
  if (std::exchange(read.paste.modeWritten, false)) e.out.putText(PasteModeOff);
}

bool isPasteMark(const Read& read, KeyPress key) {
  return read.settings.paste != BracketedPaste::Off && key.unicode == 0 &&
         (key.keycode == vk::PasteStart || key.keycode == vk::PasteEnd);
}

KeyFuncResult pasteMark(ReadLineBuffer& b, bool start) {
  Read& read = edit(b).read();
  if (start && read.search) acceptSearch(b);
  read.paste.pasting = start;
  // A CR that ended one paste must not swallow an LF that starts the next.
  read.paste.pastedCR = false;
  return Continue;
}

KeyFuncResult pasteKey(ReadLineBuffer& b, KeyPress key) {
  EditBuffer& e = edit(b);
  Read& read = e.read();
  // Updated before any return, so CR LF LF gives two line ends: the first LF is dropped and clears
  // the flag, the second counts.
  bool afterCR = std::exchange(read.paste.pastedCR, key.unicode == CR);
  if (key.unicode == 0) return Continue;
  if (key.unicode == CR || key.unicode == LF) {
    if (key.unicode == LF && afterCR) return Continue;  // CR LF is one line end
    e.unicode = read.settings.paste == BracketedPaste::LineEndsKept ? LF : Space;
  }
  return insertKey(b);
}

}  // namespace tamro::detail
