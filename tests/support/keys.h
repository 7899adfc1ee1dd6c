// The keys the tests press, as a console gives them, and the values several
// tests share: long lines and the steps of the two history searches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history_store.h"
#include "tamro/testing.h"
#include "tamro/types.h"

namespace tamro::test {

// The keys a console gives for these, as the testing kit names them.
inline const KeyPress LeftKey = testing::Press(testing::Key::Left);
inline const KeyPress RightKey = testing::Press(testing::Key::Right);
inline const KeyPress HomeKey = testing::Press(testing::Key::Home);
inline const KeyPress EndKey = testing::Press(testing::Key::End);
inline const KeyPress DeleteKey = testing::Press(testing::Key::Delete);
inline const KeyPress BackspaceKey = testing::Press(testing::Key::Backspace);
inline const KeyPress EnterKey = testing::Press(testing::Key::Enter);

inline const KeyPress UpKey{0, vk::Up};
inline const KeyPress DownKey{0, vk::Down};
inline const KeyPress EscKey{0x1B, vk::Escape};
inline const KeyPress Tab{0x09, vk::Tab};

// Ctrl+letter: the control character with the letter's key code.
inline const KeyPress CtrlC{0x03, 'C'};
inline const KeyPress CtrlD{0x04, 'D'};
inline const KeyPress CtrlG{0x07, 'G'};
inline const KeyPress CtrlK{0x0B, 'K'};
inline const KeyPress CtrlN{0x0E, 'N'};
inline const KeyPress CtrlO{0x0F, 'O'};
inline const KeyPress CtrlP{0x10, 'P'};
inline const KeyPress CtrlR{0x12, 'R'};
inline const KeyPress CtrlU{0x15, 'U'};
inline const KeyPress CtrlW{0x17, 'W'};
inline const KeyPress CtrlY{0x19, 'Y'};

// 100 distinct-looking ASCII characters, so an off-by-one shows in the bytes.
inline const std::string Long = [] {
  std::string s;
  for (int i = 0; i < 10; ++i) s += "0123456789";
  return s;
}();

// The first 120 letters of the alphabet over and over: longer than the
// terminals the resize tests go through.
inline const std::string LongLetters = [] {
  std::string s;
  for (int i = 0; i < 5; ++i) s += "abcdefghijklmnopqrstuvwxyz";
  return s.substr(0, 120);
}();

// One step of a search on a line being edited and what the terminal shows
// after it.
struct SearchStep {
  std::vector<KeyPress> keys;
  std::string row;
  long col;
  bool bell;
};

// One step of the history store's search and what it must leave: the text,
// the match (entry and position, or none) and whether it is failing.
struct HistorySearchStep {
  char op;  // a character to narrow by, '<' to widen, '^' for again
  bool ok;
  std::string needle;
  std::optional<detail::History::Match> match;
  bool failing;
};

}  // namespace tamro::test
