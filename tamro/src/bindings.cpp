// The Bind... calls: the conventional keys of each opt-in feature.
#include "tamro/readline.h"

namespace tamro {

namespace {
// A terminal sends Ctrl with a letter as that letter's place in the alphabet: R is the 18th, 0x12.
constexpr Char CtrlC = 0x03;
constexpr Char CtrlD = 0x04;
constexpr Char CtrlN = 0x0E;
constexpr Char CtrlP = 0x10;
constexpr Char CtrlR = 0x12;
}  // namespace

void BindLineEndKeys() {
  KeyMap[CtrlC] = KeyFuncCancel;
  KeyMap[CtrlD] = KeyFuncEndOfInput;
}

void BindHistoryKeys() {
  // Arrows carry no character, so they are bound by key code; Ctrl+P arrives as a character and
  // goes in KeyMap.
  ZeroMap[vk::Up] = KeyFuncHistoryPrev;
  KeyMap[CtrlP] = KeyFuncHistoryPrev;
  ZeroMap[vk::Down] = KeyFuncHistoryNext;
  KeyMap[CtrlN] = KeyFuncHistoryNext;
}

void BindHistorySearch() { KeyMap[CtrlR] = KeyFuncSearchHistory; }

void BindAll() {
  BindLineEndKeys();
  BindHistoryKeys();
  BindHistorySearch();
  BindKillKeys();
  BindWordKeys();
}

}  // namespace tamro
