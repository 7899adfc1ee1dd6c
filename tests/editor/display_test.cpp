// The display settings: the terminal width rule (exact bytes, and a terminal
// row that must show the line after every key), the view width setting and
// what a line takes of them when it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace tamro::test {
namespace {

const std::string E = "e" + Acute;  // é as a character and its mark: one column

// Each row runs on a line as ReadLine starts it under the terminal rule.
const KeyCase terminalCases[] = {
    // A character and its marks move and delete as one.
    {"Left over a mark and its character", text("a" + E), {LeftKey}, bs(1), {3, 1, 0, 60}},
    {"Left over two marks", text("a" + E + "\u0308"), {LeftKey}, bs(1), {4, 1, 0, 60}},
    {"Right over a mark and its character", text(E + "a") + HomeKey, {RightKey}, E, {3, 2, 0, 60}},
    {"Backspace over a mark and its character", text("a" + E), {BackspaceKey}, "\b \b", {1, 1, 0, 60}},
    {"Backspace in the middle", text("a" + E + "b") + LeftKey, {BackspaceKey}, "\bb \b\b", {2, 1, 0, 60}},
    {"Delete of a mark and its character", text(E + "b") + HomeKey, {DeleteKey}, "b \b\b", {1, 0, 0, 60}},
    {"Delete at the end", text(E), {DeleteKey}, "", {2, 2, 0, 60}},

    // A mark is drawn with its character.
    {"a mark typed after its character", text("ae"), text(Acute), "\b" + E, {3, 3, 0, 60}},
    {"a mark typed in the middle", text("aex") + LeftKey, text(Acute), "\b" + E + "x\b", {4, 3, 0, 60}},
    {"a second mark", text(E), text("\u0308"), "\b" + E + "\u0308", {3, 3, 0, 60}},
    {"a mark after a wide character", text(W), text("\u0302"), bs(2) + W + "\u0302", {2, 2, 0, 60}},
    {"a mark at the start of the line is ignored", text("a") + HomeKey, text(Acute), "", {1, 0, 0, 60}},
    {"a zero-width joiner joins too", text("a"), text("\u200D"), "\ba\u200D", {2, 2, 0, 60}},

    // Widths as terminals draw them.
    {"an ambiguous character is one column", text("a\u00E9"), {LeftKey}, bs(1), {2, 1, 0, 60}},
    {"an emoji is two columns", text("ok\U0001F44D"), {BackspaceKey}, "\b\b  \b\b", {2, 2, 0, 60}},

    // The view scrolls by whole characters.
    {"typing past the edge scrolls past a character and its mark",
     text(rep(E, 58) + "y"),
     text("z"),
     bs(59) + rep(E, 57) + "yz \b",
     {118, 118, 2, 60}},
    {"End starts the view at a character, not at its mark",
     text(rep(E, 70)) + HomeKey,
     {EndKey},
     BEL + rep(E, 59) + " \b",
     {140, 140, 22, 60}},
    {"Left at the left edge scrolls by a character and its mark",
     text(rep(E, 70)) + HomeKey + EndKey + times(59, LeftKey),
     {LeftKey},
     rep(E, 59) + " " + bs(60),
     {140, 20, 20, 60}},
    {"a wide character pushing another off the edge erases the column it leaves",
     text(rep("a", 50) + "bbbbbb" + W2 + "e") + times(8, LeftKey),
     text(W),
     W + "bbbbbb " + bs(9) + W,
     {59, 51, 0, 60}},
    {"a mark for a character left of the view stays out of view",
     text(rep("x", 61)) + times(59, LeftKey),
     text(Acute),
     "",
     {62, 3, 3, 60}},
};

TEST(TerminalRule, KeysDrawTheseBytes) {
  for (const KeyCase& c : terminalCases) expectKeyCase<TerminalLine>(c);
}

TEST(TerminalRule, DeletingAMarkRedrawsItsCharacter) {
  // As a key function of the caller's own would: delete the first of two
  // marks, repaint from there.
  TerminalLine line(text("a" + E + "\u0308b"));
  line.drawn();
  ReadLineBuffer& b = line.b;
  EXPECT_EQ(b.Delete(2, 1), 0);
  b.Repaint(2, 0);
  EXPECT_EQ(line.drawn(), "\be\u0308b\b");
  EXPECT_EQ(b.String(), "ae\u0308b");
}

TEST(TerminalRule, TheRowShowsTheLineAfterEveryKey) {
  const Keys edits = HomeKey + times(2, RightKey) + BackspaceKey + DeleteKey + text(Acute) + EndKey +
                     times(3, LeftKey) + text("\u0308x") + BackspaceKey + BackspaceKey + HomeKey + DeleteKey;
  const Keys scripts[] = {
      text("caf\u00E9") + BackspaceKey + text("e") + edits,
      text("Stra\u00DFe gr\u00FCn") + edits,
      text("\u041F\u0440\u0438\u0432\u0435\u0442 \u03B1\u03B2\u03B3") + edits,
      text("\u00B1\u00D7\u00F7 \u20AC5 \u2460") + edits,
      text("\u4E2D\u6587") + edits,
      text("ok \U0001F44D") + BackspaceKey + text("!") + edits,
      text(E + "a" + E) + edits,
      // Long lines that scroll, with marks and wide characters at the edges.
      text(rep(E + "ab" + W, 30)) + HomeKey + times(70, RightKey) + EndKey + times(80, LeftKey) +
          times(5, BackspaceKey) + text(rep(Acute + "x", 10)) + times(10, DeleteKey),
      text(rep("x" + W + E, 40)) + HomeKey + EndKey + HomeKey + times(100, RightKey) + times(100, LeftKey),
      // A prepended sign of no width joins the wide character after it and
      // keeps to the one before it: the three come to the right edge as one.
      text("b\u070F\u4E00") + HomeKey + text(rep("a", 58)) + HomeKey + times(3, DeleteKey),
      text(rep("a", 57) + "\u0600\u4E00!") + HomeKey + EndKey + times(2, BackspaceKey),
      // Leading jamo join into one cluster as wide as all of them: when one
      // scrolls off, what it left on the row is blanked.
      text("xxxxxx" + rep("\u1100", 8) + rep("\u00E9", 44)) + HomeKey + EndKey,
      text(rep("\u1100", 8) + rep("a", 70)) + HomeKey + EndKey + times(75, LeftKey) + EndKey + HomeKey,
      text(rep("\u1100", 40) + "ab") + HomeKey + EndKey + HomeKey + DeleteKey,
      // Deleting what stands between two runs of them joins the runs into
      // one too wide for what is left of the view: all the old runs drew
      // past the new end is blanked.
      text(rep("ab ", 16) + rep("\u1100", 3) + " " + rep("\u1100", 3)) + HomeKey + times(49, RightKey) + DeleteKey,
      text(rep("ab ", 16) + rep("\u1100", 3) + " " + rep("\u1100", 3)) + HomeKey + times(50, RightKey) + BackspaceKey,
  };
  for (const Keys& keys : scripts) {
    TerminalLine line;
    TerminalScreen screen;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      line.press(keys[k]);
      screen.feed(line.drawn());
      State s = line.state();
      ASSERT_EQ(screen.row(), terminalViewOf(line.b)) << line.b.String() << " after key " << k;
      ASSERT_EQ(screen.col, line.access().widthBetween(s.viewstart, s.cursor)) << line.b.String() << " key " << k;
    }
  }
}

// ---- The view width setting ----

struct ViewCase {
  const char* name;
  int setting;
  int columns;  // what the console says of its width; 0: unknown
  int prompt;
  std::ptrdiff_t view;
};

TEST(ViewWidth, TakenWhenTheLineStarts) {
  const ViewCase cases[] = {
      {"the default", detail::DefaultViewWidth, 80, 0, 60},
      {"a fixed width", 20, 80, 10, 20},
      {"the narrowest", MinViewWidth, 80, 0, 3},
      {"fit: the terminal less one", FitTerminal, 80, 0, 79},
      {"fit: less the prompt too", FitTerminal, 50, 2, 47},
      {"fit: at least the narrowest", FitTerminal, 5, 4, 3},
      {"fit, where the width is unknown", FitTerminal, 0, 2, 60},
  };
  for (const ViewCase& c : cases) {
    FakeSession s;
    s.console.width = c.columns;
    setting(s.editor, &detail::Settings::viewColumns, c.setting);
    detail::Read line(s.editor);
    line.prompt.width = c.prompt;
    detail::startLine(line);
    EXPECT_EQ(stateOf(line.buffer).viewwidth, c.view) << c.name;
  }
}

TEST(ViewWidth, AFittedViewFollowsTheTerminalFromLineToLine) {
  FakeSession s;
  setting(s.editor, &detail::Settings::viewColumns, FitTerminal);
  s.console.width = 30;
  auto type40 = [&s] {
    for (int i = 0; i < 4; ++i) s.batch(text(rep("x", 10)));
    s.batch({EnterKey});
  };
  type40();
  EXPECT_EQ(s.readLine(), rep("x", 40));
  std::string drawn = s.drawn();
  ASSERT_EQ(drawn.back(), '\n');
  drawn.pop_back();
  EXPECT_EQ(column(drawn), 28);  // scrolled inside the 29 columns
  s.console.width = 100;
  type40();
  s.readLine();
  EXPECT_EQ(s.drawn(), rep("x", 40) + "\n");
}

TEST(ViewWidth, TheSettingTakesFitOrAtLeastTheNarrowest) {
  Editor e([](std::span<char>, std::chrono::milliseconds) { return std::ptrdiff_t{-1}; }, [](std::string_view) {});
  EXPECT_FALSE(e.SetViewWidth(2));
  EXPECT_FALSE(e.SetViewWidth(-1));
  EXPECT_EQ(e.GetViewWidth(), detail::DefaultViewWidth);
  EXPECT_TRUE(e.SetViewWidth(FitTerminal));
  EXPECT_EQ(e.GetViewWidth(), FitTerminal);
  EXPECT_TRUE(e.SetViewWidth(MinViewWidth));
  EXPECT_EQ(e.GetViewWidth(), MinViewWidth);
}

}  // namespace
}  // namespace tamro::test
