// The inputrc: GNU Readline's file of key bindings and variables, read as
// Readline reads it. Each line is a comment, a directive ($if, $else,
// $endif, $include), a `set` of a variable, or a key binding; a line not
// understood is reported with its file and line number and skipped whole.
#include "inputrc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "editor.h"
#include "files.h"
#include "named_keys.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"

namespace tamro::detail {

namespace {

// The version of Readline's inputrc that tamro reads: what `$if version`
// compares with.
constexpr int VersionMajor = 8;
// versionCondition folds the two numbers into major * 10 + minor, so 8.2 is compared as 82. The
// minor has to stay below 10 for that order to hold.
constexpr int VersionMinor = 2;
// How deep $include may nest: a file that includes itself stops there.
constexpr int MaxIncludeDepth = 16;

std::string lower(std::string_view s) {
  std::string r(s);
  // std::tolower is undefined for a negative value other than EOF, and a plain char may be
  // negative for bytes from 0x80 up, hence the cast to unsigned char first.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
bool same(std::string_view a, std::string_view b) { return lower(a) == lower(b); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
// The result is a view into the caller's characters, so it lives no longer than they do. A
// carriage return is dropped at the end only, which lets files with CRLF line ends read like the
// others: "set bell-style none\r" loses its last byte here.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
// The first word of `s` (up to a blank), and the rest after it, trimmed.
std::pair<std::string_view, std::string_view> firstWord(std::string_view s) {
  s = trim(s);
  std::size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  // For an empty or blank `s` both parts are empty, so callers test the word rather than expect a
  // failure. With "set  keymap vi " the parts are "set" and "keymap vi".
  return {s.substr(0, end), trim(s.substr(end))};
}

// Readline's boolean values: on, 1 or nothing is on; anything else off.
bool boolValue(std::string_view v) { return v.empty() || same(v, "on") || v == "1"; }

// Which table the bindings that follow go to (`set keymap`).
enum class Keymap { Emacs, EmacsMeta, EmacsCtlx, ViCommand, ViInsert };

// One accepted spelling of a keymap. Several spellings may share a table, and keymapName gives
// back the first one listed, so the order of the rows matters: after `set keymap vi-move` the name
// read back is "vi".
struct KeymapName {
  std::string_view name;
  Keymap keymap;
};
// The count must match the rows. A row too few would leave an entry with an empty name, which
// setKeymap would match when `set keymap` has no value.
constexpr std::array<KeymapName, 8> Keymaps{{
    {"emacs", Keymap::Emacs},
    {"emacs-standard", Keymap::Emacs},
    {"emacs-meta", Keymap::EmacsMeta},
    {"emacs-ctlx", Keymap::EmacsCtlx},
    {"vi", Keymap::ViCommand},
    {"vi-move", Keymap::ViCommand},
    {"vi-command", Keymap::ViCommand},
    {"vi-insert", Keymap::ViInsert},
}};

// One reading of an inputrc and the files it includes.
struct Run {
  // The references are borrowed from applyInputrc, which keeps the result alive for the whole
  // reading. The same Run is handed down to included files, so they add to the same messages and
  // share the keymap and depth.
  Editor& editor;
  EditorCore& core;
  InputrcResult& result;
  Keymap keymap = Keymap::Emacs;
  // How many $include lines are open around the text being read: 0 in the first file. include
  // raises it before reading a file and lowers it afterwards.
  int depth = 0;

  void message(std::string_view file, std::size_t line, std::string text) {
    result.messages.push_back({std::string(file), line, std::move(text)});
  }
  // Names are stored in lower case and looked up the same way, so the spelling used in the file
  // does not matter. The lock is taken for this one map access and not for the whole reading.
  void remember(std::string_view name, std::string_view value) {
    std::lock_guard hold(core.lock);
    core.inputrc.values[lower(name)] = std::string(value);
  }
  std::optional<std::string> remembered(std::string_view name) {
    std::lock_guard hold(core.lock);
    auto it = core.inputrc.values.find(lower(name));
    if (it == core.inputrc.values.end()) return std::nullopt;
    // The string is copied out while the lock is held; a reference into the map could change once
    // the lock is released.
    return it->second;
  }
};

// ---- Variables ----

enum class Kind { Boolean, String, Number };

// One variable: its kind, its value before any inputrc sets it, and what
// setting it does (empty: taken and remembered, nothing more). `apply`
// returns why the value was refused, empty when it was taken.
struct Variable {
  std::string_view name;
  Kind kind;
  // valueOf falls back on this text when the variable has no `current` and nothing was remembered
  // for it. For a variable with `current`, the editor's or the Run's own value is used instead.
  std::string_view initial;
  // A plain function pointer keeps the table constexpr; whatever the function needs has to come
  // through `run`. A refusal also keeps setVariable from remembering the value.
  std::string (*apply)(Run& run, std::string_view value);
  // The value now, where the editor holds it; else what was last set.
  std::string (*current)(Run& run);
};

// Takes "on" and "off" beside the three style names, and an empty value as audible. Any other word
// returns before SetBellStyle, so the style in force stays as it was.
std::string setBellStyle(Run& run, std::string_view v) {
  BellStyle style = BellStyle::Audible;
  if (v.empty() || same(v, "audible") || same(v, "on")) {
    style = BellStyle::Audible;
  } else if (same(v, "none") || same(v, "off")) {
    style = BellStyle::None;
  } else if (same(v, "visible")) {
    style = BellStyle::Visible;
  } else {
    return "bell-style: " + std::string(v) + " is not none, audible or visible";
  }
  run.editor.SetBellStyle(style);
  return {};
}
std::string bellStyleName(Run& run) {
  switch (run.editor.GetBellStyle()) {
    case BellStyle::None:
      return "none";
    case BellStyle::Visible:
      return "visible";
    case BellStyle::Audible:
      break;
  }
  return "audible";
}
std::string setPreferVisibleBell(Run& run, std::string_view v) {
  // This is the same setting that bell-style writes, so the later line wins: `set bell-style none`
  // followed by `set prefer-visible-bell off` leaves the bell audible.
  run.editor.SetBellStyle(boolValue(v) ? BellStyle::Visible : BellStyle::Audible);
  return {};
}
std::string preferVisibleBell(Run& run) { return run.editor.GetBellStyle() == BellStyle::Visible ? "on" : "off"; }

std::string setKeyseqTimeout(Run& run, std::string_view v) {
  long long ms = 0;
  auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), ms);
  // The number must take up the whole value: "50ms" stops at the "m" and is refused. The checks
  // run left to right, so the editor is given the timeout only once it has parsed and is at least
  // 1; the editor's own refusal gives the same message.
  if (err != std::errc() || end != v.data() + v.size() || ms < 1 ||
      !run.editor.SetKeySequenceTimeout(std::chrono::milliseconds(ms))) {
    return "keyseq-timeout: " + std::string(v) + " is not a number of milliseconds from 1 to 60000";
  }
  return {};
}
std::string keyseqTimeout(Run& run) { return std::to_string(run.editor.GetKeySequenceTimeout().count()); }

// Changes the Run and not the editor: it chooses where bindInKeymap puts the bindings that follow,
// and is forgotten when this reading ends. The mode the user edits in is set by setEditingMode.
std::string setKeymap(Run& run, std::string_view v) {
  for (const KeymapName& k : Keymaps) {
    if (same(v, k.name)) {
      run.keymap = k.keymap;
      return {};
    }
  }
  return "keymap: " + std::string(v) + " is no keymap";
}
std::string keymapName(Run& run) {
  for (const KeymapName& k : Keymaps) {
    // Takes the first row for the keymap, so the plain names "emacs" and "vi" come back rather
    // than their longer spellings.
    if (k.keymap == run.keymap) return std::string(k.name);
  }
  return "emacs";
}

std::string setEditingMode(Run& run, std::string_view v) {
  if (same(v, "emacs")) {
    run.editor.SetEditingMode(EditingMode::Emacs);
  } else if (same(v, "vi")) {
    run.editor.SetEditingMode(EditingMode::Vi);
  } else {
    return "editing-mode: " + std::string(v) + " is not emacs or vi";
  }
  return {};
}
std::string editingMode(Run& run) { return run.editor.GetEditingMode() == EditingMode::Vi ? "vi" : "emacs"; }

// The settings an inputrc variable stands for, each as Readline names it.
std::string onOff(bool on) { return on ? "on" : "off"; }
std::string setIgnoreCase(Run& run, std::string_view v) {
  run.editor.SetCompletionIgnoreCase(boolValue(v));
  return {};
}
std::string ignoreCase(Run& run) { return onOff(run.editor.GetCompletionIgnoreCase()); }
std::string setQueryItems(Run& run, std::string_view v) {
  // setVariable has already parsed the value as a long long, but the editor takes an int.
  // 3000000000 passes there and is refused here where int has 32 bits.
  int items = 0;
  auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), items);
  if (err != std::errc() || end != v.data() + v.size()) {
    return "completion-query-items: " + std::string(v) + " is not a number";
  }
  run.editor.SetCompletionQueryItems(items);
  return {};
}
std::string queryItems(Run& run) { return std::to_string(run.editor.GetCompletionQueryItems()); }
std::string setPageCompletions(Run& run, std::string_view v) {
  run.editor.SetPageCompletions(boolValue(v));
  return {};
}
std::string pageCompletions(Run& run) { return onOff(run.editor.GetPageCompletions()); }
std::string setShowAll(Run& run, std::string_view v) {
  run.editor.SetShowAllIfAmbiguous(boolValue(v));
  return {};
}
std::string showAll(Run& run) { return onOff(run.editor.GetShowAllIfAmbiguous()); }
std::string setShowMode(Run& run, std::string_view v) {
  run.editor.SetShowModeInPrompt(boolValue(v));
  return {};
}
std::string showMode(Run& run) { return onOff(run.editor.GetShowModeInPrompt()); }
// The value arrives with its quotes already removed by setVariable, so blanks inside the quotes
// are part of the string. An empty one is passed on as it is.
std::string setViInsString(Run& run, std::string_view v) {
  run.editor.SetViInsModeString(std::string(v));
  return {};
}
std::string viInsString(Run& run) { return run.editor.GetViInsModeString(); }
std::string setViCmdString(Run& run, std::string_view v) {
  run.editor.SetViCmdModeString(std::string(v));
  return {};
}
std::string viCmdString(Run& run) { return run.editor.GetViCmdModeString(); }
std::string setEmacsString(Run& run, std::string_view v) {
  run.editor.SetEmacsModeString(std::string(v));
  return {};
}
std::string emacsString(Run& run) { return run.editor.GetEmacsModeString(); }
// A line longer than the view scrolls sideways either way; the mode makes
// it jump, as Readline's does.
std::string setJumpScroll(Run& run, std::string_view v) {
  run.editor.SetJumpScroll(boolValue(v));
  return {};
}
std::string jumpScroll(Run& run) { return onOff(run.editor.GetJumpScroll()); }

// The variables tamro acts on, each over the editor's setting, then
// Readline's others, taken and remembered but not acted on.
// clang-format off
constexpr Variable Variables[] = {
    {"bell-style",                       Kind::String,  "audible",  setBellStyle,         bellStyleName},
    {"prefer-visible-bell",              Kind::Boolean, "off",      setPreferVisibleBell, preferVisibleBell},
    {"keyseq-timeout",                   Kind::Number,  "50",       setKeyseqTimeout,     keyseqTimeout},
    {"keymap",                           Kind::String,  "emacs",    setKeymap,            keymapName},
    {"editing-mode",                     Kind::String,  "emacs",    setEditingMode,       editingMode},
    {"completion-ignore-case",           Kind::Boolean, "off",      setIgnoreCase,        ignoreCase},
    {"completion-query-items",           Kind::Number,  "100",      setQueryItems,        queryItems},
    {"page-completions",                 Kind::Boolean, "on",       setPageCompletions,   pageCompletions},
    {"show-all-if-ambiguous",            Kind::Boolean, "off",      setShowAll,           showAll},
    {"show-mode-in-prompt",              Kind::Boolean, "off",      setShowMode,          showMode},
    {"vi-ins-mode-string",               Kind::String,  "(ins)",    setViInsString,       viInsString},
    {"vi-cmd-mode-string",               Kind::String,  "(cmd)",    setViCmdString,       viCmdString},
    {"emacs-mode-string",                Kind::String,  "@",        setEmacsString,       emacsString},
    // Readline's others: accepted, not acted on.
    {"active-region-end-color",          Kind::String,  "",         nullptr, nullptr},
    {"active-region-start-color",        Kind::String,  "",         nullptr, nullptr},
    {"bind-tty-special-chars",           Kind::Boolean, "on",       nullptr, nullptr},
    {"blink-matching-paren",             Kind::Boolean, "off",      nullptr, nullptr},
    {"byte-oriented",                    Kind::Boolean, "off",      nullptr, nullptr},
    {"colored-completion-prefix",        Kind::Boolean, "off",      nullptr, nullptr},
    {"colored-stats",                    Kind::Boolean, "off",      nullptr, nullptr},
    {"comment-begin",                    Kind::String,  "#",        nullptr, nullptr},
    {"completion-display-width",         Kind::Number,  "-1",       nullptr, nullptr},
    {"completion-map-case",              Kind::Boolean, "off",      nullptr, nullptr},
    {"completion-prefix-display-length", Kind::Number,  "0",        nullptr, nullptr},
    {"convert-meta",                     Kind::Boolean, "off",      nullptr, nullptr},
    {"disable-completion",               Kind::Boolean, "off",      nullptr, nullptr},
    {"echo-control-characters",          Kind::Boolean, "on",       nullptr, nullptr},
    {"enable-active-region",             Kind::Boolean, "on",       nullptr, nullptr},
    {"enable-bracketed-paste",           Kind::Boolean, "on",       nullptr, nullptr},
    {"enable-keypad",                    Kind::Boolean, "off",      nullptr, nullptr},
    {"enable-meta-key",                  Kind::Boolean, "on",       nullptr, nullptr},
    {"expand-tilde",                     Kind::Boolean, "off",      nullptr, nullptr},
    {"history-preserve-point",           Kind::Boolean, "off",      nullptr, nullptr},
    {"history-size",                     Kind::Number,  "0",        nullptr, nullptr},
    {"horizontal-scroll-mode",           Kind::Boolean, "off",      setJumpScroll,        jumpScroll},
    {"input-meta",                       Kind::Boolean, "on",       nullptr, nullptr},
    {"isearch-terminators",              Kind::String,  "",         nullptr, nullptr},
    {"mark-directories",                 Kind::Boolean, "on",       nullptr, nullptr},
    {"mark-modified-lines",              Kind::Boolean, "off",      nullptr, nullptr},
    {"mark-symlinked-directories",       Kind::Boolean, "off",      nullptr, nullptr},
    {"match-hidden-files",               Kind::Boolean, "on",       nullptr, nullptr},
    {"menu-complete-display-prefix",     Kind::Boolean, "off",      nullptr, nullptr},
    {"meta-flag",                        Kind::Boolean, "on",       nullptr, nullptr},
    {"output-meta",                      Kind::Boolean, "on",       nullptr, nullptr},
    {"print-completions-horizontally",   Kind::Boolean, "off",      nullptr, nullptr},
    {"revert-all-at-newline",            Kind::Boolean, "off",      nullptr, nullptr},
    {"search-ignore-case",               Kind::Boolean, "off",      nullptr, nullptr},
    {"show-all-if-unmodified",           Kind::Boolean, "off",      nullptr, nullptr},
    {"skip-completed-text",              Kind::Boolean, "off",      nullptr, nullptr},
    {"visible-stats",                    Kind::Boolean, "off",      nullptr, nullptr},
};
// clang-format on

const Variable* findVariable(std::string_view name) {
  for (const Variable& v : Variables) {
    // The pointer is into the static table, so callers may keep it. Upper and lower case are the
    // same here: "Bell-Style" finds "bell-style".
    if (same(v.name, name)) return &v;
  }
  return nullptr;
}

// The value a variable has now, as `$if` compares it: on or off for a boolean.
std::string valueOf(Run& run, const Variable& v) {
  // What the editor holds now comes before anything remembered, so `$if` also sees a setting
  // changed by a call on the editor rather than by an inputrc.
  if (v.current != nullptr) return v.current(run);
  std::string value = run.remembered(v.name).value_or(std::string(v.initial));
  // Remembered booleans keep the text they were given, so it is brought to on or off here: `set
  // mark-directories 1` is remembered as "1" and compares as "on".
  if (v.kind == Kind::Boolean) return boolValue(value) ? "on" : "off";
  return value;
}

// `set name value`: a string's value is the rest of the line, or what
// stands between quotes when it is quoted; a boolean's its first word.
std::string setVariable(Run& run, std::string_view args) {
  // Works in a fixed order: find the variable, cut out the value, check a number, apply it,
  // remember it. Each step that fails returns its reason before the next, so a refused line leaves
  // no remembered value behind.
  auto [name, rest] = firstWord(args);
  if (name.empty()) return "set: no variable name";
  const Variable* v = findVariable(name);
  if (v == nullptr) return std::string(name) + ": unknown variable name";
  std::string_view value = rest;
  if (!value.empty() && value.front() == '"') {
    std::size_t close = closingQuote(value, 0);
    if (close == std::string_view::npos) return std::string(name) + ": no closing quote";
    // `close` is the index of the closing quote counted from the opening one at 0, so the text
    // between is close - 1 long: for "\"(ins)\"" close is 6 and 5 characters are kept. Whatever
    // follows the closing quote is ignored.
    value = value.substr(1, close - 1);
  } else if (v->kind != Kind::String) {
    value = firstWord(value).first;
  }
  // This check covers the numbers that have no `apply` as well. An empty value fails it, since
  // from_chars finds no digits; a negative one such as -1 passes, and any range is left to
  // `apply`.
  if (v->kind == Kind::Number) {
    long long n = 0;
    auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (err != std::errc() || end != value.data() + value.size()) {
      return std::string(name) + ": " + std::string(value) + " is not a number";
    }
  }
  if (v->apply != nullptr) {
    std::string error = v->apply(run, value);
    if (!error.empty()) return error;
  }
  // Reached only when the value was taken. The name is the table's own, so remembered finds it
  // whatever spelling the file used.
  run.remember(v->name, value);
  return {};
}

// ---- Conditions ----

// The condition of `$if`: true or false, or why it cannot be told (then
// false).
struct Condition {
  bool holds = false;
  std::string error;
};

// `version OP N[.M]`, compared with the version tamro's inputrc claims.
Condition versionCondition(std::string_view args) {
  args = trim(args);
  std::size_t opLength = 0;
  // Takes the whole run of operator characters, so ">=8.0" splits with or without a blank. A run
  // that is no operator, such as "=>", is kept whole and named in the message at the end.
  while (opLength < args.size() &&
         (args[opLength] == '=' || args[opLength] == '!' || args[opLength] == '<' || args[opLength] == '>')) {
    ++opLength;
  }
  std::string_view op = args.substr(0, opLength);
  std::string_view number = trim(args.substr(opLength));
  int major = 0;
  int minor = 0;
  auto [end, err] = std::from_chars(number.data(), number.data() + number.size(), major);
  if (err == std::errc() && end < number.data() + number.size() && *end == '.') {
    // The minor part is optional, and without it minor stays 0, so "8" means 8.0. A dot with no
    // digits after it is an error, because from_chars fails on the empty rest and that failure is
    // carried into `err`.
    auto [minorEnd, minorErr] = std::from_chars(end + 1, number.data() + number.size(), minor);
    if (minorErr != std::errc()) err = minorErr;
    end = minorEnd;
  }
  if (op.empty()) return {false, "$if version: a comparison operator is expected"};
  if (err != std::errc() || end != number.data() + number.size()) {
    return {false, "$if version: " + std::string(number) + " is no version number"};
  }
  // 8.2 becomes 82. `version >= 8.1` compares 82 with 81 and holds; `version < 8` compares 82 with
  // 80 and does not.
  int have = VersionMajor * 10 + VersionMinor;
  int want = major * 10 + minor;
  if (op == "=" || op == "==") return {have == want, {}};
  if (op == "!=") return {have != want, {}};
  if (op == "<") return {have < want, {}};
  if (op == "<=") return {have <= want, {}};
  if (op == ">") return {have > want, {}};
  if (op == ">=") return {have >= want, {}};
  return {false, "$if version: " + std::string(op) + " is no comparison operator"};
}

// `name OP value` on a variable: = and == are equal, != not; a boolean is
// tested against on or off.
Condition variableCondition(Run& run, const Variable& v, std::string_view rest) {
  // The two-character operators are tried first; otherwise "== on" would be taken as "=" with the
  // value "= on".
  std::size_t opLength = rest.starts_with("==") || rest.starts_with("!=") ? 2 : rest.starts_with('=') ? 1 : 0;
  std::string_view op = rest.substr(0, opLength);
  std::string_view value = trim(rest.substr(opLength));
  std::string name(v.name);
  if (op.empty()) return {false, "$if " + name + ": a comparison operator (=, ==, !=) is expected"};
  // Stricter than `set`, where 1 or nothing also means on: valueOf gives only "on" or "off" for a
  // boolean, so another word could not match and is reported instead.
  if (v.kind == Kind::Boolean && !same(value, "on") && !same(value, "off")) {
    return {false, "$if " + name + ": a boolean is tested against on or off"};
  }
  bool equal = same(valueOf(run, v), value);
  return {op == "!=" ? !equal : equal, {}};
}

// The forms are tried in order: mode=, term=, version, a variable, and last a program's name. A
// program named like a variable is therefore read as a test on that variable.
Condition evaluate(Run& run, std::string_view args) {
  args = trim(args);
  if (args.empty()) return {false, "$if: no condition"};
  if (args.size() >= 5 && same(args.substr(0, 5), "mode=")) {
    // Compares with the editor's mode at this moment, so a `set editing-mode` earlier in the file
    // already counts.
    return {same(trim(args.substr(5)), editingMode(run)), {}};
  }
  if (args.size() >= 5 && same(args.substr(0, 5), "term=")) {
    std::string term = run.core.console->terminalName();
    std::string_view want = trim(args.substr(5));
    // The part before the first hyphen also matches: for "xterm-256color" both
    // `term=xterm-256color` and `term=xterm` hold. Without a hyphen find gives npos and the base
    // is the whole name. `base` is a view into `term`, which must outlive it.
    std::string_view base = std::string_view(term).substr(0, term.find('-'));
    return {!term.empty() && (same(want, term) || same(want, base)), {}};
  }
  // The character after "version" must not be a letter or digit, so "version>=8" is a version test
  // while "version2" goes on to the tests below.
  if (args.size() >= 7 && same(args.substr(0, 7), "version") &&
      (args.size() == 7 || !std::isalnum(static_cast<unsigned char>(args[7])))) {
    return versionCondition(args.substr(7));
  }
  // The word ends at a blank, so a variable needs one before its operator: "bell-style ==none" is
  // a variable test, but "bell-style==none" is one word that names no variable and is compared as
  // a program's name.
  auto [word, rest] = firstWord(args);
  if (const Variable* v = findVariable(word)) return variableCondition(run, *v, rest);
  // Any other word is a program's name.
  std::lock_guard hold(run.core.lock);
  // Compares the whole condition and not just its first word, without regard to case. No match is
  // simply false and gives no message.
  return {same(args, run.core.inputrc.programName), {}};
}

// ---- Key bindings ----

// Binds `bytes` in the table the keymap names.
std::string bindInKeymap(Run& run, std::string bytes, const KeyBinding& binding, KeyFunc named) {
  // The Emacs cases only adjust `bytes`, which is why it is taken by value, and then meet at
  // bindSequence below. The vi cases write to their own table and return.
  switch (run.keymap) {
    case Keymap::Emacs:
      break;
    case Keymap::EmacsMeta:
      // The meta table is reached through ESC, so `"f": forward-word` under emacs-meta binds the
      // two bytes ESC f.
      bytes.insert(bytes.begin(), '\x1b');
      break;
    case Keymap::EmacsCtlx:
      // 0x18 is Ctrl-X: a key bound under emacs-ctlx is bound as that byte followed by its own.
      bytes.insert(bytes.begin(), '\x18');
      break;
    case Keymap::ViCommand:
    case Keymap::ViInsert: {
      // Vi mode's tables bind keys by character: a sequence of one.
      Text chars = decodeUtf8(bytes);
      // Counts decoded characters rather than bytes, so a letter of two UTF-8 bytes can be bound,
      // while a sequence such as "dd" is refused.
      if (chars.size() != 1) return "the vi keymaps bind single characters only";
      CharTable& table = run.keymap == Keymap::ViCommand ? run.editor.GetViCommandMap() : run.editor.GetViInsertMap();
      table[chars.front()] = binding;
      return {};
    }
  }
  return bindSequence(run.editor, bytes, binding, named);
}

// `"keyseq": function`, `keyname: function`, or either with a quoted macro.
std::string bindLine(Run& run, std::string_view line) {
  std::string_view key;
  std::string_view rest;
  // The line must not be empty; applyText skips blank lines before it calls this. Both branches
  // leave `key` as written and `rest` starting at the colon.
  if (line.front() == '"') {
    std::size_t close = closingQuote(line, 0);
    if (close == std::string_view::npos) return "the key sequence has no closing quote";
    key = line.substr(0, close + 1);
    rest = trim(line.substr(close + 1));
    if (rest.empty() || rest.front() != ':') return "no colon after the key sequence";
  } else {
    // The search starts at the second character so that the colon itself can be a key: in
    // "::self-insert" the key is ":" and the second colon is the separator.
    std::size_t colon = line.find(':', 1);
    if (colon == std::string_view::npos) return "no colon after the key name";
    key = trim(line.substr(0, colon));
    rest = line.substr(colon);
  }
  rest = trim(rest.substr(1));
  if (rest.empty()) return "no function name or macro after the colon";
  // An unquoted key name and a quoted sequence both go through here, the latter with its quotes
  // still on. The macro below is passed on without them.
  SequenceBytes seq = sequenceOf(key);
  if (!seq.error.empty()) return std::string(key) + ": " + seq.error;
  if (rest.front() == '"' || rest.front() == '\'') {
    std::size_t close = closingQuote(rest, 0);
    if (close == std::string_view::npos) return "the macro has no closing quote";
    SequenceBytes macro = translateSequence(rest.substr(1, close - 1));
    if (!macro.error.empty()) return "the macro: " + macro.error;
    // A macro has no function behind it, so the last argument is null; a named function is passed
    // both as the binding and as `named`.
    std::string error = bindInKeymap(run, seq.bytes, macroBinding(decodeKeys(macro.bytes)), nullptr);
    return error.empty() ? error : std::string(key) + ": " + error;
  }
  // Only the first word names the function; anything after it on the line is ignored.
  std::string_view name = firstWord(rest).first;
  KeyFunc f = KeyFunctionNamed(name);
  if (f == nullptr) return std::string(name) + ": unknown function name";
  std::string error = bindInKeymap(run, seq.bytes, f, f);
  return error.empty() ? error : std::string(key) + ": " + error;
}

// ---- Files ----

// Reads an inputrc whole, or says why not: missing (then `missing` is
// set), unreadable, over the size, or holding a NUL byte.
std::string readInputrc(std::string_view path, std::string& text, bool* missing = nullptr) {
  // On any error `text` may already hold part of the file, so callers must not use it unless the
  // returned string is empty. They also pass it in empty, as pieces are appended and its length
  // counts towards the limit.
  if (std::string why = pathError(path); !why.empty()) return why;
  bool tooBig = false;
  FileRead r = readFile(path, [&](std::string_view piece) {
    // Once a piece goes over the limit the flag makes every later one be dropped too. Without it a
    // small last piece could still fit and be joined to text with a gap in it.
    if (tooBig || text.size() + piece.size() > MaxInputrcSize) {
      tooBig = true;
      return;
    }
    text.append(piece);
  });
  if (r.status == FileRead::Status::Missing) {
    if (missing != nullptr) *missing = true;
    return std::string(path) + ": no such file";
  }
  if (r.status == FileRead::Status::Failed) return r.error;
  if (tooBig) return std::string(path) + " is over 1 MiB: nothing of it applied";
  if (text.find('\0') != std::string::npos) return std::string(path) + " holds a NUL byte: nothing of it applied";
  return {};
}

// Expands the user's own home only: "~/x" becomes the home directory plus "/x", while "~name/x" is
// returned as it stands.
std::string expandHome(std::string_view path) {
  if (path == "~" || path.starts_with("~/")) return homeDirectory() + std::string(path.substr(1));
  return std::string(path);
}

// Takes both kinds of slash and a drive such as "C:" on every platform, so besideFile does not put
// a directory in front of them.
bool isAbsolute(std::string_view path) {
  return path.starts_with('/') || path.starts_with('\\') || (path.size() > 1 && path[1] == ':');
}

// `path` as $include in `file` names it: relative to the file's directory.
std::string besideFile(std::string_view file, std::string_view path) {
  std::string p = expandHome(path);
  if (isAbsolute(p)) return p;
  std::size_t slash = file.find_last_of("/\\");
  if (slash == std::string_view::npos) return p;
  // The slash is kept: "local" included from "/etc/inputrc" is "/etc/local". A file name without a
  // slash leaves the path as given.
  return std::string(file.substr(0, slash + 1)) + p;
}

// Declared ahead because include and applyText call each other.
void applyText(Run& run, std::string_view text, std::string_view file);

void include(Run& run, std::string_view file, std::size_t line, std::string_view args) {
  std::string_view name = trim(args);
  if (name.empty()) {
    run.message(file, line, "$include: no file name");
    return;
  }
  // Checked before the file is opened, so a file that includes itself ends in a message and not in
  // endless recursion. The first file is at depth 0, so 16 more can be open below it.
  if (run.depth >= MaxIncludeDepth) {
    run.message(file, line, "$include: files included " + std::to_string(MaxIncludeDepth) + " deep: no further");
    return;
  }
  std::string path = besideFile(file, name);
  std::string text;
  if (std::string why = readInputrc(path, text); !why.empty()) {
    run.message(file, line, "$include: " + why);
    return;
  }
  // A keymap the file sets holds on after it, as Readline's does, until
  // the first file's end.
  ++run.depth;
  // `text` and `path` stay alive in this frame for the whole call, which only holds views of them.
  // Messages from the included file carry its own path and line numbers.
  applyText(run, text, path);
  --run.depth;
}

// One $if being read: whether the lines around it apply, whether its branch
// now taken does, and where it is.
struct Branch {
  // Fixed when the $if is read and covers all the levels around it. $else changes `taken` alone,
  // so a branch inside skipped lines cannot become active.
  bool outer;
  bool taken;
  std::size_t line;
};

void applyText(Run& run, std::string_view text, std::string_view file) {
  // Belongs to this one text: an $if must be closed in the file that opened it, and an included
  // file cannot end its includer's.
  std::vector<Branch> branches;
  auto active = [&] { return branches.empty() || (branches.back().outer && branches.back().taken); };
  std::size_t number = 0;
  // `<=` lets a last line without a newline be read, and an empty text count as one empty line.
  // `end + 1` then moves past size and ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // Conditionals are followed even in skipped lines, since the nested $if and $endif must still
    // be paired; only $include and unknown directives check active() themselves.
    if (line.front() == '$') {
      auto [directive, args] = firstWord(line.substr(1));
      if (same(directive, "if")) {
        bool outer = active();
        // A condition inside skipped lines is not evaluated, so it gives no message. The empty
        // Condition counts as false.
        Condition c = outer ? evaluate(run, args) : Condition{};
        if (!c.error.empty()) run.message(file, number, c.error);
        branches.push_back({outer, c.holds, number});
      } else if (same(directive, "else")) {
        if (branches.empty()) {
          run.message(file, number, "$else without $if");
        } else {
          // A condition that failed with an error counts as false, so its $else part applies.
          branches.back().taken = !branches.back().taken;
        }
      } else if (same(directive, "endif")) {
        if (branches.empty()) {
          run.message(file, number, "$endif without $if");
        } else {
          branches.pop_back();
        }
      } else if (same(directive, "include")) {
        if (active()) include(run, file, number, args);
      } else if (active()) {
        run.message(file, number, "$" + std::string(directive) + ": unknown directive");
      }
      continue;
    }
    if (!active()) continue;
    std::string error;
    auto [word, rest] = firstWord(line);
    if (same(word, "set")) {
      error = setVariable(run, rest);
    } else {
      error = bindLine(run, line);
    }
    if (!error.empty()) run.message(file, number, error);
  }
  // Whatever is still open is reported after the messages of the lines, outermost first, each at
  // the line of its $if.
  for (const Branch& b : branches) run.message(file, b.line, "$if without $endif");
}

}  // namespace

InputrcResult applyInputrc(Editor& e, std::string_view text, std::string_view file) {
  InputrcResult result;
  result.file = std::string(file);
  // A new Run for each call: every reading starts with the emacs keymap at depth 0, whatever an
  // earlier one set. What it changed in the editor stays.
  Run run{e, EditorAccess::core(e), result};
  applyText(run, text, file);
  return result;
}

namespace {
InputrcResult loadInputrc(Editor& e, std::string_view path) {
  std::string text;
  // A file that cannot be read gives a result with its path and the reason and no messages, and
  // leaves the editor untouched.
  if (std::string why = readInputrc(path, text); !why.empty()) return {std::string(path), why, {}};
  return applyInputrc(e, text, path);
}
}  // namespace

}  // namespace tamro::detail

namespace tamro {

// `~` is expanded here, so a path from INPUTRC, which comes through this call too, may also begin
// with it.
InputrcResult Editor::LoadInputrc(std::string_view path) {
  return detail::loadInputrc(*this, detail::expandHome(path));
}

// Readline's order: INPUTRC when set and not empty, else ~/.inputrc, else
// (POSIX) /etc/inputrc. A missing INPUTRC file is an error; the other two
// may be missing.
InputrcResult Editor::LoadUserInputrc() {
  if (auto named = detail::environmentValue("INPUTRC"); named && !named->empty()) return LoadInputrc(*named);
  std::vector<std::string> candidates;
  // With no home directory the candidate is left out; joined to an empty string it would be
  // "/.inputrc" at the root.
  if (std::string home = detail::homeDirectory(); !home.empty()) candidates.push_back(home + "/.inputrc");
  if (std::string system = detail::systemInputrc(); !system.empty()) candidates.push_back(system);
  // Stops at the first file that exists, so the system's file is not read in addition to the
  // user's. Only a missing file moves on to the next: one that is there but unreadable or too big
  // is returned as the error.
  for (const std::string& path : candidates) {
    std::string text;
    bool missing = false;
    std::string why = detail::readInputrc(path, text, &missing);
    if (missing) continue;
    if (!why.empty()) return {path, why, {}};
    return detail::applyInputrc(*this, text, path);
  }
  return {};
}

InputrcResult LoadInputrc(std::string_view path) { return DefaultEditor().LoadInputrc(path); }
InputrcResult LoadUserInputrc() { return DefaultEditor().LoadUserInputrc(); }

}  // namespace tamro
