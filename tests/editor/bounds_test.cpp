// Every public key function on a default-constructed buffer, whose view is
// zero columns wide, stays inside the 256 cells and keeps the cursor and
// the view in order (the sanitizer build also checks every cell index).
#include <gtest/gtest.h>

#include "support.h"

namespace tamro::test {
namespace {

// A default-constructed buffer (view width 0), drawing into an in-memory
// editor rather than the process's console.
struct DefaultLine : FakeSession {
  detail::Read owner{editor};  // a read that never set the view up
  ReadLineBuffer b;
  DefaultLine(std::string_view s, bool cursorAtEnd) {
    detail::EditBuffer& a = detail::edit(b);
    a.owner = &owner;
    b.InsertString(0, s);
    if (cursorAtEnd) a.cursor = a.length;
  }
};

TEST(Bounds, EachKeyFunctionOnADefaultBuffer) {
  const struct {
    const char* name;
    KeyFunc func;
  } funcs[] = {
      {"Pass", KeyFuncPass},
      {"Enter", KeyFuncEnter},
      {"InsertSelf", KeyFuncInsertSelf},
      {"Head", KeyFuncHead},
      {"Backword", KeyFuncBackword},
      {"Tail", KeyFuncTail},
      {"Forward", KeyFuncForward},
      {"BackSpace", KeyFuncBackSpace},
      {"Delete", KeyFuncDelete},
      {"KillToEnd", KeyFuncKillToTail},
      {"KillToStart", KeyFuncKillToHead},
      {"KillSpaceWordBefore", KeyFuncKillSpaceWordBack},
      {"KillWordAfter", KeyFuncKillWordForward},
      {"KillWordBefore", KeyFuncKillWordBack},
      {"Yank", KeyFuncYank},
      {"WordBack", KeyFuncWordBack},
      {"WordForward", KeyFuncWordForward},
      {"Complete", KeyFuncComplete},
  };
  const std::string lines[] = {"", "abc", rep("a", 255), rep(W, 255), rep("a" + W + Acute, 85)};
  for (const auto& f : funcs) {
    for (const std::string& s : lines) {
      for (bool atEnd : {false, true}) {
        DefaultLine line(s, atEnd);
        // Something to yank, and candidates that grow the line.
        line.editor.kills.kill(detail::decodeUtf8("y " + W), detail::KillBuffer::Side::After, false);
        line.complete([](std::string_view, std::size_t) { return std::vector<std::string>{"ab", "abc" + W, "ab d"}; });
        detail::EditBuffer& a = detail::edit(line.b);
        ASSERT_EQ(a.viewwidth, 0);
        for (int i = 0; i < 300; ++i) {
          a.unicode = i % 2 ? 0x4E00 : 'x';  // what InsertSelf inserts: wide, then narrow
          f.func(line.b);
          ASSERT_TRUE(0 <= a.viewstart && a.viewstart <= a.cursor && a.cursor <= a.length && a.length <= 255)
              << f.name << " on " << s.size() << " bytes, call " << i << ": viewstart " << a.viewstart << ", cursor "
              << a.cursor << ", length " << a.length;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tamro::test
