// Settings: everything a program sets on an editor, as one plain value. The
// editor keeps its current value behind a small lock (a setting may be
// changed from any thread); each read takes a copy when it starts and asks
// only that copy until it ends.
//
// Every setting is one row of TAMRO_SETTINGS below. A row makes the field of
// Settings, the editor's pair of calls (Editor::SetName and GetName, defined
// in editor.cpp) and the default editor's free pair (defined in
// default_editor.cpp); the calls are declared in the public headers by role.
// Adding a setting is its row, its declarations and its documentation.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "tamro/types.h"

namespace tamro::detail {

// The console columns of the view a line is shown in unless told otherwise.
inline constexpr int DefaultViewWidth = 60;

// What a Set call may be given: every value, or one it checks (and may
// bring into range). False refuses the value and nothing changes.
template <typename T>
constexpr bool acceptAny(T&) {
  return true;
}
inline bool acceptViewWidth(int& columns) { return columns == FitTerminal || columns >= MinViewWidth; }
inline bool acceptPromptWidth(int& columns) {
  columns = std::max(columns, 0);
  return true;
}
inline bool acceptLineCapacity(std::size_t& characters) { return characters >= 1 && characters <= MaxLineCapacity; }

// How long a lone ESC waits for the rest of a key unless told otherwise,
// and the longest it may be told to wait.
inline constexpr std::chrono::milliseconds DefaultKeySequenceTimeout{50};
inline constexpr std::chrono::milliseconds MaxKeySequenceTimeout{60000};
inline bool acceptKeySequenceTimeout(std::chrono::milliseconds& timeout) {
  return timeout.count() >= 1 && timeout <= MaxKeySequenceTimeout;
}

// How long a write may wait for the output (Console::boundWrites, set by
// each read as it starts); unset: for ever, until Stop.
using WriteBound = std::optional<std::chrono::milliseconds>;

// X(Name, field, type, Set's parameter type and name, initial value, Set's
//   result, check)
// clang-format off
#define TAMRO_SETTINGS(X)                                                                                                                            \
  X(WidthRule,               widthRule,          WidthRule,          WidthRule,           rule,       WidthRule::Fixed,    void, acceptAny)          \
  X(ViewWidth,               viewColumns,        int,                int,                 columns,    DefaultViewWidth,    bool, acceptViewWidth)    \
  X(PromptWidth,             printedPromptWidth, int,                int,                 columns,    0,                   void, acceptPromptWidth)  \
  X(BracketedPaste,          paste,              BracketedPaste,     BracketedPaste,      paste,      BracketedPaste::Off, void, acceptAny)          \
  X(ShortDrawing,            shortDrawing,       bool,               bool,                on,         false,               void, acceptAny)          \
  X(WidthProfile,            widthProfile,       WidthProfile,       const WidthProfile&, profile,    PerCodePointProfile, void, acceptAny)          \
  X(LineCapacity,            lineCapacity,       std::size_t,        std::size_t,         characters, DefaultLineCapacity, bool, acceptLineCapacity) \
  X(BellWhenFull,            bellWhenFull,       bool,               bool,                on,         false,               void, acceptAny)          \
  X(RedrawOnResize,          redrawOnResize,     bool,               bool,                on,         false,               void, acceptAny)          \
  X(CompletionSpace,         completionSpace,    bool,               bool,                on,         false,               void, acceptAny)          \
  X(HistorySkipLeadingSpace, historySkipSpace,   bool,               bool,                on,         false,               void, acceptAny)          \
  X(WriteBound,              writeBound,         detail::WriteBound, detail::WriteBound,  bound,      std::nullopt,        void, acceptAny)          \
  X(Newline,                 newline,            Newline,            Newline,             newline,    Newline::LF,         void, acceptAny)          \
  X(Telnet,                  telnet,             bool,               bool,                on,         false,               void, acceptAny)          \
  X(EditingMode,             editingMode,        EditingMode,        EditingMode,         mode,       EditingMode::Emacs,  void, acceptAny)          \
  X(ShowModeInPrompt,        showModeInPrompt,   bool,               bool,                on,         false,               void, acceptAny)          \
  X(ViInsModeString,         viInsModeString,    std::string,        const std::string&,  text,       "(ins)",             void, acceptAny)          \
  X(ViCmdModeString,         viCmdModeString,    std::string,        const std::string&,  text,       "(cmd)",             void, acceptAny)          \
  X(EmacsModeString,         emacsModeString,    std::string,        const std::string&,  text,       "@",                 void, acceptAny)          \
  X(HistoryHints,            historyHints,       bool,               bool,                on,         false,               void, acceptAny)          \
  X(Colour,                  colour,             ColourMode,         ColourMode,          mode,       ColourMode::Off,     void, acceptAny)          \
  X(PromptStyle,             promptStyle,        Style,              const Style&,        style,      Style{},             void, acceptAny)          \
  X(HintStyle,               hintStyle,          Style,              const Style&,        style,      Style{.dim = true},  void, acceptAny)          \
  X(DescriptionStyle,        descriptionStyle,   Style,              const Style&,        style,      Style{},             void, acceptAny)          \
  X(ContinuationPrompt,      continuationPrompt, std::string,        const std::string&,  prompt,     std::string(),       void, acceptAny)          \
  X(CompletionQueryItems,    completionQuery,    int,                int,                 items,      0,                   void, acceptAny)          \
  X(PageCompletions,         pageCompletions,    bool,               bool,                on,         false,               void, acceptAny)          \
  X(ShowAllIfAmbiguous,      showAllIfAmbiguous, bool,               bool,                on,         false,               void, acceptAny)          \
  X(CompletionIgnoreCase,    completionFoldCase, bool,               bool,                on,         false,               void, acceptAny)          \
  X(BellStyle,               bellStyle,          BellStyle,          BellStyle,           style,      BellStyle::Audible,  void, acceptAny)          \
  X(KeySequenceTimeout,      keySequenceTimeout, std::chrono::milliseconds, std::chrono::milliseconds, timeout, DefaultKeySequenceTimeout, bool, acceptKeySequenceTimeout) \
  X(JumpScroll,              jumpScroll,         bool,               bool,                on,         false,               void, acceptAny)
// clang-format on

struct Settings {
#define TAMRO_SETTING_FIELD(Name, field, Type, Param, param, initial, Result, accept) Type field = initial;
  TAMRO_SETTINGS(TAMRO_SETTING_FIELD)
#undef TAMRO_SETTING_FIELD
};

// Calls `f(name, field)` for every setting, in the list's order: `name` is
// the setting's name in its Set and Get calls, `field` a pointer to its
// member of Settings.
template <typename F>
void forEachSetting(F&& f) {
#define TAMRO_SETTING_VISIT(Name, field, Type, Param, param, initial, Result, accept) f(#Name, &Settings::field);
  TAMRO_SETTINGS(TAMRO_SETTING_VISIT)
#undef TAMRO_SETTING_VISIT
}

// An editor's current settings, set and taken from any thread.
class SettingsValue {
 public:
  explicit SettingsValue(const Settings& initial) : value_(initial) {}

  Settings get() const {
    std::lock_guard hold(lock_);
    return value_;
  }
  // Sets `field` to `v` when `accept` takes it.
  template <typename T, typename Accept>
  bool set(T Settings::*field, std::type_identity_t<T> v, Accept accept) {
    if (!accept(v)) return false;
    std::lock_guard hold(lock_);
    value_.*field = v;
    return true;
  }
  template <typename T>
  void set(T Settings::*field, std::type_identity_t<T> v) {
    set(field, std::move(v), acceptAny<T>);
  }

 private:
  mutable std::mutex lock_;
  Settings value_;
};

// A Set call's result from whether its value was taken.
template <typename Result>
Result settingResult(bool taken) {
  if constexpr (!std::is_void_v<Result>) return taken;
}

}  // namespace tamro::detail
