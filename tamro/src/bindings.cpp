// The Bind... calls: the conventional keys of each opt-in feature, in an
// editor's tables (the default editor's when none is named).
#include "tamro/readline.h"

namespace tamro {

namespace {
constexpr Modifiers Alt = Modifiers::Alt, Ctl = Modifiers::Ctrl;

// A letter with Alt, as typed with and without Shift.
void bindAltLetter(ModifiedTable& t, char lower, KeyFunc f) {
  t[ModifiedKey::Character(Alt, lower)] = f;
  t[ModifiedKey::Character(Alt, lower - 'a' + 'A')] = f;
}
}  // namespace

void BindLineEndKeys(Editor& e) {
  CharTable& keys = e.GetKeyMap();
  keys[Ctrl('C')] = KeyFuncCancel;
  keys[Ctrl('D')] = KeyFuncEndOfInput;
}

void BindHistoryKeys(Editor& e) {
  CharTable& keys = e.GetKeyMap();
  CodeTable& codes = e.GetZeroMap();
  codes[vk::Up] = KeyFuncHistoryBack;
  keys[Ctrl('P')] = KeyFuncHistoryBack;
  codes[vk::Down] = KeyFuncHistoryForward;
  keys[Ctrl('N')] = KeyFuncHistoryForward;
}

void BindSearchKeys(Editor& e) {
  e.GetKeyMap()[Ctrl('R')] = KeyFuncSearchBack;
  e.GetSearchMap()[ModifiedKey::Character(Modifiers::None, Ctrl('R'))] = SearchAction::Again;
}

void BindKillKeys(Editor& e) {
  CharTable& keys = e.GetKeyMap();
  ModifiedTable& modified = e.GetModifiedMap();
  keys[Ctrl('K')] = KeyFuncKillToTail;
  keys[Ctrl('U')] = KeyFuncKillToHead;
  keys[Ctrl('W')] = KeyFuncKillSpaceWordBack;
  keys[Ctrl('Y')] = KeyFuncYank;
  bindAltLetter(modified, 'd', KeyFuncKillWordForward);                    // Alt+D
  modified[ModifiedKey::Character(Alt, Ctrl('H'))] = KeyFuncKillWordBack;  // Alt+Backspace
}

void BindWordKeys(Editor& e) {
  ModifiedTable& modified = e.GetModifiedMap();
  bindAltLetter(modified, 'b', KeyFuncWordBack);                     // Alt+B
  bindAltLetter(modified, 'f', KeyFuncWordForward);                  // Alt+F
  modified[ModifiedKey::Code(Ctl, vk::Left)] = KeyFuncWordBack;      // Ctrl+Left
  modified[ModifiedKey::Code(Ctl, vk::Right)] = KeyFuncWordForward;  // Ctrl+Right
}

void BindAll(Editor& e) {
  BindLineEndKeys(e);
  BindHistoryKeys(e);
  BindSearchKeys(e);
  BindKillKeys(e);
  BindWordKeys(e);
}

void BindLineEndKeys() { BindLineEndKeys(DefaultEditor()); }
void BindHistoryKeys() { BindHistoryKeys(DefaultEditor()); }
void BindSearchKeys() { BindSearchKeys(DefaultEditor()); }
void BindKillKeys() { BindKillKeys(DefaultEditor()); }
void BindWordKeys() { BindWordKeys(DefaultEditor()); }
void BindAll() { BindAll(DefaultEditor()); }

}  // namespace tamro
