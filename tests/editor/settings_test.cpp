// An editor's settings: one value, set and taken through the calls the
// settings list makes, and copied by each read when it starts.
#include <gtest/gtest.h>

#include <string>

#include "editor_settings.h"
#include "fake_console.h"

namespace tamro::test {
namespace {

// Every row of the list has its pair of calls on Editor and on the default
// editor, each Get gives what the list starts with (an editor of the
// program's own draws short), and a Set of that value is taken.
TEST(Settings, EveryRowHasItsCallsAndStartsAsListed) {
  Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; }, [](std::string_view) {});
  detail::Settings initial;
  initial.shortDrawing = true;
  std::vector<std::string> names;
#define TAMRO_SETTING_CHECK(Name, field, Type, Param, param, init, Result, accept) \
  EXPECT_EQ(e.Get##Name(), initial.field) << #Name;                                \
  e.Set##Name(e.Get##Name());                                                      \
  EXPECT_EQ(e.Get##Name(), initial.field) << #Name;                                \
  EXPECT_EQ(DefaultEditor().Get##Name(), Get##Name()) << #Name;                    \
  names.emplace_back(#Name);
  TAMRO_SETTINGS(TAMRO_SETTING_CHECK)
#undef TAMRO_SETTING_CHECK
  std::vector<std::string> walked;
  detail::forEachSetting([&](const char* name, auto) { walked.emplace_back(name); });
  EXPECT_EQ(walked, names);
}

// A setting changed while a line is read is the next read's: the read
// under way goes on with the settings it started with.
TEST(Settings, AReadKeepsTheSettingsItStartedWith) {
  ScriptedEditor s;
  ASSERT_TRUE(s.editor.SetLineCapacity(3));
  s.input = {"abcde"};
  s.ends = false;
  ASSERT_TRUE(s.editor.StartLine());
  EXPECT_FALSE(s.editor.Feed().has_value());
  ASSERT_TRUE(s.editor.SetLineCapacity(10));
  s.input = {"fg\r"};
  std::optional<LineResult> first = s.editor.Feed();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->text, "abc");
  s.input = {"abcde\r"};
  EXPECT_EQ(s.editor.GetLine().text, "abcde");
}

}  // namespace
}  // namespace tamro::test
