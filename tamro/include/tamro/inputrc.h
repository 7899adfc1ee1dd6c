// Key functions by name, keys bound in inputrc notation, and an inputrc:
// the file of key bindings and variables a GNU Readline program reads.
//
// Names: every key function has GNU Readline's name where Readline has the
// function (KeyFuncKillToTail is kill-line), and a tamro- name otherwise
// (KeyFuncRedo is tamro-redo); KeyFunctionNames lists them. Names are
// matched in any case.
//
// Key sequences are written as an inputrc writes them, in double quotes or
// as a key name:
//   "\C-x\C-r"  "\e[A"  "\M-f"  "\ef"  "\t"  "\177"  "\x7f"
//   Control-u  C-u  Meta-f  M-Rubout  Rubout  Del  Esc  Escape  LFD
//   Newline  Ret  Return  Space  Spc  Tab  a
// Inside quotes: \C-x a control key (\C-? is DEL), \M-x ESC and x (Alt+x),
// \e ESC, \a \b \d \f \n \r \t \v, \\ \" \', \nnn octal, \xHH hex. The
// bytes a sequence stands for go through the same key decoder as a
// terminal's: "\e[A" is the Up key (on Windows too, where the console sends
// no such bytes), "\ef" is Alt+F. A sequence that decodes into one key binds
// that key in the table it belongs in (KeyMap by character, ZeroMap by key
// code, ModifiedMap with Alt or Ctrl); one of two keys that starts with
// Ctrl+X binds the second in the Ctrl+X table and Ctrl+X to KeyFuncCtrlX.
// Any other sequence of several keys is not bound: the call says so.
// Binding Alt and a lower-case letter binds Alt and the upper-case one too.
//
// delete-char bound to Ctrl+D is KeyFuncEndOfInput, which ends an empty line
// as the end of input, as Readline's delete-char does on the terminal's end
// of file key; on any other key it is KeyFuncDelete.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

// One key function's name.
struct KeyFunctionName {
  std::string_view name;
  KeyFunc function;
};

// Every name, Readline's and tamro's. A function may have more than one
// name (unix-line-discard and backward-kill-line are KeyFuncKillToHead);
// its first row is its main one.
TAMRO_API std::span<const KeyFunctionName> KeyFunctionNames();
// The function named `name` (any case); nullptr when none is.
TAMRO_API KeyFunc KeyFunctionNamed(std::string_view name);
// The main name of `function`; empty when it has none.
TAMRO_API std::string_view KeyFunctionNameOf(KeyFunc function);

// Binds the key `keyseq` names (inputrc notation: quoted, or a key name) to
// the function named `functionName` in the default editor's tables (the
// Editor has the same call). Returns why it did not bind: an empty string
// when it did.
TAMRO_API std::string BindKey(std::string_view keyseq, std::string_view functionName);
// Binds the key to a macro: its keys are handed in ahead of the rest, as if
// typed, each doing what it is bound to. `text` is written in the notation
// of a quoted sequence without its quotes ("\C-a# \n" types Ctrl+A, '#', a
// space and Enter).
TAMRO_API std::string BindMacro(std::string_view keyseq, std::string_view text);

// A line of an inputrc that was not applied, and why.
struct InputrcMessage {
  std::string file;  // the file as named to the call, or to $include
  std::size_t line;  // 1 for the first
  std::string text;
  friend bool operator==(const InputrcMessage&, const InputrcMessage&) = default;
};

// What loading an inputrc did. `error` is empty when the file was read,
// whatever its lines held: each line not understood is a message and is
// skipped whole, the others apply. Otherwise nothing was applied and
// `error` says why: the file is missing or cannot be read, is over 1 MiB,
// or holds a NUL byte.
struct InputrcResult {
  std::string file;  // the file read (LoadUserInputrc's pick); empty when none
  std::string error;
  std::vector<InputrcMessage> messages;
  bool Loaded() const { return error.empty() && !file.empty(); }
};

// The largest inputrc read.
inline constexpr std::size_t MaxInputrcSize = std::size_t{1} << 20;

// Reads an inputrc into the default editor (the Editor has the same call):
// the file's syntax, its variables and its conditionals are docs/editing.md's
// "inputrc" section. It changes the key tables, so it is called as they are
// changed: from the thread that reads lines, before or between reads.
TAMRO_API InputrcResult LoadInputrc(std::string_view path);
// Reads the inputrc a Readline program would: the file INPUTRC names when
// it is set, else ~/.inputrc, else /etc/inputrc (on Windows only the first
// two). None there is no error: the result's file is empty.
TAMRO_API InputrcResult LoadUserInputrc();

// The program's name, which an inputrc's `$if name` tests (Readline's
// rl_readline_name); empty by default.
TAMRO_API void SetProgramName(std::string_view name);
TAMRO_API std::string GetProgramName();

// A mode string (vi-ins-mode-string, vi-cmd-mode-string, emacs-mode-string)
// as it is shown: its escapes translated; what stands between \1 and \2 (a
// terminal's sequences, taking no columns) is kept when colour is on,
// without the two marks, and left out otherwise.
TAMRO_API std::string ModeStringText(std::string_view raw, bool colour);

}  // namespace tamro
