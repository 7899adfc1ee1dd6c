// The history keys on a line being edited: exact bytes, where they leave
// the line, and what a terminal shows.
#include <gtest/gtest.h>

#include <string>

#include "history_browse.h"
#include "history_line.h"
#include "support.h"

namespace tamro::test {
namespace {

TEST(HistoryKeys, UpAndDownReplaceTheLineWithTheCursorAtItsEnd) {
  HistoryBindings keys;
  const KeyCase cases[] = {
      {"Up shows the newest, scrolled as End", {}, {UpKey}, Long.substr(41), {100, 100, 41, 60}},
      {"Up again shows the one before", {UpKey}, {UpKey}, bs(59) + "two words" + sp(50) + bs(50), {9, 9, 0, 60}},
      {"Up at the oldest does nothing", times(3, UpKey), {UpKey}, "", {3, 3, 0, 60}},
      {"Down after the newest brings the typed line back",
       text("ab") + LeftKey + UpKey,
       {DownKey},
       bs(59) + "ab" + sp(57) + bs(57),
       {2, 2, 0, 60}},
      {"Down on the line being typed does nothing", text("ab"), {DownKey}, "", {2, 2, 0, 60}},
      {"Ctrl+P and Ctrl+N as Up and Down", {CtrlP, CtrlP}, {CtrlN}, bs(9) + Long.substr(41), {100, 100, 41, 60}},
  };
  for (const auto& c : cases) {
    HistoryLine line({"one", "two words", Long});
    line.step(c.before);
    EXPECT_EQ(line.step(c.key), c.drawn) << c.name;
    EXPECT_EQ(line.state(), c.after) << c.name;
    EXPECT_EQ(line.screen.row(), viewOf(line.b).text) << c.name;
    EXPECT_EQ(line.screen.col, line.access().widthBetween(line.state().viewstart, line.state().cursor)) << c.name;
  }
}

TEST(HistoryKeys, EditsToTheTypedLineSurviveBrowsing) {
  HistoryBindings keys;
  HistoryLine line({"one", "two"});
  line.step(text("draft") + UpKey + UpKey + text("!") + DownKey + DownKey);
  EXPECT_EQ(line.b.String(), "draft");
  line.step({UpKey});
  EXPECT_EQ(line.b.String(), "two");  // an edited entry is not kept
}

// Every entry edited in one read keeps its text, but only the entries left
// most recently keep their undo steps (and the line being typed its own):
// editing the whole history costs a text an entry, not a list of steps.
TEST(HistoryKeys, UndoStepsAreKeptForTheEntriesLeftLastOnly) {
  HistoryBindings keys;
  ScopedBinding<Char> undo{KeyMap, 0x1F, KeyFuncUndo};
  const KeyPress Undo{0x1F, 0xBD};
  constexpr int Entries = 100;
  constexpr std::size_t Kept = detail::HistoryKeysState::UndoListsKept;
  HistoryLine line({});
  for (int i = 0; i < Entries; ++i) line.editor.history.add("e" + std::to_string(i));
  line.step(text("draft"));
  for (int i = 0; i < Entries; ++i) line.step(UpKey + text("x"));  // each entry edited, the oldest last
  const auto& edited = line.line.history.edited;
  EXPECT_EQ(edited.size(), static_cast<std::size_t>(Entries));  // the typed line and every entry but the one shown
  std::size_t lists = 0, steps = 0;
  for (const auto& [entry, kept] : edited) {
    EXPECT_EQ(kept.text.back(), entry ? U'x' : U't');
    lists += kept.undo.empty() ? 0 : 1;
    steps += kept.undo.steps();
  }
  EXPECT_EQ(lists, Kept + 1);
  EXPECT_EQ(steps, 2 * Kept + 1);  // an entry shown and an x typed, and the draft typed

  // Left just before the oldest: its steps come back with it.
  line.step({DownKey});
  EXPECT_EQ(line.b.String(), "e1x");
  line.step({Undo});
  EXPECT_EQ(line.b.String(), "e1");
  // Left long ago: its text comes back, its steps do not.
  line.step(times(49, DownKey));
  EXPECT_EQ(line.b.String(), "e50x");
  EXPECT_EQ(line.step({Undo}), BEL);
  EXPECT_EQ(line.b.String(), "e50x");
  // The line being typed keeps its own.
  line.step(times(Entries, DownKey));
  EXPECT_EQ(line.b.String(), "draft");
  line.step({Undo});
  EXPECT_EQ(line.b.String(), "");
}

TEST(HistoryKeys, ControlCharactersInEntriesAndThePromptAreDrawnAsPlaceholders) {
  HistoryBindings keys;
  HistoryLine line({"\x1b[31mred\x07", "tab\there"}, "\x1b]0;x\x07> ");
  EXPECT_EQ(line.screen.row(), "?]0;x?>");
  std::string bytes;
  for (const Keys& k : {Keys{UpKey}, Keys{UpKey}, Keys{CtrlR}, text("red")}) bytes += line.step(k);
  EXPECT_EQ(bytes.find_first_of("\x1b\x09"), std::string::npos);
  EXPECT_EQ(line.screen.row(), "(search)'red': ?[31mred?");
  line.step({EscKey});
  EXPECT_EQ(line.screen.row(), "?]0;x?> ?[31mred?");
}

// Up, then an entry added from another thread, then Down: the line typed
// comes back, and the next Up starts from the newest entry.
TEST(HistoryBrowser, UpAndDownAroundAnEntryAddedMeanwhile) {
  ScopedBinding<KeyCode> up{ZeroMap, vk::Up, KeyFuncHistoryBack};
  ScopedBinding<KeyCode> down{ZeroMap, vk::Down, KeyFuncHistoryForward};
  LineSession line;
  line.editor.history.add("first");
  line.editor.history.add("second");
  line.press(text("typed line") + UpKey + UpKey);
  EXPECT_EQ(line.b.String(), "first");
  line.editor.history.add("x");
  line.press(DownKey);
  EXPECT_EQ(line.b.String(), "second");
  line.press(DownKey);
  EXPECT_EQ(line.b.String(), "typed line");
  line.press(UpKey);
  EXPECT_EQ(line.b.String(), "x");
}

}  // namespace
}  // namespace tamro::test
