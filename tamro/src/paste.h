// Bracketed paste: the terminal's paste mode around a read, and the keys
// between a paste's start and end, which are text for the line.
#pragma once

#include <functional>

#include "tamro/types.h"

namespace tamro::detail {

struct Read;
struct EditBuffer;

// What a read keeps of bracketed paste.
struct PasteState {
  bool pasting = false;      // between a paste's start and end
  bool pastedCR = false;     // the key pasted before was CR
  bool modeOn = false;       // this read turned the paste markers on
  bool modeWritten = false;  // and wrote the terminal's paste mode on
};

// A read that starts with bracketed paste on (and no read under it) turns
// the terminal's paste mode on, and its end turns it off.
void pasteModeOn(Read& read);
void pasteModeOff(Read& read);

// Off the line for a program that takes the terminal meanwhile (the shell
// after a suspend, an editor): a line feed, so that what it writes starts a
// row of its own, the terminal's paste mode the program's while `run` runs
// (the outermost read wrote it on, also for a line read inside one of its
// key functions), and the mode back after. The caller draws the line again.
void awayFromLine(EditBuffer& b, const std::function<void()>& run);

// Whether `key` is the start or end of a paste, as the read takes them.
bool isPasteMark(const Read& read, KeyPress key);
// The start or end of a paste. A search on when one starts ends with its
// match kept; the paste goes into the line.
KeyFuncResult pasteMark(ReadLineBuffer& b, bool start);
// A key of a paste, between its start and end: text for the line.
KeyFuncResult pasteKey(ReadLineBuffer& b, KeyPress key);

}  // namespace tamro::detail
