// Key functions by name, and keys bound by an inputrc's notation to a
// function or a macro (tamro/inputrc.h).
#include "named_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

#include "editor.h"
#include "key_sequence.h"
#include "read.h"
#include "tamro/readline.h"
#include "text.h"

namespace tamro {

namespace {

// Readline's name where Readline has the function; a tamro- name for the
// library's own. A function's first row is its main name.
constexpr std::array<KeyFunctionName, 94> Names{{
    {"accept-line", KeyFuncEnter},
    {"self-insert", KeyFuncInsertSelf},
    {"beginning-of-line", KeyFuncHead},
    {"backward-char", KeyFuncBackword},
    {"end-of-line", KeyFuncTail},
    {"forward-char", KeyFuncForward},
    {"backward-delete-char", KeyFuncBackSpace},
    {"delete-char", KeyFuncDelete},  // KeyFuncEndOfInput on Ctrl+D (see bindingFor)
    {"tamro-end-of-input", KeyFuncEndOfInput},
    {"tamro-cancel", KeyFuncCancel},
    {"previous-history", KeyFuncHistoryBack},
    {"next-history", KeyFuncHistoryForward},
    {"reverse-search-history", KeyFuncSearchBack},
    {"forward-search-history", KeyFuncSearchForward},
    {"kill-line", KeyFuncKillToTail},
    {"unix-line-discard", KeyFuncKillToHead},
    {"backward-kill-line", KeyFuncKillToHead},
    {"unix-word-rubout", KeyFuncKillSpaceWordBack},
    {"kill-word", KeyFuncKillWordForward},
    {"backward-kill-word", KeyFuncKillWordBack},
    {"yank", KeyFuncYank},
    {"yank-pop", KeyFuncYankPop},
    {"yank-last-arg", KeyFuncLastArgument},
    {"insert-last-argument", KeyFuncLastArgument},
    {"undo", KeyFuncUndo},
    {"tamro-redo", KeyFuncRedo},
    {"clear-screen", KeyFuncRedraw},
    {"redraw-current-line", KeyFuncRedraw},
    {"transpose-chars", KeyFuncTransposeChars},
    {"transpose-words", KeyFuncTransposeWords},
    {"upcase-word", KeyFuncUpcaseWord},
    {"downcase-word", KeyFuncDowncaseWord},
    {"capitalize-word", KeyFuncCapitalizeWord},
    {"quoted-insert", KeyFuncQuotedInsert},
    {"backward-word", KeyFuncWordBack},
    {"forward-word", KeyFuncWordForward},
    {"complete", KeyFuncComplete},
    {"tamro-ctrl-x-prefix", KeyFuncCtrlX},
    {"tamro-bell", KeyFuncBell},
    {"tamro-suspend", KeyFuncSuspend},
    {"tamro-pass", KeyFuncPass},
    {"history-search-backward", KeyFuncHistorySearchBack},
    {"history-search-forward", KeyFuncHistorySearchForward},
    {"history-substring-search-backward", KeyFuncHistorySubstringSearchBack},
    {"history-substring-search-forward", KeyFuncHistorySubstringSearchForward},
    {"beginning-of-history", KeyFuncHistoryHead},
    {"end-of-history", KeyFuncHistoryTail},
    {"operate-and-get-next", KeyFuncOperateAndGetNext},
    {"yank-nth-arg", KeyFuncFirstArgument},
    {"character-search", KeyFuncCharSearchForward},
    {"character-search-backward", KeyFuncCharSearchBack},
    {"revert-line", KeyFuncRevertLine},
    {"delete-horizontal-space", KeyFuncDeleteHorizontalSpace},
    {"possible-completions", KeyFuncListCompletions},
    {"edit-and-execute-command", KeyFuncEditAndExecute},
    {"menu-complete", KeyFuncMenuComplete},
    {"menu-complete-backward", KeyFuncMenuCompleteBackward},
    {"digit-argument", KeyFuncDigitArgument},
    {"start-kbd-macro", KeyFuncStartKbdMacro},
    {"end-kbd-macro", KeyFuncEndKbdMacro},
    {"call-last-kbd-macro", KeyFuncCallLastKbdMacro},
    {"tamro-new-row", KeyFuncNewRow},
    {"vi-movement-mode", KeyFuncViMovementMode},
    {"vi-insertion-mode", KeyFuncViInsertMode},
    {"vi-append-mode", KeyFuncViAppendMode},
    {"vi-insert-beg", KeyFuncViInsertBeg},
    {"vi-append-eol", KeyFuncViAppendEol},
    {"tamro-vi-backward-char", KeyFuncViBackward},
    {"tamro-vi-forward-char", KeyFuncViForward},
    {"vi-arg-digit", KeyFuncViArgDigit},
    {"vi-first-print", KeyFuncViFirstPrint},
    {"tamro-vi-end-of-line", KeyFuncViTail},
    {"vi-next-word", KeyFuncViNextWord},
    {"vi-fWord", KeyFuncViNextBigWord},
    {"vi-prev-word", KeyFuncViPrevWord},
    {"vi-bWord", KeyFuncViPrevBigWord},
    {"vi-end-word", KeyFuncViEndWord},
    {"vi-eWord", KeyFuncViEndBigWord},
    {"vi-char-search", KeyFuncViCharSearch},
    {"vi-delete", KeyFuncViDelete},
    {"vi-rubout", KeyFuncViRubout},
    {"vi-change-char", KeyFuncViChangeChar},
    {"vi-change-case", KeyFuncViChangeCase},
    {"vi-subst", KeyFuncViSubst},
    {"vi-delete-to", KeyFuncViDeleteTo},
    {"vi-change-to", KeyFuncViChangeTo},
    {"vi-yank-to", KeyFuncViYankTo},
    {"vi-put", KeyFuncViPut},
    {"vi-undo", KeyFuncViUndo},
    {"vi-redo", KeyFuncViRedo},
    {"tamro-vi-previous-history", KeyFuncViPrevHistory},
    {"tamro-vi-next-history", KeyFuncViNextHistory},
    {"vi-search", KeyFuncViSearch},
    {"vi-search-again", KeyFuncViSearchAgain},
}};

// Compares names without regard to case. The sizes are compared first because std::equal reads as
// many characters of `b` as `a` has. The casts matter because std::tolower is undefined for a
// negative char, which a byte above 127 can be.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const KeyFunctionName> KeyFunctionNames() { return Names; }

// Scans the table in order, ignoring case. Several names may lead to one function:
// "unix-line-discard" and "backward-kill-line" both give KeyFuncKillToHead. An unknown name gives
// null, which bindNamed turns into its error text.
KeyFunc KeyFunctionNamed(std::string_view name) {
  for (const KeyFunctionName& n : Names) {
    if (sameName(n.name, name)) return n.function;
  }
  return nullptr;
}

// The first matching row wins, so the order of rows sharing a function matters: KeyFuncKillToHead
// comes back as "unix-line-discard", not "backward-kill-line". A function outside the table gives
// an empty view.
std::string_view KeyFunctionNameOf(KeyFunc function) {
  for (const KeyFunctionName& n : Names) {
    if (n.function == function) return n.name;
  }
  return {};
}

namespace detail {

// A macro that would pile up more keys than KeyInput holds (one that types
// its own key) rings instead.
KeyBinding macroBinding(std::vector<KeyPress> keys) {
  // The keys are held through a shared pointer to const, so copies of the binding share one list.
  // bindOne may store the same binding twice, for a small letter and its capital.
  auto held = std::make_shared<const std::vector<KeyPress>>(std::move(keys));
  return [held](ReadLineBuffer& line) -> KeyFuncResult {
    EditBuffer& b = edit(line);
    if (!b.editor().keys.handInFirst(*held)) b.put(BEL);
    return Continue;
  };
}

namespace {
constexpr Modifiers Alt = Modifiers::Alt;

// Binds one key in the table it is looked up in (EditorCore::bindingOf).
void bindOne(Editor& e, KeyPress key, const KeyBinding& binding) {
  ModifiedKey k = ModifiedKey::Of(key);
  // Alt and Ctrl are tested before the character and the key code, because a key with either
  // modifier may have those too. The two plain tables are indexed by character or key code alone,
  // so any other modifier is dropped there.
  if (HasModifiers(k.modifiers, Alt) || HasModifiers(k.modifiers, Modifiers::Ctrl)) {
    e.GetModifiedMap()[k] = binding;
    // A small letter is bound as its capital as well: for 'f', 102 - 97 + 65 is 70, which is 'F'.
    // Binding the small letter therefore replaces an earlier binding of the capital under the same
    // modifiers.
    if (k.unicode >= 'a' && k.unicode <= 'z')
      e.GetModifiedMap()[ModifiedKey::Character(k.modifiers, k.unicode - 'a' + 'A')] = binding;
  } else if (key.unicode != 0) {
    e.GetKeyMap()[key.unicode] = binding;
  } else {
    e.GetZeroMap()[key.keycode] = binding;
  }
}
}  // namespace

// Returns an empty string once bound, else the reason nothing was. What counts is the number of
// decoded keys, not of bytes: "\e[A" is three bytes but one arrow key. `named` is the table
// function being bound, or null for a macro.
std::string bindSequence(Editor& e, std::string_view bytes, const KeyBinding& binding, KeyFunc named) {
  std::vector<KeyPress> keys = decodeKeys(bytes);
  // A macro on Ctrl+D stays a macro, since its `named` is null. The swap serves only the
  // single-key case; after Ctrl+X the binding is stored as given.
  auto bound = [&](KeyPress key) -> KeyBinding {
    // Readline's delete-char ends an empty line on the end-of-file key.
    if (named == KeyFuncDelete && key.unicode == Ctrl('D') && key.modifiers == Modifiers::None) {
      return KeyFuncEndOfInput;
    }
    return binding;
  };
  if (keys.size() == 1) {
    bindOne(e, keys[0], bound(keys[0]));
    return {};
  }
  bool ctrlX = keys.size() == 2 && keys[0].unicode == Ctrl('X') && keys[0].modifiers == Modifiers::None;
  // The Ctrl+X table is indexed by character alone, so the second key must have one and must not
  // carry Alt. Ctrl+X and an arrow key, for example, falls through to the "2 keys" message below.
  if (ctrlX && keys[1].unicode != 0 && !HasModifiers(keys[1].modifiers, Alt)) {
    // The prefix is bound again each time, so the new entry can be reached even if Ctrl+X had been
    // given another function. Binding Ctrl+X by itself afterwards replaces the prefix but leaves
    // the entries in its table.
    e.GetKeyMap()[Ctrl('X')] = KeyFuncCtrlX;
    e.GetCtrlXMap()[keys[1].unicode] = binding;
    return {};
  }
  if (keys.empty()) return "the sequence is no key";
  return "the sequence is " + std::to_string(keys.size()) + " keys, which tamro binds only as Ctrl+X and a key";
}

// A leading double quote selects the backslash notation; anything else is read as a key name.
// Failures come back in `error`, which callers must check before they use the bytes.
SequenceBytes sequenceOf(std::string_view keyseq) {
  if (!keyseq.empty() && keyseq.front() == '"') {
    std::size_t close = closingQuote(keyseq, 0);
    if (close == std::string_view::npos) return {{}, "no closing quote"};
    if (close + 1 != keyseq.size()) return {{}, "text after the closing quote"};
    // The closing quote is the last character here, so the text between has close - 1 characters:
    // for "ab" with its quotes, close is 3 and substr(1, 2) takes ab.
    SequenceBytes t = translateSequence(keyseq.substr(1, close - 1));
    // An error from the translation is kept; only a translation that succeeded with no bytes gets
    // this one.
    if (t.error.empty() && t.bytes.empty()) t.error = "an empty sequence";
    return t;
  }
  if (keyseq.empty()) return {{}, "no key given"};
  return keyNameBytes(keyseq);
}

// The sequence is checked before the name, so if both are wrong the sequence's error is the one
// returned. Nothing is bound in either case.
std::string bindNamed(Editor& e, std::string_view keyseq, std::string_view functionName) {
  SequenceBytes seq = sequenceOf(keyseq);
  if (!seq.error.empty()) return seq.error;
  KeyFunc f = KeyFunctionNamed(functionName);
  if (f == nullptr) return std::string(functionName) + ": unknown function name";
  // The function goes in twice, as the binding to store and as the identity by which bindSequence
  // recognizes delete-char.
  return bindSequence(e, seq.bytes, f, f);
}

// Both texts are translated before anything is bound, so a bad macro leaves the key as it was.
// `text` is what stands between the quotes, without them.
std::string bindMacro(Editor& e, std::string_view keyseq, std::string_view text) {
  SequenceBytes seq = sequenceOf(keyseq);
  if (!seq.error.empty()) return seq.error;
  SequenceBytes macro = translateSequence(text);
  if (!macro.error.empty()) return "the macro: " + macro.error;
  // The macro is decoded into keys once, at binding time, so an escape sequence in it is handed in
  // as the key it stands for rather than as separate bytes.
  return bindSequence(e, seq.bytes, macroBinding(decodeKeys(macro.bytes)), nullptr);
}

}  // namespace detail

// Gives an empty string on success, else a message saying why the key was not bound.
std::string Editor::BindKey(std::string_view keyseq, std::string_view functionName) {
  return detail::bindNamed(*this, keyseq, functionName);
}
std::string Editor::BindMacro(std::string_view keyseq, std::string_view text) {
  return detail::bindMacro(*this, keyseq, text);
}
void Editor::SetProgramName(std::string_view name) {
  std::lock_guard hold(core_->lock);
  core_->inputrc.programName = std::string(name);
}
// Returns a copy, made while the lock is still held, so a later SetProgramName cannot change what
// the caller has.
std::string Editor::GetProgramName() const {
  std::lock_guard hold(core_->lock);
  return core_->inputrc.programName;
}

// The free functions from here on act on the default editor, except ModeStringText, which needs
// none.
std::string BindKey(std::string_view keyseq, std::string_view functionName) {
  return DefaultEditor().BindKey(keyseq, functionName);
}
std::string BindMacro(std::string_view keyseq, std::string_view text) {
  return DefaultEditor().BindMacro(keyseq, text);
}
void SetProgramName(std::string_view name) { DefaultEditor().SetProgramName(name); }
std::string GetProgramName() { return DefaultEditor().GetProgramName(); }
std::string ModeStringText(std::string_view raw, bool colour) { return detail::modeStringText(raw, colour); }

}  // namespace tamro
