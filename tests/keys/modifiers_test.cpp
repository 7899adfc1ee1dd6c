// Keys with modifiers: the modified-key table and how it falls back to the
// plain tables, a terminal's ESC before a key, and a caller's own key
// function written with the public API alone.
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

constexpr Modifiers None = Modifiers::None, Shift = Modifiers::Shift, Alt = Modifiers::Alt, Ctrl = Modifiers::Ctrl;

TEST(ModifiedKey, OfNamesTheRowAKeyLooksUp) {
  struct {
    KeyPress key;
    ModifiedKey row;
  } cases[] = {
      {{'b', 'B', Alt}, ModifiedKey::Character(Alt, 'b')},
      {{'B', 'B', Shift | Alt}, ModifiedKey::Character(Alt, 'B')},  // Shift is in the character
      {{'x', 'X', Ctrl | Alt}, ModifiedKey::Character(Ctrl | Alt, 'x')},
      {{0x01, 'A', Ctrl}, ModifiedKey::Character(None, 0x01)},  // Ctrl made the character
      {{0x08, vk::Back, Alt | Ctrl}, ModifiedKey::Character(Alt, 0x08)},
      {{0, vk::Left, Ctrl | Shift}, ModifiedKey::Code(Ctrl | Shift, vk::Left)},
      {{0, vk::Delete, None}, ModifiedKey::Code(None, vk::Delete)},
  };
  for (const auto& c : cases) EXPECT_TRUE(ModifiedKey::Of(c.key) == c.row) << c.key.unicode << "/" << c.key.keycode;
}

// Inserts "<M>" with the digit of the key's modifiers, and moves past it.
KeyFuncResult markModifiers(ReadLineBuffer& line) {
  std::string mark = "<" + std::to_string(static_cast<int>(line.Key().modifiers)) + ">";
  line.InsertString(line.Cursor(), mark);
  line.MoveCursor(line.Cursor() + static_cast<std::ptrdiff_t>(mark.size()));
  return Continue;
}

TEST(ModifiedMap, BindsModifiedKeysAndOtherwiseDispatchIsUnchanged) {
  struct {
    const char* name;
    KeyPress key;
    std::string text;  // on the line "ab", cursor at the end
  } cases[] = {
      {"Alt+b bound", {'b', 'B', Alt}, "ab<2>"},
      {"Ctrl+Alt+b has no binding: inserts b", {'b', 'B', Ctrl | Alt}, "abb"},
      {"Alt+c has no binding: inserts c", {'c', 'C', Alt}, "abc"},
      {"b without Alt inserts b", {'b', 'B', None}, "abb"},
      {"Ctrl+Left bound", {0, vk::Left, Ctrl}, "ab<4>"},
      {"Ctrl+Shift+Left has no binding: moves left", {0, vk::Left, Ctrl | Shift}, "ab"},
      {"Shift+Left looks at no modified row", {0, vk::Left, Shift}, "ab"},
      {"Ctrl+A as 0x01 goes to KeyMap", {0x01, 'A', Ctrl}, "ab"},
  };
  ScopedBinding<ModifiedKey> altB(ModifiedMap, ModifiedKey::Character(Alt, 'b'), markModifiers);
  ScopedBinding<ModifiedKey> ctrlLeft(ModifiedMap, ModifiedKey::Code(Ctrl, vk::Left), markModifiers);
  ScopedBinding<ModifiedKey> shiftLeft(ModifiedMap, ModifiedKey::Code(Shift, vk::Left), markModifiers);
  ScopedBinding<ModifiedKey> ctrlA(ModifiedMap, ModifiedKey::Character(Ctrl, 0x01), markModifiers);
  for (const auto& c : cases) {
    LineSession line(text("ab"));
    line.press(c.key);
    EXPECT_EQ(line.b.String(), c.text) << c.name;
    EXPECT_EQ(line.b.Key(), c.key) << c.name;
  }
  LineSession line(text("ab") + KeyPress{0, vk::Left, Ctrl | Shift});
  EXPECT_EQ(line.state().cursor, 1);
}

// A terminal's "ESC x" as the byte decoder delivers it.
InputRecord afterEscape(Char c) {
  return {detail::KeyEventType, true, static_cast<std::uint16_t>(c), codeOf(c), Alt, true};
}

TEST(ModifiedMap, AfterEscTheEscapeBindingRunsFirstUnlessTheKeyIsBound) {
  ScopedBinding<Char> escape(KeyMap, 0x1B, markModifiers);
  {
    FakeSession s;
    s.console.batches.push_back({afterEscape('x'), down('\r', vk::Return)});
    EXPECT_EQ(s.readLine(), "<0>x");  // Escape's binding, then x's with its Alt
  }
  {
    ScopedBinding<ModifiedKey> altX(ModifiedMap, ModifiedKey::Character(Alt, 'x'), KeyFuncHead);
    FakeSession s;
    s.console.batches.push_back(recordsOf(text("ab")) + std::vector{afterEscape('x'), down('\r', vk::Return)});
    EXPECT_EQ(s.readLine(), "ab");
    EXPECT_EQ(s.drawn(), "ab\b\bab \b\b\b\n");  // Head alone: no Escape
  }
  {
    // Windows gives Alt+x as one key event: no Escape before it.
    FakeSession s;
    s.batch(Keys{{'x', 'X', Alt}, EnterKey});
    EXPECT_EQ(s.readLine(), "x");
  }
}

TEST(ModifiedMap, AnEscapeThatEndsTheLineLeavesTheKeyForTheNextRead) {
  ScopedBinding<Char> escape(KeyMap, 0x1B, KeyFuncEnter);
  FakeSession s;
  s.console.batches.push_back({afterEscape('x'), down('\r', vk::Return)});
  EXPECT_EQ(s.readLine(), "");
  EXPECT_EQ(s.readLine(), "x");
  EXPECT_EQ(s.drawn(), "\nx\n");
}

// Back to the start of the word before the cursor, with the public API alone.
KeyFuncResult wordBack(ReadLineBuffer& line) {
  std::ptrdiff_t i = line.Cursor();
  while (i > 0 && line.At(i - 1) == ' ') --i;
  while (i > 0 && line.At(i - 1) != ' ') --i;
  line.MoveCursor(i);
  return Continue;
}

TEST(PublicAccess, ACallersWordFunctionMovesAndScrollsThroughThePrimitive) {
  ScopedBinding<ModifiedKey> altB(ModifiedMap, ModifiedKey::Character(Alt, 'b'), wordBack);
  const KeyPress AltB{'b', 'B', Alt};
  LineSession line(text("one two  three"));
  line.drawn();
  line.press(AltB);
  EXPECT_EQ(line.drawn(), bs(5));
  EXPECT_EQ(line.state().cursor, 9);
  line.press(Keys{AltB, AltB, AltB});
  EXPECT_EQ(line.drawn(), bs(5) + bs(4));
  EXPECT_EQ(line.state().cursor, 0);
  EXPECT_EQ(line.b.At(0), 'o');
  EXPECT_EQ(line.b.At(-1), 0);
  EXPECT_EQ(line.b.At(14), 0);
  EXPECT_EQ(line.b.Length(), 14);

  // Left of the view, the view scrolls as Left does at its edge.
  LineSession wide(text(rep("word ", 30)));
  wide.press(AltB);
  EXPECT_EQ(wide.state(), (State{150, 145, 91, 60}));
  wide.press(times(12, AltB));
  EXPECT_EQ(wide.state(), (State{150, 85, 85, 60}));
}

}  // namespace
}  // namespace tamro::test
