// Keys bound by name and to macros act as the functions and the typed keys
// they stand for; the names list every key function; the bell style and
// the key sequence timeout the inputrc sets.
#include <gtest/gtest.h>

#include <set>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

// An editor of its own, a line started after "> ", fed bytes as a
// terminal sends them.
struct Named : ScriptedEditor {
  explicit Named(std::initializer_list<const char*> history = {}) {
    for (const char* h : history) editor.AddHistory(h);
  }
  // Bindings are made before this, so that they hold for the whole line. Clearing the output drops
  // the prompt and what earlier lines drew, so a later look for BEL sees only what the fed keys
  // wrote.
  void start() {
    editor.StartLine("> ");
    output.clear();
  }
  std::optional<LineResult> feed(std::string_view bytes) { return editor.Feed(bytes); }
  // If Enter does not end the line, this gives a marker text, so a test fails on its comparison
  // instead of reading an empty optional.
  std::string enter() {
    std::optional<LineResult> r = editor.Feed("\r");
    return r ? r->text : "<still reading>";
  }
};

TEST(NamedKeys, EveryKeyFunctionHasAName) {
  // Kept by hand: a new key function is checked only once it is added here.
  const KeyFunc all[] = {KeyFuncPass,
                         KeyFuncEnter,
                         KeyFuncInsertSelf,
                         KeyFuncHead,
                         KeyFuncBackword,
                         KeyFuncTail,
                         KeyFuncForward,
                         KeyFuncBackSpace,
                         KeyFuncDelete,
                         KeyFuncCancel,
                         KeyFuncEndOfInput,
                         KeyFuncHistoryBack,
                         KeyFuncHistoryForward,
                         KeyFuncSearchBack,
                         KeyFuncKillToTail,
                         KeyFuncKillToHead,
                         KeyFuncKillSpaceWordBack,
                         KeyFuncKillWordForward,
                         KeyFuncKillWordBack,
                         KeyFuncYank,
                         KeyFuncYankPop,
                         KeyFuncLastArgument,
                         KeyFuncSearchForward,
                         KeyFuncUndo,
                         KeyFuncRedo,
                         KeyFuncRedraw,
                         KeyFuncTransposeChars,
                         KeyFuncTransposeWords,
                         KeyFuncUpcaseWord,
                         KeyFuncDowncaseWord,
                         KeyFuncCapitalizeWord,
                         KeyFuncQuotedInsert,
                         KeyFuncCtrlX,
                         KeyFuncBell,
                         KeyFuncSuspend,
                         KeyFuncWordBack,
                         KeyFuncWordForward,
                         KeyFuncComplete};
  // The round trip goes through the name, so a function with several names passes as long as the
  // name given leads back to it.
  for (KeyFunc f : all) {
    std::string_view name = KeyFunctionNameOf(f);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(KeyFunctionNamed(name), f) << name;
  }
  std::set<std::string_view> names;
  for (const KeyFunctionName& n : KeyFunctionNames()) {
    // The insert fails on a repeated name, which would make the lookup by name ambiguous. Two
    // names for one function are allowed.
    EXPECT_TRUE(names.insert(n.name).second) << n.name;
    EXPECT_NE(n.function, nullptr) << n.name;
  }
  // Names are found whatever their case, and an unknown one gives null.
  EXPECT_EQ(KeyFunctionNamed("KILL-LINE"), KeyFuncKillToTail);
  EXPECT_EQ(KeyFunctionNamed("no-such-function"), nullptr);
}

TEST(NamedKeys, AKeyBoundByNameRunsItsFunction) {
  Named n({"older", "newest"});
  // An empty string means the binding was made; otherwise the string is the message. The four
  // calls cover a control key, an escape sequence, a Meta name and a key after Ctrl+X.
  EXPECT_EQ(n.editor.BindKey(R"("\C-u")", "unix-line-discard"), "");
  EXPECT_EQ(n.editor.BindKey(R"("\e[A")", "previous-history"), "");
  EXPECT_EQ(n.editor.BindKey("Meta-b", "backward-word"), "");
  EXPECT_EQ(n.editor.BindKey(R"("\C-x\C-t")", "transpose-chars"), "");
  n.start();
  n.feed("hello world\x15");  // Ctrl+U
  n.feed("\x1b[A");           // Up
  // The literal is split because a hex escape takes every hex digit after it, and b is one.
  n.feed(
      "\x1b"
      "b");            // Alt+B: before "newest"
  n.feed("\x18\x14");  // Ctrl+X Ctrl+T at the start: BEL, nothing to swap
  EXPECT_EQ(n.enter(), "newest");
}

TEST(NamedKeys, BindingsThatCannotBeMadeSayWhy) {
  Named n;
  EXPECT_NE(n.editor.BindKey(R"("\C-u")", "no-such-function"), "");
  // An escape sequence such as \e[A counts as one key, so this names two, and only Ctrl+X may come
  // before another key.
  EXPECT_NE(n.editor.BindKey(R"("\e[A\e[B")", "kill-line"), "");  // two keys, not Ctrl+X and a key
  EXPECT_NE(n.editor.BindKey(R"("\C-u)", "kill-line"), "");       // no closing quote
  EXPECT_NE(n.editor.BindKey("Bogus-key", "kill-line"), "");
  EXPECT_NE(n.editor.BindKey("", "kill-line"), "");
  // The closing backslash has no character after it to escape.
  EXPECT_NE(n.editor.BindMacro(R"("\C-u")", R"(ends in \)"), "");
}

TEST(NamedKeys, DeleteCharOnCtrlDEndsAnEmptyLine) {
  Named n;
  EXPECT_EQ(n.editor.BindKey("C-d", "delete-char"), "");
  n.start();
  // The line is not empty, so Ctrl+D deletes the a under the cursor and "b" remains.
  n.feed("ab\x01\x04");  // Ctrl+A, Ctrl+D: deletes
  EXPECT_EQ(n.enter(), "b");
  n.start();
  // On an empty line the same key ends the input at once, with no Enter.
  std::optional<LineResult> r = n.feed("\x04");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->end, LineEnd::InputEnded);
}

TEST(NamedKeys, AMacroIsTypedAsItsKeys) {
  Named n({"from history"});
  BindAll(n.editor);
  // Ctrl+A, '#', and Enter: the keys do what they are bound to.
  EXPECT_EQ(n.editor.BindMacro(R"("\C-t")", R"(\C-a# )"), "");
  EXPECT_EQ(n.editor.BindMacro("Meta-h", R"(\e[A!)"), "");  // Up, then '!'
  n.start();
  // Ctrl+A moves to the start before the rest of the macro is inserted, which puts it in front of
  // "echo".
  n.feed("echo\x14");
  EXPECT_EQ(n.enter(), "# echo");
  n.start();
  n.feed(
      "\x1b"
      "h");
  EXPECT_EQ(n.enter(), "from history!");
  // A macro, then the keys typed after it: they come after its keys.
  n.start();
  // The macro leaves the cursor between "# " and x, and y lands there. Had y been taken before the
  // macro's keys, the line would be "# xy".
  n.feed("x\x14y");
  EXPECT_EQ(n.enter(), "# yx");
}

TEST(NamedKeys, AMacroThatTypesItselfRingsRatherThanLoops) {
  Named n;
  EXPECT_EQ(n.editor.BindMacro(R"("\C-t")", R"(a\C-t)"), "");
  n.start();
  n.feed("\x14");
  EXPECT_NE(n.output.find('\a'), std::string::npos);
  std::string line = n.enter();
  // How many times the macro runs before it is stopped is left open: at least one a must be typed,
  // and nothing else.
  EXPECT_GT(line.size(), 0U);
  EXPECT_EQ(line.find_first_not_of('a'), std::string::npos);
}

TEST(NamedKeys, BellStyleNoneWritesNoBell) {
  for (BellStyle style : {BellStyle::Audible, BellStyle::Visible, BellStyle::None}) {
    Named n;
    BindAll(n.editor);
    n.editor.SetBellStyle(style);
    n.start();
    n.feed("\x1f");  // Ctrl+_: nothing to undo
    // Visible is expected to write BEL just as Audible does; None alone keeps it out of the
    // output.
    EXPECT_EQ(n.output.find('\a') != std::string::npos, style != BellStyle::None);
    n.enter();
  }
}

TEST(NamedKeys, AnEscWaitsTheKeySequenceTimeout) {
  Named n;
  // Both values lie outside the accepted range and are refused. The timeout stays as it was, so
  // the first wait below is the default one.
  EXPECT_FALSE(n.editor.SetKeySequenceTimeout(std::chrono::milliseconds(0)));
  EXPECT_FALSE(n.editor.SetKeySequenceTimeout(std::chrono::milliseconds(60001)));
  n.start();
  n.feed("\x1b");
  std::optional<std::chrono::milliseconds> in = n.editor.WakeIn();
  ASSERT_TRUE(in);
  // Some of the wait has already passed when it is read, so only an upper bound can be checked.
  EXPECT_LE(*in, std::chrono::milliseconds(50));
  n.enter();
  EXPECT_TRUE(n.editor.SetKeySequenceTimeout(std::chrono::milliseconds(500)));
  n.start();
  n.feed("\x1b");
  in = n.editor.WakeIn();
  ASSERT_TRUE(in);
  // More than 100 ms cannot come from the default, which gave at most 50, so the new timeout is in
  // use.
  EXPECT_GT(*in, std::chrono::milliseconds(100));
  EXPECT_LE(*in, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace tamro::test
