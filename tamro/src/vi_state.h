// What vi mode keeps during one read: the mode, what a command waits for
// (its count, an operator's motion, a character), the last change for `.`,
// the last character search for ; and , and the history search's text.
#pragma once

#include <cstddef>
#include <vector>

#include "tamro/types.h"
#include "text.h"

namespace tamro::detail {

struct ViState {
  bool command = false;  // command mode; a read starts in insert mode
  int count = 0;         // digits typed before a command; 0 for none
  // An operator waiting for its motion: its key (d, c, y) and its count.
  Char op = 0;
  int opCount = 0;
  // A command waiting for a character (f F t T r): its function and key.
  KeyFunc waitsFor = nullptr;
  Char waitKey = 0;
  Char arg = 0;  // the character it was given, while it runs
  // The keys of the command under way, and whether it changes the line.
  std::vector<KeyPress> keys;
  bool changes = false;
  // The last change, for `.`: its keys, its count (0 for none) and the text
  // its insert mode typed; the insert that starts a read is one.
  struct Change {
    std::vector<KeyPress> keys{KeyPress{'i', 0}};
    int count = 0;
    Text inserted;
  } last;
  bool redoing = false;
  std::ptrdiff_t insertStart = 0;  // where insert mode began
  // The last f F t T and its character, for ; and ,.
  Char searchKey = 0;
  Char searchChar = 0;
  // The history search: while its text is typed, the line as it was; the
  // last text and its way (/ older, ? newer).
  bool searching = false;
  Char searchWay = 0;
  Text saved;
  std::ptrdiff_t savedCursor = 0;
  Text pattern;
  std::ptrdiff_t markLength = 0;  // the mode mark's characters at the prompt's start
};

}  // namespace tamro::detail
