// The Windows types the platform layer meets, in the 32-bit and the 64-bit
// build alike: handles grow with pointers, DWORD and the console's words do
// not, and the library's own types match what they are copied to and from.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "console.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

using detail::ConsoleMode;
using detail::InputRecord;

// Pointer-sized: a handle, a key function's result, a position in the line.
static_assert(sizeof(HANDLE) == sizeof(void*));
static_assert(std::is_same_v<KeyFuncResult, std::intptr_t>);
static_assert(sizeof(std::ptrdiff_t) == sizeof(void*));
static_assert(sizeof(SIZE_T) == sizeof(std::size_t));

// 32 bits in both builds (LLP64: long stays 32-bit too), so a length handed
// to the API is a DWORD that a std::size_t must be clipped to first.
static_assert(sizeof(DWORD) == 4 && std::is_unsigned_v<DWORD>);
static_assert(sizeof(long) == 4);
static_assert(std::is_same_v<ConsoleMode, std::uint32_t>, "a console mode word as DWORD holds it");

// A key event's fields as InputRecord keeps them, without loss: a UTF-16
// unit fits where the joined character goes.
static_assert(sizeof(KEY_EVENT_RECORD{}.uChar.UnicodeChar) <= sizeof(InputRecord::unicodeChar));
static_assert(sizeof(KEY_EVENT_RECORD{}.wRepeatCount) == sizeof(InputRecord::repeatCount));
static_assert(sizeof(KEY_EVENT_RECORD{}.wVirtualKeyCode) == sizeof(InputRecord::virtualKeyCode));
static_assert(sizeof(KEY_EVENT_RECORD{}.wVirtualKeyCode) == sizeof(KeyCode));
static_assert(sizeof(INPUT_RECORD{}.EventType) == sizeof(InputRecord::eventType));
static_assert(KEY_EVENT == detail::KeyEventType);
static_assert(sizeof(WCHAR) == sizeof(char16_t));

// The program runs as the build it was made for: a 64-bit build as a native
// 64-bit process, not under WoW64.
TEST(Win32Types, TheProcessIsAsWideAsTheBuild) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
#ifdef _WIN64
  EXPECT_EQ(sizeof(void*), 8u);
  EXPECT_FALSE(wow64);
#else
  EXPECT_EQ(sizeof(void*), 4u);
#endif
}

}  // namespace
}  // namespace tamro::test
