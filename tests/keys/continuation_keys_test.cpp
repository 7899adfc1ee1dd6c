// Continuation rows: Enter on input the validator calls incomplete, the
// new row Alt+Enter starts, the whole input as the result, the keys that end
// it, PrintAbove on a continuation row, the history entry it makes, the
// capacity it shares, and a validator that throws.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "support.h"
#include "tamro/readline.h"
#include "tamro/testing.h"

namespace tamro::test {
namespace {

using testing::Key;

// Complete once every '(' is closed.
bool balanced(std::string_view input) {
  int open = 0;
  for (char c : input) open += c == '(' ? 1 : c == ')' ? -1 : 0;
  return open <= 0;
}

// A terminal whose editor continues unbalanced input after ".. ".
struct Continuing : testing::Terminal {
  explicit Continuing(int columns = 40) : testing::Terminal(columns) {
    BindLineEndKeys(editor());
    BindHistoryKeys(editor());
    editor().SetValidator(balanced);
    editor().SetContinuationPrompt(".. ");
    Start("> ");
  }
};

TEST(Continuation, EnterOnIncompleteInputReadsTheNextRowInTheSameRead) {
  Continuing term;
  EXPECT_FALSE(term.Type("(a b", Key::Left, Key::Enter).has_value());
  // The row stays as written, the cursor goes down, the next row begins.
  EXPECT_EQ(term.Rows(), (std::vector<std::string>{"> (a b", ".."}));
  EXPECT_EQ(term.Cursor().row, 1);
  EXPECT_EQ(term.Cursor().column, 3);
  EXPECT_FALSE(term.Type("(c", Key::Enter).has_value());
  std::optional<LineResult> r = term.Type("))", Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->end, LineEnd::Entered);
  EXPECT_EQ(r->text, "(a b\n(c\n))");
  EXPECT_EQ(term.Rows(), (std::vector<std::string>{"> (a b", ".. (c", ".. ))", ""}));
  EXPECT_EQ(term.Bytes().find('\x1b'), std::string::npos);
}

// Complete input ends the read exactly as an editor without a validator
// does, byte for byte.
TEST(Continuation, CompleteInputWritesWhatEnterWritesToday) {
  for (const char* typed : {"ab", "(a)", ""}) {
    Continuing with;
    testing::Terminal without(40);
    without.Start("> ");
    std::optional<LineResult> a = with.Type(typed, Key::Enter);
    std::optional<LineResult> b = without.Type(typed, Key::Enter);
    ASSERT_TRUE(a && b) << typed;
    EXPECT_EQ(a->text, b->text) << typed;
    EXPECT_EQ(with.Bytes(), without.Bytes()) << typed;
  }
}

TEST(Continuation, TheValidatorIsGivenTheWholeInputWithoutTheLock) {
  testing::Terminal term(40);
  std::vector<std::string> asked;
  bool free = false;
  term.editor().SetValidator([&](std::string_view input) {
    asked.emplace_back(input);
    std::thread([&] {  // another thread can take the editor's lock
      detail::DrawLock& lock = detail::EditorAccess::core(term.editor()).lock;
      lock.lock();
      free = true;
      lock.unlock();
    })
        .join();
    return asked.size() == 3;
  });
  term.Start("> ");
  term.Type("one", Key::Enter, Key::Enter, "three");
  std::optional<LineResult> r = term.Type(Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(asked, (std::vector<std::string>{"one", "one\n", "one\n\nthree"}));
  EXPECT_EQ(r->text, "one\n\nthree");
  EXPECT_TRUE(free);
}

// Stop while the validator runs: its answer is dropped and the read ends as
// Stopped, with nothing of it returned.
TEST(Continuation, AnAnswerAfterStopIsDropped) {
  ScriptedEditor s;
  s.editor.SetValidator([&](std::string_view) {
    EXPECT_TRUE(s.editor.Stop());
    return false;
  });
  s.input = {"(a\r"};
  LineResult r = s.editor.GetLine("> ");
  EXPECT_EQ(r.end, LineEnd::Stopped);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(s.editor.Reading());
}

TEST(Continuation, AltEnterStartsARowWhateverTheValidatorSays) {
  Continuing term;
  term.Type("a", testing::Alt(detail::CR), "b");
  EXPECT_EQ(term.Rows(), (std::vector<std::string>{"> a", ".. b"}));
  std::optional<LineResult> r = term.Type(testing::Alt(detail::CR), Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "a\nb\n");

  // As a terminal sends it: ESC CR, and ESC LF while LF is Enter.
  ScriptedEditor s;
  s.editor.SetValidator(balanced);
  s.editor.GetKeyMap()[Ctrl('J')] = KeyFuncEnter;
  s.editor.SetValidator(balanced);  // binds ESC LF now that LF is Enter
  s.input = {"a\x1b\rb\x1b\nc\r"};
  EXPECT_EQ(s.editor.GetLine().text, "a\nb\nc");

  // Without a validator Alt+Enter is what it was: ESC, then Enter.
  s.editor.SetValidator(nullptr);
  EXPECT_FALSE(s.editor.GetModifiedMap().contains(ModifiedKey::Character(Modifiers::Alt, detail::CR)));
  s.input = {"a\x1b\r"};
  EXPECT_EQ(s.editor.GetLine().text, "a");
}

TEST(Continuation, CtrlCDropsEveryRowAndCtrlDOnAnEmptyRowEndsTheInput) {
  {
    Continuing term;
    std::optional<LineResult> r = term.Type("(a", Key::Enter, "b", Ctrl('C'));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->end, LineEnd::Cancelled);
    EXPECT_EQ(r->text, "");
    // The next read starts with no rows above it and the first prompt.
    term.Start("> ");
    r = term.Type("x", Key::Enter);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "x");
  }
  {
    Continuing term;
    std::optional<LineResult> r = term.Type("(a", Key::Enter, "b", Key::Enter, Ctrl('D'));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->end, LineEnd::InputEnded);
    EXPECT_EQ(r->text, "(a\nb");
  }
  {
    // Input that ends on a continuation row gives the rows typed.
    Continuing term;
    term.Type("(a", Key::Enter, "b");
    std::optional<LineResult> r = term.EndInput();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "(a\nb");
  }
}

TEST(Continuation, PrintAboveOnAContinuationRowLeavesTheRowsAbove) {
  Continuing term;
  term.Type("(a", Key::Enter, "bc", Key::Left);
  term.editor().PrintAbove("note");
  EXPECT_EQ(term.Rows(), (std::vector<std::string>{"> (a", "note", ".. bc"}));
  EXPECT_EQ(term.Cursor().row, 2);
  EXPECT_EQ(term.Cursor().column, 4);
  std::optional<LineResult> r = term.Type(Key::End, ")", Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "(a\nbc)");
}

// The program keeps the result as one entry; recalled, it is one row with
// each line end drawn as the mark, edited as one line, and returned with its
// line ends; still incomplete, Enter goes on as on any row.
TEST(Continuation, AMultiRowEntryIsRecalledOnOneRow) {
  Continuing term;
  term.editor().AddHistory("(a\nb)");
  term.editor().AddHistory("(c\nd");
  term.Type(Key::Up, Key::Up);
  EXPECT_EQ(term.Row(0), "> (a\u23CEb)");
  EXPECT_EQ(term.Cursor().column, 7);
  term.Type(Key::Left, Key::Left, Key::Left, "x");
  EXPECT_EQ(term.Row(0), "> (ax\u23CEb)");
  std::optional<LineResult> r = term.Type(Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "(ax\nb)");

  term.Start("> ");
  term.Type(Key::Up, Key::Enter);
  EXPECT_EQ(term.Rows().back(), "..");
  r = term.Type(")", Key::Enter);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "(c\nd\n)");

  // Without a validator a line end is drawn as any control is.
  testing::Terminal plain(40);
  BindHistoryKeys(plain.editor());
  plain.editor().AddHistory("a\nb");
  plain.Start("> ");
  plain.Type(Key::Up);
  EXPECT_EQ(plain.Row(0), "> a?b");
}

// The capacity is the whole input's, each line end one character.
TEST(Continuation, TheLineCapacityCountsEveryRow) {
  {
    Continuing term;
    ASSERT_TRUE(term.editor().SetLineCapacity(6));
    term.Start("> ");  // the new capacity is the next read's
    term.Type(Ctrl('C'));
    term.Start("> ");
    term.Type("(abc", Key::Enter, ")x");  // the second row holds one character
    EXPECT_EQ(term.Row(term.Cursor().row), ".. )");
    std::optional<LineResult> r = term.Type(Key::Enter);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "(abc\n)");
  }
  {
    // No room for a line end and a character: Enter returns the input as it
    // stands, Alt+Enter rings.
    Continuing term;
    ASSERT_TRUE(term.editor().SetLineCapacity(5));
    term.Type(Ctrl('C'));
    term.Start("> ");
    term.Type("(abc", testing::Alt(detail::CR));
    EXPECT_EQ(term.Bells(), 1);
    std::optional<LineResult> r = term.Type(Key::Enter);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "(abc");
  }
}

TEST(Continuation, AValidatorThatThrowsLeavesTheReadWithTheConsoleGivenBack) {
  FakeSession s;
  s.editor.validator =
      std::make_shared<const Validator>([](std::string_view) -> bool { throw std::runtime_error("no answer"); });
  s.batch(text("ab") + EnterKey);
  EXPECT_THROW(s.readLine(), std::runtime_error);
  EXPECT_EQ(s.console.lines, 0);
  EXPECT_TRUE(s.editor.lines.empty());
  bool free = false;
  std::thread([&] {
    s.editor.lock.lock();
    free = true;
    s.editor.lock.unlock();
  }).join();
  EXPECT_TRUE(free);
}

}  // namespace
}  // namespace tamro::test
