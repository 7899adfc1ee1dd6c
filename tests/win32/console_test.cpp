// The Windows platform layer through the real console API: input records
// written into the console input are read back by GetKey and ReadLine, text
// printed to the console is read back from the screen buffer, and the demo
// runs as a child process with its standard input a file, a pipe, the
// console or nothing, and its output in a file.
//
// Needs a real console (under Wine: run inside a pseudo-terminal). Takes the
// demo's path as its first argument.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_console.h"
#include "tamro/getch.h"
#include "tamro/readline.h"

namespace {

std::wstring g_demo;

HANDLE conin() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE conout() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// The mode a user's console would be in: line input with echo.
constexpr DWORD UserMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

DWORD consoleMode() {
  DWORD mode = 0xDEAD;
  GetConsoleMode(conin(), &mode);
  return mode;
}

DWORD pendingEvents() {
  DWORD n = 0;
  GetNumberOfConsoleInputEvents(conin(), &n);
  return n;
}

INPUT_RECORD key(wchar_t ch, WORD vk, bool down = true) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  return r;
}

WORD codeOf(wchar_t c) { return c == L'\r' ? VK_RETURN : tamro::test::codeOf(c); }

// Key down and key up for each character.
std::vector<INPUT_RECORD> typed(std::wstring_view s) {
  std::vector<INPUT_RECORD> r;
  for (wchar_t c : s) {
    r.push_back(key(c, codeOf(c)));
    r.push_back(key(c, codeOf(c), false));
  }
  return r;
}

using tamro::test::operator+;

const std::vector<INPUT_RECORD> Left = {key(0, VK_LEFT), key(0, VK_LEFT, false)};

INPUT_RECORD otherEvent(WORD type) {
  INPUT_RECORD r = {};
  r.EventType = type;
  switch (type) {
    case MOUSE_EVENT:
      r.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
      break;
    case WINDOW_BUFFER_SIZE_EVENT:
      r.Event.WindowBufferSizeEvent.dwSize = {80, 25};
      break;
    case FOCUS_EVENT:
      r.Event.FocusEvent.bSetFocus = TRUE;
      break;
    case MENU_EVENT:
      r.Event.MenuEvent.dwCommandId = 1;
      break;
  }
  return r;
}

void put(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(conin(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

// Every test starts from an empty console input in the user's mode, and
// leaves no key behind for the next one.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(conin(), &mode)) << "standard input is not a console";
    FlushConsoleInputBuffer(conin());
    ASSERT_TRUE(SetConsoleMode(conin(), UserMode));
  }
  void TearDown() override { EXPECT_EQ(pendingEvents(), 0u); }
};

TEST_F(Console, KeepsKeyDownsAndDropsEverythingElse) {
  put({otherEvent(MOUSE_EVENT), key(L'a', 'A'), key(L'a', 'A', false), otherEvent(FOCUS_EVENT),
       otherEvent(WINDOW_BUFFER_SIZE_EVENT), otherEvent(MENU_EVENT), key(0, VK_SHIFT), key(0, VK_SHIFT, false),
       key(L'b', 'B')});
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{'a', 'A'}));
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{0, VK_SHIFT}));
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{'b', 'B'}));
}

TEST_F(Console, ReadsTenRecordsAtATime) {
  std::vector<INPUT_RECORD> twelve;
  for (wchar_t c = L'a'; c < L'a' + 12; ++c) twelve.push_back(key(c, codeOf(c)));
  put(twelve);
  EXPECT_EQ(tamro::GetKey().unicode, 'a');
  EXPECT_EQ(pendingEvents(), 2u);  // the other nine wait in the library
  for (wchar_t c = L'b'; c < L'a' + 12; ++c) EXPECT_EQ(tamro::GetKey().unicode, c);
}

TEST_F(Console, SurrogatePairs) {
  std::vector<INPUT_RECORD> nine(9, key(L'x', 'X'));
  struct {
    const char* name;
    std::vector<INPUT_RECORD> records;
    std::vector<tamro::KeyPress> keys;
  } cases[] = {
      {"a pair", {key(0xD83D, 0), key(0xD83D, 0, false), key(0xDE00, 0)}, {{0x1F600, 0}}},
      {"a pair across two reads", nine + std::vector{key(0xD83D, 0), key(0xDE00, 0)},
       std::vector<tamro::KeyPress>(9, {'x', 'X'}) + std::vector<tamro::KeyPress>{{0x1F600, 0}}},
      {"a lone high unit", {key(0xD83D, 'A'), key(L'b', 'B')}, {{0xFFFD, 'A'}, {'b', 'B'}}},
      {"a lone low unit", {key(0xDE00, 'A'), key(L'b', 'B')}, {{0xFFFD, 'A'}, {'b', 'B'}}},
  };
  for (auto& c : cases) {
    put(c.records);
    for (const tamro::KeyPress& k : c.keys) EXPECT_EQ(tamro::GetKey(), k) << c.name;
  }
}

TEST_F(Console, ReadLineEditsAndKeepsWhatItReadAhead) {
  std::vector<INPUT_RECORD> ten;  // two lines in one read, key downs only
  for (wchar_t c : std::wstring_view(L"ab\0c\rnext\r", 10)) ten.push_back(c ? key(c, codeOf(c)) : key(0, VK_LEFT));
  put(ten);
  EXPECT_EQ(tamro::ReadLine(), "acb");
  EXPECT_EQ(pendingEvents(), 0u);  // the second line came with the first
  EXPECT_EQ(tamro::ReadLine(), "next");
  put(typed(L"xy\r"));
  EXPECT_EQ(tamro::GetKey().unicode, 'x');
  EXPECT_EQ(tamro::ReadLine(), "y");
}

// A held key may come as one record with a repeat count: the key that many times.
TEST_F(Console, ARepeatCountIsTheKeyPressedThatOften) {
  INPUT_RECORD held = key(L'x', 'X');
  held.Event.KeyEvent.wRepeatCount = 3;
  put({held, key(L'\r', VK_RETURN)});
  EXPECT_EQ(tamro::ReadLine(), "xxx");
}

TEST_F(Console, ModifiersComeFromTheControlKeyState) {
  using tamro::Modifiers;
  auto held = [](INPUT_RECORD r, DWORD state) {
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
  };
  put({held(key(L'b', 'B'), LEFT_ALT_PRESSED), held(key(0, VK_LEFT), RIGHT_CTRL_PRESSED | SHIFT_PRESSED),
       held(key(L'x', 'X'), NUMLOCK_ON | CAPSLOCK_ON | ENHANCED_KEY),
       held(key(L'@', '2'), RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)});
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{'b', 'B', Modifiers::Alt}));
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{0, VK_LEFT, Modifiers::Ctrl | Modifiers::Shift}));
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{'x', 'X'}));
  EXPECT_EQ(tamro::GetKey(), (tamro::KeyPress{'@', '2', Modifiers::Alt | Modifiers::Ctrl}));

  // Alt+b inserts b unless the modified-key table binds it.
  put({held(key(L'b', 'B'), LEFT_ALT_PRESSED), key(L'\r', VK_RETURN)});
  EXPECT_EQ(tamro::ReadLine(), "b");
  tamro::ModifiedMap[tamro::ModifiedKey::Character(Modifiers::Alt, 'b')] = tamro::KeyFuncHead;
  put(typed(L"ab") + std::vector{held(key(L'b', 'B'), LEFT_ALT_PRESSED), key(L'c', 'C'), key(L'\r', VK_RETURN)});
  EXPECT_EQ(tamro::ReadLine(), "cab");
  tamro::ModifiedMap.erase(tamro::ModifiedKey::Character(Modifiers::Alt, 'b'));
}

// The line-end functions from console keys (cancel on Ctrl+X here: a Ctrl+C
// put into the input before key mode is on would interrupt the program),
// and Up recalling a history entry saved to a file with a UTF-8 name and
// loaded again.
TEST_F(Console, LineEndsAndHistoryFromConsoleKeys) {
  tamro::KeyMap[0x18] = tamro::KeyFuncCancel;
  tamro::KeyMap[0x04] = tamro::KeyFuncEndOfInput;
  tamro::ZeroMap[VK_UP] = tamro::KeyFuncHistoryBack;
  put(typed(L"ab") + std::vector{key(0x18, 'X'), key(0x04, 'D')});
  EXPECT_EQ(tamro::GetLine("> "), (tamro::LineResult{"", tamro::LineEnd::Cancelled}));
  EXPECT_EQ(tamro::GetLine("> "), (tamro::LineResult{"", tamro::LineEnd::InputEnded}));

  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  std::wstring wide = std::wstring(dir) + L"tamro-h\u00E9\u4E00.txt";
  std::string path;
  for (char16_t c : std::u16string(wide.begin(), wide.end())) {
    if (c < 0x80) {
      path += static_cast<char>(c);
    } else if (c < 0x800) {
      path += static_cast<char>(0xC0 | (c >> 6));
      path += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      path += static_cast<char>(0xE0 | (c >> 12));
      path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      path += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  tamro::ClearHistory();
  tamro::AddHistory("first");
  tamro::AddHistory("second");
  EXPECT_TRUE(tamro::SaveHistory(path));
  tamro::ClearHistory();
  tamro::HistoryFileResult loaded = tamro::LoadHistory(path);
  EXPECT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.entries, 2u);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(wide.c_str());
  put({key(0, VK_UP), key(0, VK_UP), key(L'\r', VK_RETURN)});
  EXPECT_EQ(tamro::GetLine("> ").text, "first");

  tamro::KeyMap.erase(0x18);
  tamro::KeyMap[0x04] = tamro::KeyFuncDelete;
  tamro::ZeroMap.erase(VK_UP);
  tamro::ClearHistory();
}

// The tables this program binds keys in are the ones the library reads, also
// when the library is tamro.dll: the program sees the library's defaults
// (the same function addresses), and ReadLine honours the program's bindings.
TEST_F(Console, BindingsMadeHereReachReadLine) {
  EXPECT_EQ(tamro::KeyMap.lookup(0x01), &tamro::KeyFuncHead);  // Ctrl+A
  EXPECT_EQ(tamro::ZeroMap.lookup(VK_LEFT), &tamro::KeyFuncBackword);
  tamro::KeyMap[L'\t'] = tamro::KeyFuncEnter;
  tamro::ZeroMap[VK_UP] = tamro::KeyFuncHead;
  put(typed(L"bc") + std::vector{key(0, VK_UP)} + typed(L"a\t"));
  std::string line = tamro::ReadLine();
  tamro::KeyMap.erase(L'\t');
  tamro::ZeroMap.erase(VK_UP);
  EXPECT_EQ(line, "abc");
}

// Puts a key into the console input once the console is in key mode, which
// it must be while GetKey waits.
DWORD WINAPI typeInKeyMode(void* seen) {
  DWORD mode = 0xDEAD;
  for (int i = 0; i < 500 && mode != 0; ++i) {
    Sleep(10);
    GetConsoleMode(conin(), &mode);
  }
  *static_cast<DWORD*>(seen) = mode;
  INPUT_RECORD k = key(L'k', 'K');
  DWORD written = 0;
  WriteConsoleInputW(conin(), &k, 1, &written);
  return 0;
}

TEST_F(Console, KeyModeOnlyWhileReading) {
  for (DWORD user : {UserMode, DWORD{ENABLE_PROCESSED_INPUT}}) {
    ASSERT_TRUE(SetConsoleMode(conin(), user));
    DWORD seen = 0xDEAD;
    HANDLE t = CreateThread(nullptr, 0, typeInKeyMode, &seen, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tamro::GetKey().unicode, 'k');
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(seen, 0u) << "mode while reading";
    EXPECT_EQ(consoleMode(), user) << "mode after the read";
  }
}

// Ctrl+C events that reached the program's own handler.
volatile LONG g_ctrlC = 0;

BOOL WINAPI countCtrlC(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  InterlockedIncrement(&g_ctrlC);
  return TRUE;
}

// Raises CTRL_C_EVENT once the console is in key mode, then types "c" and
// Enter (a thread's start routine).
DWORD WINAPI ctrlCInKeyMode(void*) {
  DWORD mode = 0xDEAD;
  for (int i = 0; i < 500 && mode != 0; ++i) {
    Sleep(10);
    GetConsoleMode(conin(), &mode);
  }
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  Sleep(300);
  put(typed(L"c\r"));
  return 0;
}

// Ctrl+C while a line is read is the Ctrl+C key (bound to cancel here), also
// where it comes as CTRL_C_EVENT, as under Wine in a terminal, whose driver
// makes it SIGINT: the program's handler does not see it. Between reads the
// event is the program's. (Wine 8 cannot raise CTRL_BREAK_EVENT, which the
// library always passes on.)
TEST_F(Console, CtrlCWhileReadingIsAKey) {
  ASSERT_TRUE(SetConsoleCtrlHandler(countCtrlC, TRUE));
  tamro::KeyMap[0x03] = tamro::KeyFuncCancel;
  g_ctrlC = 0;
  put(typed(L"ab"));
  HANDLE t = CreateThread(nullptr, 0, ctrlCInKeyMode, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  tamro::LineResult line = tamro::GetLine("> ");
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(line, (tamro::LineResult{"", tamro::LineEnd::Cancelled}));
  if (line.end == tamro::LineEnd::Cancelled) {
    EXPECT_EQ(tamro::ReadLine(), "c");
  }
  EXPECT_EQ(g_ctrlC, 0);

  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  for (int i = 0; i < 100 && g_ctrlC == 0; ++i) Sleep(10);  // the handler runs on a thread of its own
  EXPECT_EQ(g_ctrlC, 1);
  tamro::KeyMap.erase(0x03);
  SetConsoleCtrlHandler(countCtrlC, FALSE);
}

// The characters on the screen from `at` to the end of its row.
std::wstring screenFrom(COORD at) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(conout(), &info)) return L"?";
  std::wstring row(static_cast<std::size_t>(info.dwSize.X - at.X), L' ');
  DWORD got = 0;
  ReadConsoleOutputCharacterW(conout(), row.data(), static_cast<DWORD>(row.size()), at, &got);
  row.resize(got);
  return row.substr(0, row.find_last_not_of(L' ') + 1);
}

COORD cursor() {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(conout(), &info);
  return info.dwCursorPosition;
}

// Writes the records `p` points to into the console's input one at a time,
// 2 ms apart, as a person types (a thread's start routine).
DWORD WINAPI typeSlowly(void* p) {
  const auto& keys = *static_cast<const std::vector<INPUT_RECORD>*>(p);
  for (const INPUT_RECORD& r : keys) {
    Sleep(2);
    DWORD written = 0;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &written);
  }
  return 0;
}

// An editor of the program's own, read from the program's own
// WaitForMultipleObjects loop with a timer in it, gives the lines GetLine
// gives and leaves the screen as GetLine leaves it.
TEST_F(Console, AWaitLoopGivesWhatGetLineGives) {
  const std::vector<INPUT_RECORD> keys = typed(L"ab") + Left + typed(L"c\rtwo\r");
  COORD at = cursor();
  put(keys);
  std::vector<tamro::LineResult> waited = {tamro::GetLine("> "), tamro::GetLine("> ")};
  std::wstring waitedRows = screenFrom(at) + L"|" + screenFrom({0, static_cast<SHORT>(at.Y + 1)});

  tamro::Editor e(reinterpret_cast<tamro::NativeHandle>(conin()), reinterpret_cast<tamro::NativeHandle>(conout()));
  HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  ASSERT_NE(timer, nullptr);
  LARGE_INTEGER due;
  due.QuadPart = -10000;  // 1 ms, then every 5 ms
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 5, nullptr, nullptr, FALSE));
  HANDLE typist = CreateThread(nullptr, 0, typeSlowly, const_cast<std::vector<INPUT_RECORD>*>(&keys), 0, nullptr);
  ASSERT_NE(typist, nullptr);
  at = cursor();
  std::vector<tamro::LineResult> fed;
  int ticks = 0;
  e.StartLine("> ");
  while (fed.size() < 2) {
    HANDLE handles[2] = {reinterpret_cast<HANDLE>(e.WaitHandle()), timer};
    auto wake = e.WakeIn();
    DWORD r = WaitForMultipleObjects(2, handles, FALSE, wake ? static_cast<DWORD>(wake->count()) : INFINITE);
    if (r == WAIT_OBJECT_0 + 1) ++ticks;
    while (auto line = e.Feed()) {
      fed.push_back(*line);
      if (fed.size() < 2) e.StartLine("> ");
    }
  }
  WaitForSingleObject(typist, INFINITE);
  CloseHandle(typist);
  // The last Enter's key-up may come after its line ended: nothing else is left.
  while (pendingEvents() > 0) {
    INPUT_RECORD r{};
    DWORD n = 0;
    ASSERT_TRUE(ReadConsoleInputW(conin(), &r, 1, &n));
    EXPECT_TRUE(r.EventType == KEY_EVENT && !r.Event.KeyEvent.bKeyDown);
  }
  CancelWaitableTimer(timer);
  CloseHandle(timer);
  EXPECT_EQ(fed, waited);
  EXPECT_EQ(screenFrom(at) + L"|" + screenFrom({0, static_cast<SHORT>(at.Y + 1)}), waitedRows);
  EXPECT_GT(ticks, 0);
}

TEST_F(Console, WritesUtf16ToTheScreen) {
  COORD at = cursor();
  tamro::Print("Result=\xC3\xA9\xE2\x82\xAC!\n");  // é €
  EXPECT_EQ(screenFrom(at), L"Result=\u00E9\u20AC!");
}

TEST_F(Console, TheEditedLineAsTheScreenShowsIt) {
  put(typed(L"ab") + Left + typed(L"c\r"));
  COORD at = cursor();
  EXPECT_EQ(tamro::ReadLine(), "acb");
  EXPECT_EQ(screenFrom(at), L"acb");
}

// Sets the display settings for one test and puts the defaults back after it.
struct DisplaySettings {
  DisplaySettings(tamro::WidthRule rule, int view) {
    tamro::SetWidthRule(rule);
    tamro::SetViewWidth(view);
  }
  DisplaySettings(const DisplaySettings&) = delete;
  DisplaySettings& operator=(const DisplaySettings&) = delete;
  ~DisplaySettings() {
    tamro::SetWidthRule(tamro::WidthRule::Fixed);
    tamro::SetViewWidth(60);
  }
};

TEST_F(Console, TheTerminalRuleCountsAmbiguousCharactersOneColumn) {
  // The console draws é in one column: Backspace and e leave "cafe" on the
  // screen, and a mark typed after e moves and deletes with it.
  DisplaySettings settings(tamro::WidthRule::Terminal, 60);
  const std::vector<INPUT_RECORD> backspace = {key(0x08, VK_BACK), key(0x08, VK_BACK, false)};
  put(typed(L"caf\u00E9") + backspace + typed(L"e\r"));
  COORD at = cursor();
  EXPECT_EQ(tamro::ReadLine(), "cafe");
  EXPECT_EQ(screenFrom(at), L"cafe");
  put(typed(L"xe\u0301") + Left + backspace + typed(L"\r"));
  EXPECT_EQ(tamro::ReadLine(), "e\xCC\x81");
}

TEST_F(Console, AFittedViewTakesTheWindowsWidth) {
  DisplaySettings settings(tamro::WidthRule::Terminal, tamro::FitTerminal);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(conout(), &info));
  int window = info.srWindow.Right - info.srWindow.Left + 1;
  ASSERT_GE(window, 10);
  std::wstring line;
  for (int i = 0; i < window + 20; ++i) line += static_cast<wchar_t>(L'a' + i % 26);
  tamro::Print("\n");
  put(typed(line + L"\r"));
  COORD at = cursor();
  EXPECT_EQ(tamro::ReadLine().size(), line.size());
  // The view is one column narrower than the window, and text ends before
  // its last column: the row shows the end of the line and never wraps.
  std::wstring shown = line.substr(line.size() - static_cast<std::size_t>(window - 2));
  EXPECT_EQ(screenFrom(at), shown);
  EXPECT_EQ(screenFrom({0, static_cast<SHORT>(at.Y + 1)}), L"");
}

// The kill, yank and word keys from key events whose control-key state
// holds Alt or Ctrl, as a Windows console delivers them.
TEST_F(Console, KillAndWordKeysFromKeyEvents) {
  using tamro::Modifiers;
  using MK = tamro::ModifiedKey;
  auto held = [](INPUT_RECORD r, DWORD state) {
    r.Event.KeyEvent.dwControlKeyState = state;
    return std::vector<INPUT_RECORD>{r,
                                     key(r.Event.KeyEvent.uChar.UnicodeChar, r.Event.KeyEvent.wVirtualKeyCode, false)};
  };
  tamro::BindKillKeys();
  tamro::BindWordKeys();
  put(typed(L"one two three") + held(key(L'b', 'B'), LEFT_ALT_PRESSED) +  // to "three"
      held(key(0, VK_LEFT), RIGHT_CTRL_PRESSED) +                         // to "two"
      held(key(L'd', 'D'), LEFT_ALT_PRESSED) +                            // kills "two"
      held(key(0, VK_RIGHT), LEFT_CTRL_PRESSED) +                         // past "three"
      held(key(0x19, 'Y'), LEFT_CTRL_PRESSED) + typed(L".x") +            // yanks "two"
      held(key(0x08, VK_BACK), LEFT_ALT_PRESSED) + typed(L"\r"));         // kills "x"
  COORD at = cursor();
  EXPECT_EQ(tamro::ReadLine(), "one  threetwo.");
  EXPECT_EQ(screenFrom(at), L"one  threetwo.");
  for (tamro::Char c : {0x0B, 0x15, 0x17, 0x19}) tamro::KeyMap.erase(c);
  for (MK k :
       {MK::Character(Modifiers::Alt, 'd'), MK::Character(Modifiers::Alt, 'D'), MK::Character(Modifiers::Alt, 0x08),
        MK::Character(Modifiers::Alt, 'b'), MK::Character(Modifiers::Alt, 'B'), MK::Character(Modifiers::Alt, 'f'),
        MK::Character(Modifiers::Alt, 'F'), MK::Code(Modifiers::Ctrl, VK_LEFT), MK::Code(Modifiers::Ctrl, VK_RIGHT)})
    tamro::ModifiedMap.erase(k);
}

// The list a second Tab shows, on the console's screen: the prompt and the
// line, the candidates on the row below, then the prompt and the line again.
TEST_F(Console, CompletionListOnTheScreen) {
  tamro::SetCompletion([](std::string_view, std::size_t) {
    return std::vector<std::string>{"help", "hello", "history", "quit"};
  });
  put(typed(L"h\t\t\r"));
  EXPECT_EQ(tamro::ReadLine("> "), "h");
  COORD end = cursor();  // at the start of the row after the line
  ASSERT_GE(end.Y, 3);
  EXPECT_EQ(screenFrom({0, static_cast<SHORT>(end.Y - 3)}), L"> h");
  EXPECT_EQ(screenFrom({0, static_cast<SHORT>(end.Y - 2)}), L"hello    help     history  quit");
  EXPECT_EQ(screenFrom({0, static_cast<SHORT>(end.Y - 1)}), L"> h");
  tamro::SetCompletion(nullptr);
}

// ---- The demo as a child process ----

struct Child {
  DWORD exitCode = 0;
  std::string output;
  bool finished = false;
};

std::wstring tempFile() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"tam", 0, path);
  return path;
}

HANDLE inheritable(HANDLE h) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

HANDLE fileHolding(const std::string& bytes) {
  std::wstring path = tempFile();
  HANDLE w = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(w, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(w);
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

// Runs `program` with `input` as standard input (a handle the child may
// inherit) and its output in a file; `feed` runs while it does. Gives up
// after ten seconds: the child must neither hang nor spin at end of input.
template <typename Feed>
Child run(const std::wstring& program, const std::wstring& args, HANDLE input, Feed feed) {
  Child c;
  std::wstring outPath = tempFile();
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = input;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi = {};
  std::wstring command = L"\"" + program + L"\" " + args;
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(out);
    return c;
  }
  CloseHandle(out);
  feed(pi);
  c.finished = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  if (!c.finished) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &c.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  HANDLE r = CreateFileW(outPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0) c.output.append(buf, n);
  CloseHandle(r);
  return c;
}

Child run(const std::wstring& program, const std::wstring& args, HANDLE input) {
  return run(program, args, input, [](const PROCESS_INFORMATION&) {});
}

// What the demo prints, prompt to result, for the echoed line and its result.
std::string demoOutput(const std::string& echo, const std::string& result) {
  return "tamro.ReadLine>" + echo + "\nResult=" + result + "\n";
}

const std::string Keys = "ab\x1b[Dc\r";  // a, b, Left, c, Enter as a terminal sends them
const std::string KeysEcho = "ab\bcb\b";

TEST(RedirectedInput, FilesAndNothing) {
  const std::string utf8 = "\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80";  // é 一 😀
  struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"keys", Keys, demoOutput(KeysEcho, "acb")},
      {"UTF-8 text, written unchanged", utf8 + "\r", demoOutput(utf8, utf8)},
      {"no Enter before the end", "ab", demoOutput("ab", "ab")},
      {"an empty file", "", demoOutput("", "")},
  };
  for (auto& c : cases) {
    HANDLE in = fileHolding(c.input);
    Child r = run(g_demo, L"", in);
    CloseHandle(in);
    EXPECT_TRUE(r.finished) << c.name;
    EXPECT_EQ(r.exitCode, 0u) << c.name;
    EXPECT_EQ(r.output, c.expected) << c.name;
  }

  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  for (HANDLE in : {nul, INVALID_HANDLE_VALUE}) {
    Child r = run(g_demo, L"", in);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.output, demoOutput("", ""));
  }
  CloseHandle(nul);
}

// A pipe fed in pieces: an escape sequence split across writes, one that
// stops for longer than the escape timeout (a lone Escape, which the editor
// ignores, then text), and the writer going away without Enter.
TEST(RedirectedInput, Pipe) {
  struct {
    const char* name;
    std::vector<std::string> pieces;
    DWORD pauseMs;
    std::string expected;
  } cases[] = {
      {"keys in one write", {Keys}, 0, demoOutput(KeysEcho, "acb")},
      {"one byte at a time", {"a", "b", "\x1b", "[", "D", "c", "\r"}, 5, demoOutput(KeysEcho, "acb")},
      {"a pause after ESC", {"ab\x1b", "[Dc\r"}, 300, demoOutput("ab[Dc", "ab[Dc")},
      {"the writer leaves", {"ab"}, 0, demoOutput("ab", "ab")},
  };
  for (auto& c : cases) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
    SetHandleInformation(w, HANDLE_FLAG_INHERIT, 0);
    Child child = run(g_demo, L"", r, [&](const PROCESS_INFORMATION&) {
      CloseHandle(r);
      for (const std::string& p : c.pieces) {
        DWORD n = 0;
        WriteFile(w, p.data(), static_cast<DWORD>(p.size()), &n, nullptr);
        Sleep(c.pauseMs);
      }
      CloseHandle(w);
    });
    EXPECT_TRUE(child.finished) << c.name;
    EXPECT_EQ(child.output, c.expected) << c.name;
  }
}

// Reads a line, then with ReadFile what the input still holds: the child of
// the test below.
int restChild() {
  std::string line = tamro::ReadLine();
  std::string rest;
  char buf[256];
  DWORD n = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) rest.append(buf, n);
  tamro::Print("line=" + line + " rest=" + rest + "\n");
  return 0;
}

// The editor reads no further than the Enter that ends the line: what comes
// after it stays in the file or pipe for the program's own read (a CR LF's
// LF too, as on POSIX).
TEST(RedirectedInput, TheRestStaysForTheNextReader) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"CR", "abc\rrest", "abc\nline=abc rest=rest\n"},
      {"LF", "abc\nrest\n", "abc\nline=abc rest=rest\n\n"},
      {"CR LF", "abc\r\nrest", "abc\nline=abc rest=\nrest\n"},
      {"keys and UTF-8", Keys + "\xC3\xA9\xE4\xB8\x80", KeysEcho + "\nline=acb rest=\xC3\xA9\xE4\xB8\x80\n"},
  };
  for (auto& c : cases) {
    HANDLE in = fileHolding(c.input);
    Child fromFile = run(self, L"--rest", in);
    CloseHandle(in);
    EXPECT_TRUE(fromFile.finished) << c.name;
    EXPECT_EQ(fromFile.output, c.expected) << c.name << ", from a file";

    // A pipe empty when the child starts, then written at once: the first
    // byte waits on the reader thread, the others are there to be read.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
    SetHandleInformation(w, HANDLE_FLAG_INHERIT, 0);
    Child fromPipe = run(self, L"--rest", r, [&](const PROCESS_INFORMATION&) {
      CloseHandle(r);
      Sleep(100);
      DWORD n = 0;
      WriteFile(w, c.input.data(), static_cast<DWORD>(c.input.size()), &n, nullptr);
      CloseHandle(w);
    });
    EXPECT_TRUE(fromPipe.finished) << c.name;
    EXPECT_EQ(fromPipe.output, c.expected) << c.name << ", from a pipe";
  }
}

// Keys from the console, output to a file: the bytes go out with WriteFile.
TEST_F(Console, DemoWithOutputInAFile) {
  put(typed(L"ab") + Left + typed(L"c\r"));
  HANDLE in = inheritable(conin());
  Child r = run(g_demo, L"", in);
  CloseHandle(in);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(r.output, demoOutput(KeysEcho, "acb"));
  EXPECT_EQ(consoleMode(), UserMode);
}

// A console input handle that goes away is the end of input, not a spin.
int closedConsoleChild() {
  tamro::Print("");  // the console object takes the handle now
  CloseHandle(conin());
  std::string line = tamro::ReadLine();
  tamro::Print(line + (tamro::InputEnded() ? "ended" : "") + (tamro::GetKey().unicode == '\r' ? "\n" : "?\n"));
  return 0;
}

TEST_F(Console, ClosedConsoleHandleEndsInput) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  HANDLE in = inheritable(conin());
  Child r = run(self, L"--closed-console", in);
  CloseHandle(in);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.output, "\nended\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--closed-console") return closedConsoleChild();
  if (argc > 1 && std::string(argv[1]) == "--rest") return restChild();
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DEMO.exe [gtest options]\n", argv[0]);
    return 2;
  }
  std::string demo = argv[1];
  for (char& ch : demo)
    if (ch == '/') ch = '\\';
  g_demo.assign(demo.begin(), demo.end());
  return RUN_ALL_TESTS();
}
