// The Bind... calls: the conventional keys of each opt-in feature, in an
// editor's tables (the default editor's when none is named).
#include "tamro/readline.h"

namespace tamro {

namespace {
// Assigns key functions into an editor's tables, replacing what those keys held, so a program's
// own choice for one of them has to be made after the call. A key is filed by how it arrives: a
// control character in the key map, a key without a character by its code in the zero map, one
// with a modifier in the modified map, and the key after Ctrl+X in a map of its own. Ctrl+X is the
// only key that several groups set, each to the same function, so the groups can be called alone
// or in any order.
constexpr Modifiers Alt = Modifiers::Alt, Ctl = Modifiers::Ctrl;

// A letter with Alt, as typed with and without Shift.
void bindAltLetter(ModifiedTable& t, char lower, KeyFunc f) {
  // The table tells 'd' from 'D', so both are entered. `lower` has to be 'a' to 'z': 'd' gives 100
  // - 97 + 65 = 68, 'D', but '.' would give a control character.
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
  e.GetModifiedMap()[ModifiedKey::Character(Alt, '.')] = KeyFuncLastArgument;  // Alt+.

  e.GetModifiedMap()[ModifiedKey::Character(Alt, '<')] = KeyFuncHistoryHead;          // Alt+<
  e.GetModifiedMap()[ModifiedKey::Character(Alt, '>')] = KeyFuncHistoryTail;          // Alt+>
  e.GetModifiedMap()[ModifiedKey::Character(Alt, Ctrl('Y'))] = KeyFuncFirstArgument;  // Alt+Ctrl+Y
  keys[Ctrl('O')] = KeyFuncOperateAndGetNext;
}

void BindSearchKeys(Editor& e) {
  e.GetKeyMap()[Ctrl('R')] = KeyFuncSearchBack;
  e.GetKeyMap()[Ctrl('S')] = KeyFuncSearchForward;
  SearchTable& search = e.GetSearchMap();
  search[ModifiedKey::Character(Modifiers::None, Ctrl('R'))] = SearchAction::Again;
  search[ModifiedKey::Character(Modifiers::None, Ctrl('S'))] = SearchAction::Forward;
  search[ModifiedKey::Character(Modifiers::None, Ctrl('['))] = SearchAction::Keep;  // Esc
}

void BindKillKeys(Editor& e) {
  CharTable& keys = e.GetKeyMap();
  ModifiedTable& modified = e.GetModifiedMap();
  keys[Ctrl('K')] = KeyFuncKillToTail;
  keys[Ctrl('U')] = KeyFuncKillToHead;
  keys[Ctrl('W')] = KeyFuncKillSpaceWordBack;
  keys[Ctrl('Y')] = KeyFuncYank;
  bindAltLetter(modified, 'd', KeyFuncKillWordForward);                    // Alt+D
  bindAltLetter(modified, 'y', KeyFuncYankPop);                            // Alt+Y
  // Ctrl is already in the character (Ctrl+H is 8), so the modifiers hold Alt alone.
  modified[ModifiedKey::Character(Alt, Ctrl('H'))] = KeyFuncKillWordBack;  // Alt+Backspace
}

void BindWordKeys(Editor& e) {
  ModifiedTable& modified = e.GetModifiedMap();
  bindAltLetter(modified, 'b', KeyFuncWordBack);                     // Alt+B
  // A negative count turns these round: Alt+-, 3, Alt+F runs KeyFuncWordBack up to three times.
  bindAltLetter(modified, 'f', KeyFuncWordForward);                  // Alt+F
  modified[ModifiedKey::Code(Ctl, vk::Left)] = KeyFuncWordBack;      // Ctrl+Left
  modified[ModifiedKey::Code(Ctl, vk::Right)] = KeyFuncWordForward;  // Ctrl+Right
}

void BindUndoKeys(Editor& e) {
  e.GetKeyMap()[Ctrl('_')] = KeyFuncUndo;
  // The Ctrl+X map is reached through this prefix, so each group that fills the map binds it as
  // well. A count passes through: Alt+3 Ctrl+X Ctrl+U undoes up to three times.
  e.GetKeyMap()[Ctrl('X')] = KeyFuncCtrlX;
  e.GetCtrlXMap()[Ctrl('U')] = KeyFuncUndo;
  ModifiedTable& modified = e.GetModifiedMap();
  modified[ModifiedKey::Character(Alt, '_')] = KeyFuncRedo;        // Alt+_ (a terminal sends ESC _, which opens
  modified[ModifiedKey::Character(Alt, Ctrl('_'))] = KeyFuncRedo;  // a string; so Alt+Ctrl+_ too)
}

void BindEditingKeys(Editor& e) {
  CharTable& keys = e.GetKeyMap();
  ModifiedTable& modified = e.GetModifiedMap();
  keys[Ctrl('L')] = KeyFuncRedraw;
  keys[Ctrl('T')] = KeyFuncTransposeChars;
  keys[Ctrl('V')] = KeyFuncQuotedInsert;
  bindAltLetter(modified, 't', KeyFuncTransposeWords);  // Alt+T
  bindAltLetter(modified, 'u', KeyFuncUpcaseWord);      // Alt+U
  bindAltLetter(modified, 'l', KeyFuncDowncaseWord);    // Alt+L
  bindAltLetter(modified, 'c', KeyFuncCapitalizeWord);  // Alt+C

  keys[Ctrl(']')] = KeyFuncCharSearchForward;
  modified[ModifiedKey::Character(Alt, Ctrl(']'))] = KeyFuncCharSearchBack;    // Alt+Ctrl+]
  bindAltLetter(modified, 'r', KeyFuncRevertLine);                             // Alt+R
  modified[ModifiedKey::Character(Alt, '\\')] = KeyFuncDeleteHorizontalSpace;  // Alt+backslash
  modified[ModifiedKey::Character(Alt, '?')] = KeyFuncListCompletions;         // Alt+?
  keys[Ctrl('X')] = KeyFuncCtrlX;
  e.GetCtrlXMap()[Ctrl('E')] = KeyFuncEditAndExecute;
}

void BindArgumentKeys(Editor& e) {
  ModifiedTable& modified = e.GetModifiedMap();
  // One function serves all ten keys because it reads the digit from the key being handled. Plain
  // digits then extend the count: Alt+1, 2 makes 1 * 10 + 2 = 12.
  for (char c = '0'; c <= '9'; ++c) modified[ModifiedKey::Character(Alt, c)] = KeyFuncDigitArgument;
  modified[ModifiedKey::Character(Alt, '-')] = KeyFuncDigitArgument;
}

void BindMacroKeys(Editor& e) {
  e.GetKeyMap()[Ctrl('X')] = KeyFuncCtrlX;
  CharTable& ctrlX = e.GetCtrlXMap();
  ctrlX['('] = KeyFuncStartKbdMacro;
  ctrlX[')'] = KeyFuncEndKbdMacro;
  ctrlX['e'] = KeyFuncCallLastKbdMacro;
}

void BindAll(Editor& e) {
  BindLineEndKeys(e);
  BindHistoryKeys(e);
  BindSearchKeys(e);
  BindKillKeys(e);
  BindWordKeys(e);
  BindUndoKeys(e);
  BindEditingKeys(e);
  BindArgumentKeys(e);
  BindMacroKeys(e);
  ModifiedTable& modified = e.GetModifiedMap();
  for (char c = '!'; c <= '~'; ++c) {
    ModifiedKey k = ModifiedKey::Character(Alt, c);
    // This has to follow the groups: only keys still without a function get the bell, so bindings
    // made above or by the program beforehand stay.
    if (!modified.lookup(k)) modified[k] = KeyFuncBell;
  }
}

}  // namespace tamro
