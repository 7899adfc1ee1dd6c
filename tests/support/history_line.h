// A line being edited on a session with a history, and the history keys
// bound for one test: what the history key and search tests type on.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "fake_console.h"
#include "prompt.h"

namespace tamro::test {

// The history keys bound as BindAll binds them, for one test.
struct HistoryBindings {
  ScopedBinding<KeyCode> up{ZeroMap, vk::Up, KeyFuncHistoryBack};
  ScopedBinding<KeyCode> down{ZeroMap, vk::Down, KeyFuncHistoryForward};
  ScopedBinding<Char> ctrlP{KeyMap, 0x10, KeyFuncHistoryBack};
  ScopedBinding<Char> ctrlN{KeyMap, 0x0E, KeyFuncHistoryForward};
  ScopedBinding<Char> ctrlR{KeyMap, 0x12, KeyFuncSearchBack};
};

// A line after `prompt` on a session with `entries` in its history; what
// it draws also goes to a screen.
struct HistoryLine : LineSession {
  FixedScreen screen;
  HistoryLine(std::initializer_list<std::string_view> entries, std::string_view prompt = "") {
    for (std::string_view e : entries) editor.history.add(e);
    detail::startPrompt(line, prompt);
    screen.feed(drawn());
  }
  std::string step(const Keys& keys) {
    press(keys);
    std::string bytes = drawn();
    screen.feed(bytes);
    return bytes;
  }
};

}  // namespace tamro::test
