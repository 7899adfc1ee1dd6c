// The inputrc: its bindings and variables, its conditionals and includes,
// the lines it reports and skips, and the files it refuses whole.
#include "inputrc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "editor.h"
#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

namespace fs = std::filesystem;
constexpr Modifiers Alt = Modifiers::Alt;

// An editor of its own over an in-memory console whose TERM is xterm-256color.
struct RcEditor {
  // Declared before editor, so it is built first and destroyed last: the editor's core is made
  // over it.
  FakeConsole console;
  std::unique_ptr<Editor> editor;
  RcEditor() {
    // Set before the core is made, so the name is in place whenever the core asks for it. The term
    // conditions below compare with it.
    console.term = "xterm-256color";
    // The tables are this editor's own, so bindings made in one case do not show in the next.
    editor = detail::EditorAccess::over(std::make_unique<detail::EditorCore>(console, detail::Tables::Own));
    // The name a bare condition such as "$if tamro-test" is compared with, ignoring case.
    editor->SetProgramName("tamro-test");
  }
  // The last argument is the file name that messages carry; no file of that name is read.
  InputrcResult apply(std::string_view text) { return detail::applyInputrc(*editor, text, "rc"); }
  KeyBinding key(Char c) { return editor->GetKeyMap().lookup(c); }
  KeyBinding code(KeyCode c) { return editor->GetZeroMap().lookup(c); }
  KeyBinding modified(ModifiedKey k) { return editor->GetModifiedMap().lookup(k); }
  KeyBinding ctrlX(Char c) { return editor->GetCtrlXMap().lookup(c); }
};

// A sequence is written as a terminal sends it but stored under the key it stands for: "\e[A" is
// found under vk::Up in the zero map, "\ef" under Alt and f in the modified map. For "\C-x\C-r"
// the second key goes to the Ctrl+X map, while Ctrl+X itself keeps its prefix function.
TEST(Inputrc, BindingsGoToTheTableTheirKeyIsLookedUpIn) {
  struct Case {
    const char* rc;
    std::function<KeyBinding(RcEditor&)> where;
    KeyFunc bound;
  } cases[] = {
      {R"("\C-u": kill-line)", [](RcEditor& e) { return e.key(Ctrl('U')); }, KeyFuncKillToTail},
      {"Control-u: unix-line-discard", [](RcEditor& e) { return e.key(Ctrl('U')); }, KeyFuncKillToHead},
      {"C-w:unix-word-rubout  # a comment after", [](RcEditor& e) { return e.key(Ctrl('W')); },
       KeyFuncKillSpaceWordBack},
      {R"("\e[A": previous-history)", [](RcEditor& e) { return e.code(vk::Up); }, KeyFuncHistoryBack},
      {R"("\eOB": next-history)", [](RcEditor& e) { return e.code(vk::Down); }, KeyFuncHistoryForward},
      {R"("\e[3~": delete-char)", [](RcEditor& e) { return e.code(vk::Delete); }, KeyFuncDelete},
      {R"("\C-d": delete-char)", [](RcEditor& e) { return e.key(Ctrl('D')); }, KeyFuncEndOfInput},
      {R"("\ef": forward-word)", [](RcEditor& e) { return e.modified(ModifiedKey::Character(Alt, 'f')); },
       KeyFuncWordForward},
      {R"("\ef": forward-word)", [](RcEditor& e) { return e.modified(ModifiedKey::Character(Alt, 'F')); },
       KeyFuncWordForward},
      {"Meta-b: backward-word", [](RcEditor& e) { return e.modified(ModifiedKey::Character(Alt, 'b')); },
       KeyFuncWordBack},
      {"M-Rubout: backward-kill-word", [](RcEditor& e) { return e.modified(ModifiedKey::Character(Alt, Ctrl('H'))); },
       KeyFuncKillWordBack},
      {R"("\e[1;5D": backward-word)",
       [](RcEditor& e) { return e.modified(ModifiedKey::Code(Modifiers::Ctrl, vk::Left)); }, KeyFuncWordBack},
      {R"("\C-x\C-r": redraw-current-line)", [](RcEditor& e) { return e.ctrlX(Ctrl('R')); }, KeyFuncRedraw},
      {R"("\C-x\C-r": redraw-current-line)", [](RcEditor& e) { return e.key(Ctrl('X')); }, KeyFuncCtrlX},
      {"TAB: complete", [](RcEditor& e) { return e.key('\t'); }, KeyFuncComplete},
      {"  \"\\C-l\":   CLEAR-SCREEN", [](RcEditor& e) { return e.key(Ctrl('L')); }, KeyFuncRedraw},
      {"set keymap emacs-ctlx\n\"u\": undo", [](RcEditor& e) { return e.ctrlX('u'); }, KeyFuncUndo},
      {"set keymap emacs-meta\nt: transpose-words",
       [](RcEditor& e) { return e.modified(ModifiedKey::Character(Alt, 't')); }, KeyFuncTransposeWords},
      {"\"\\C-t\": tamro-redo\r\n", [](RcEditor& e) { return e.key(Ctrl('T')); }, KeyFuncRedo},  // CR LF
  };
  for (const Case& c : cases) {
    // A new editor for each case, so that a binding left by an earlier one cannot make a later one
    // pass; "\ef" appears twice, looked up as 'f' and as 'F'.
    RcEditor e;
    InputrcResult r = e.apply(c.rc);
    EXPECT_TRUE(r.messages.empty()) << c.rc << ": " << (r.messages.empty() ? "" : r.messages[0].text);
    EXPECT_TRUE(c.where(e) == c.bound) << c.rc;
  }
}

TEST(Inputrc, VariablesSetTheEditorsSettings) {
  RcEditor e;
  // The default is checked first, so that the 500 seen later can only come from the text.
  EXPECT_EQ(e.editor->GetKeySequenceTimeout(), std::chrono::milliseconds(50));
  InputrcResult r = e.apply(
      "set bell-style none\n"
      "set keyseq-timeout 500\n"
      "set completion-query-items 200\n"
      "set vi-ins-mode-string \\1\\e[6 q\\2\n"
      "set mark-directories off\n");
  // All five lines are accepted without a message, including those for which no setting is checked
  // here; the conditions below show that their values are kept.
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(e.editor->GetBellStyle(), BellStyle::None);
  EXPECT_EQ(e.editor->GetKeySequenceTimeout(), std::chrono::milliseconds(500));
  e.apply("set bell-style visible");
  EXPECT_EQ(e.editor->GetBellStyle(), BellStyle::Visible);
  e.apply("set prefer-visible-bell off");
  // Turning prefer-visible-bell off takes the visible bell just set back to the audible one: the
  // two variables act on the same setting, and the later line wins.
  EXPECT_EQ(e.editor->GetBellStyle(), BellStyle::Audible);
  // The values taken are what $if compares.
  r = e.apply(
      "$if completion-query-items == 200\n\"a\": kill-line\n$endif\n"
      "$if vi-ins-mode-string == \\1\\e[6 q\\2\n\"b\": kill-line\n$endif\n"
      "$if mark-directories == on\n\"c\": kill-line\n$endif\n");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(e.key('a') == KeyFuncKillToTail);
  EXPECT_TRUE(e.key('b') == KeyFuncKillToTail);
  // The value kept is off, so the comparison with on fails and 'c' stays unbound. The values
  // outlive the apply call that set them, as all of these calls use the same editor.
  EXPECT_FALSE(e.key('c'));
}

// The version cases fit 8.2: "version > 8.1" holds, while "version == 8" compares with 8.0 and
// does not.
TEST(Inputrc, ConditionsChooseTheLinesThatApply) {
  struct Case {
    const char* condition;
    bool holds;
  } cases[] = {
      {"mode=emacs", true},
      {"mode=vi", false},
      {"term=xterm", true},  // the name's part before '-'
      {"term=xterm-256color", true},
      {"term=screen", false},
      {"version >= 8.0", true},
      {"version == 8.2", true},
      {"version=8.2", true},
      {"version != 8.2", false},
      {"version < 8", false},
      {"version > 8.1", true},
      {"version == 8", false},  // 8 is 8.0
      {"version <= 7.9", false},
      {"tamro-test", true},
      {"Tamro-Test", true},
      {"Bash", false},  // another program's name
      {"bell-style == audible", true},
      {"bell-style != audible", false},
      {"show-all-if-ambiguous == off", true},
      {"keyseq-timeout == 50", true},
      {"editing-mode = emacs", true},
  };
  for (const Case& c : cases) {
    RcEditor e;
    // Each branch binds a key of its own, so exactly one of 'a' and 'b' must be bound. Checking
    // both catches a condition that lets both branches through, or neither.
    std::string rc = std::string("$if ") + c.condition + "\n\"a\": kill-line\n$else\n\"b\": kill-line\n$endif\n";
    InputrcResult r = e.apply(rc);
    EXPECT_TRUE(r.messages.empty()) << c.condition;
    EXPECT_EQ(bool(e.key('a')), c.holds) << c.condition;
    EXPECT_EQ(bool(e.key('b')), !c.holds) << c.condition;
  }
  // Nested: a branch inside one not taken is not taken whatever it says,
  // and its directives still pair.
  RcEditor e;
  // Bash does not hold, so a, b and c are skipped even though the inner mode=emacs would hold. The
  // inner $else and $endif belong to the inner $if; were they not paired, the outer $else would be
  // taken for the wrong one. There mode=vi fails, which leaves e, and f stands after everything is
  // closed.
  InputrcResult r = e.apply(
      "$if Bash\n$if mode=emacs\n\"a\": kill-line\n$else\n\"b\": kill-line\n$endif\n\"c\": kill-line\n"
      "$else\n$if mode=vi\n\"d\": kill-line\n$else\n\"e\": kill-line\n$endif\n$endif\n\"f\": kill-line\n");
  EXPECT_TRUE(r.messages.empty());
  for (Char c : {Char{'a'}, Char{'b'}, Char{'c'}, Char{'d'}}) EXPECT_FALSE(e.key(c)) << char(c);
  for (Char c : {Char{'e'}, Char{'f'}}) EXPECT_TRUE(e.key(c)) << char(c);
}

TEST(Inputrc, MacrosAreBoundAsBindingsOfTheirOwn) {
  RcEditor e;
  InputrcResult r = e.apply("\"\\C-t\": \"date\\n\"\nMeta-q: 'quoted'\n");
  EXPECT_TRUE(r.messages.empty());
  // A macro makes the binding true, but it has no function to return, so Function() is null. That
  // is how it differs from a key bound to a command.
  EXPECT_TRUE(e.key(Ctrl('T')) && e.key(Ctrl('T')).Function() == nullptr);
  EXPECT_TRUE(e.modified(ModifiedKey::Character(Alt, 'q')));
}

// Each line not understood is reported with its file and line, and the
// lines around it apply.
TEST(Inputrc, LinesNotUnderstoodAreReportedAndSkipped) {
  RcEditor e;
  InputrcResult r = e.apply(
      "\"a\": kill-line\n"                                          // 1
      "\"b\": no-such-function\n"                                   // 2
      "set no-such-variable on\n"                                   // 3
      "\"\\C-\": kill-line\n"                                       // 4: a sequence that does not parse
      "\"c: kill-line\n"                                            // 5: no closing quote
      "\"\\e[A\\e[B\": kill-line\n"                                 // 6: two keys, neither Ctrl+X
      "$endif\n"                                                    // 7
      "$else\n"                                                     // 8
      "$frobnicate\n"                                               // 9
      "set keyseq-timeout 0\n"                                      // 10
      "set bell-style loud\n"                                       // 11
      "d kill-line\n"                                               // 12: no colon
      "\"e\":\n"                                                    // 13
      "$if version >> 8\n$endif\n"                                  // 14, 15
      "set editing-mode vi\n"                                       // 16
      "set keymap vi-insert\n\"x\": kill-line\nset keymap emacs\n"  // 17-19: vi's table
      "$if mode=vi\n"                                               // 20: never closed
      "\"f\": kill-line\n");                                        // 21
  std::vector<std::size_t> lines;
  for (const InputrcMessage& m : r.messages) {
    EXPECT_EQ(m.file, "rc");
    EXPECT_FALSE(m.text.empty());
    lines.push_back(m.line);
  }
  EXPECT_EQ(lines, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20}));
  EXPECT_NE(r.messages[0].text.find("no-such-function"), std::string::npos);
  EXPECT_NE(r.messages[1].text.find("no-such-variable"), std::string::npos);
  EXPECT_NE(r.messages.back().text.find("$endif"), std::string::npos);
  EXPECT_TRUE(e.key('a') == KeyFuncKillToTail);
  EXPECT_TRUE(e.key('f') == KeyFuncKillToTail);
  for (Char c : {Char{'b'}, Char{'c'}, Char{'d'}, Char{'e'}, Char{'x'}}) EXPECT_FALSE(e.key(c)) << char(c);
  EXPECT_TRUE(e.editor->GetViInsertMap().lookup('x') == KeyFuncKillToTail);
  EXPECT_EQ(e.editor->GetEditingMode(), EditingMode::Vi);
  EXPECT_EQ(e.editor->GetKeySequenceTimeout(), std::chrono::milliseconds(50));
  EXPECT_EQ(e.editor->GetBellStyle(), BellStyle::Audible);
}

// Files of their own in a fresh directory.
class InputrcFiles : public ::testing::Test {
 protected:
  fs::path dir;
  // GoogleTest makes a new fixture object for each test, so every test starts with an editor
  // without bindings from the others.
  RcEditor e;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("tamro-inputrc-" + std::string(info->name()));
    // Clears what an interrupted earlier run may have left under the same name.
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, std::string_view text) {
    // Binary mode keeps line ends and a zero byte as given. The stream is a temporary, closed at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

TEST_F(InputrcFiles, IncludesAreReadBesideTheFileThatNamesThem) {
  // "more" has to be found as sub/more, beside this file; there is no such file beside rc, the one
  // loaded.
  write("sub/keys", "\"b\": kill-line\n$include more\n");
  write("sub/more", "\"c\": kill-line\nset keymap emacs-ctlx\n");
  std::string rc = write("rc", "\"a\": kill-line\n$include sub/keys\n\"d\": kill-line\n$include missing\n");
  InputrcResult r = e.editor->LoadInputrc(rc);
  // An include that cannot be read does not make the load fail; it becomes a message at the line
  // that names it.
  EXPECT_TRUE(r.Loaded());
  for (Char c : {Char{'a'}, Char{'b'}, Char{'c'}}) EXPECT_TRUE(e.key(c) == KeyFuncKillToTail) << char(c);
  // The keymap was set two levels down, in sub/more, and still holds when rc goes on with its
  // third line.
  EXPECT_TRUE(e.ctrlX('d') == KeyFuncKillToTail);  // the keymap the included file set holds on
  ASSERT_EQ(r.messages.size(), 1U);
  EXPECT_EQ(r.messages[0].file, rc);
  EXPECT_EQ(r.messages[0].line, 4U);
  EXPECT_NE(r.messages[0].text.find("missing"), std::string::npos);
}

TEST_F(InputrcFiles, AnIncludeLoopStopsAtItsDepth) {
  std::string rc = write("rc", "\"a\": kill-line\n$include rc\n");
  InputrcResult r = e.editor->LoadInputrc(rc);
  ASSERT_EQ(r.messages.size(), 1U);
  EXPECT_EQ(r.messages[0].line, 2U);
  EXPECT_TRUE(e.key('a') == KeyFuncKillToTail);
}

TEST_F(InputrcFiles, ABinaryOrHugeFileIsRefusedWhole) {
  // The length is passed because the text holds a zero byte, where a plain C string would end: 15
  // bytes for the first line, then the zero and a line end make 17.
  std::string binary = write("binary", std::string("\"a\": kill-line\n\0\n", 17));
  // The valid first line takes the file 15 bytes over MaxInputrcSize.
  std::string huge = write("huge", "\"b\": kill-line\n" + std::string(MaxInputrcSize, '#'));
  std::string inclusive = write("includes", "\"c\": kill-line\n$include binary\n");
  for (const std::string& path : {binary, huge}) {
    InputrcResult r = e.editor->LoadInputrc(path);
    EXPECT_FALSE(r.Loaded()) << path;
    EXPECT_NE(r.error, "") << path;
    EXPECT_TRUE(r.messages.empty()) << path;
  }
  // Both files begin with a good binding, so unbound keys here show that the refusal comes before
  // any line is applied.
  EXPECT_FALSE(e.key('a'));
  EXPECT_FALSE(e.key('b'));
  InputrcResult r = e.editor->LoadInputrc(inclusive);  // included: that file's line reports it
  EXPECT_TRUE(r.Loaded());
  ASSERT_EQ(r.messages.size(), 1U);
  EXPECT_EQ(r.messages[0].line, 2U);
  EXPECT_TRUE(e.key('c') == KeyFuncKillToTail);
  // Including the binary file applies none of it either, though the including file's own binding
  // of 'c' stands.
  EXPECT_FALSE(e.key('a'));
  EXPECT_NE(e.editor->LoadInputrc((dir / "none").string()).error, "");
}

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, while setenv below keeps it as an empty one;
  // the test of an empty INPUTRC expects the same result from both.
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

TEST_F(InputrcFiles, TheUsersInputrcIsINPUTRCThenTheHomeOne) {
  const char* oldInputrc = std::getenv("INPUTRC");
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because a pointer from getenv may no longer be valid after the environment is
  // changed.
  std::string keepInputrc = oldInputrc ? oldInputrc : "", keepHome = oldHome ? oldHome : "";
  // The two files bind different keys, so the bindings checked at the end show that each was
  // really read.
  std::string named = write("named", "\"a\": kill-line\n");
  write(".inputrc", "\"b\": kill-line\n");
  setEnvironment("HOME", dir.string());
  setEnvironment("INPUTRC", named);
  InputrcResult r = e.editor->LoadUserInputrc();
  EXPECT_EQ(r.file, named);
  setEnvironment("INPUTRC", "");  // empty is as unset
  InputrcResult home = e.editor->LoadUserInputrc();
  // Compared as paths and not as strings, so that the kind of separator used does not matter on
  // Windows.
  EXPECT_EQ(fs::path(home.file), dir / ".inputrc");
  setEnvironment("INPUTRC", (dir / "none").string());  // named and missing: an error, no fallback
  InputrcResult missing = e.editor->LoadUserInputrc();
  EXPECT_NE(missing.error, "");
  // Only EXPECT checks stand between the first change and this point: a failing ASSERT would leave
  // the test early, with the changed environment still in place for the tests after it.
  setEnvironment("INPUTRC", keepInputrc);
  setEnvironment("HOME", keepHome);
  EXPECT_TRUE(r.Loaded() && home.Loaded());
  EXPECT_TRUE(e.key('a') == KeyFuncKillToTail);
  EXPECT_TRUE(e.key('b') == KeyFuncKillToTail);
}

}  // namespace
}  // namespace tamro::test
