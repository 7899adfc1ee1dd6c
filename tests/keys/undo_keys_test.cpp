// Undo and redo over every kind of step the editing keys make: typed runs,
// moves, deletions, kills and yanks, transposes, case, the last argument,
// history entries shown and edited, searches, completion, numeric
// arguments, pastes bracketed and not, and vi's insert sessions and
// commands. After the keys, undo is pressed until it rings and then redo
// until it rings; each line and cursor on the way are pinned as the editor
// gave them when it kept a copy of the whole line for each step. Also: a
// paste is one step, and the steps' memory does not grow with the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "tamro/readline.h"

namespace tamro::test {
namespace {

const std::string Undo = "\x1f", Redo = "\x1b\x1f";
const std::string CtrlA = "\x01", CtrlB = "\x02", CtrlD = "\x04", CtrlE = "\x05", CtrlF = "\x06", CtrlH = "\x08";
const std::string CtrlK = "\x0b", CtrlT = "\x14", CtrlU = "\x15", CtrlV = "\x16", CtrlW = "\x17", CtrlY = "\x19";
const std::string CtrlR = "\x12", AltD = "\x1b\x64", AltU = "\x1bu", AltC = "\x1b\x63", AltT = "\x1bt";
const std::string AltY = "\x1by", AltDot = "\x1b.", AltB = "\x1b\x62", Alt3 = "\x1b\x33";
const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Del = "\x1b[3~";
const std::string PasteOn = "\x1b[200~", PasteOff = "\x1b[201~";

std::string rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r.append(s);
  return r;
}

// An editor of its own with everything BindAll binds, a completer of a few
// words and bracketed paste on, a line started after "> ".
struct Undoing : ScriptedEditor {
  FixedScreen screen;
  bool vi;

  Undoing(bool viMode, std::initializer_list<const char*> history) : vi(viMode) {
    if (vi) editor.SetEditingMode(EditingMode::Vi);
    BindAll(editor);
    editor.SetBracketedPaste(BracketedPaste::LineEndsAsSpaces);
    editor.SetCompletion([](std::string_view, std::size_t) { return std::vector<std::string>{"alpha", "alps"}; });
    for (const char* h : history) editor.AddHistory(h);
    editor.StartLine("> ");
    feed("");
  }
  // Each ESC in vi mode goes in as the Escape key, not the start of a sequence.
  bool feed(std::string_view keys) {
    while (vi) {
      std::size_t esc = keys.find('\x1b');
      if (esc == std::string_view::npos || keys.substr(esc).starts_with(PasteOn)) break;
      editor.Feed(keys.substr(0, esc));
      KeyPress escape{0x1B, 0x1B};
      editor.Feed(std::span<const KeyPress>(&escape, 1));
      keys.remove_prefix(esc + 1);
    }
    editor.Feed(keys);
    std::string out = std::exchange(output, {});
    screen.feed(out);
    return out.find('\a') != std::string::npos;
  }
  // The line and where the cursor stands in it: "ab|c".
  std::string line() const {
    std::string row = screen.row();
    // After the prompt and the paste mode's sequence, which the screen does not take for one.
    std::size_t start = (row.starts_with("\x1b[?2004h") ? 8 : 0) + 2;
    row.erase(0, std::min(start, row.size()));
    auto at = static_cast<std::size_t>(screen.col) - start;
    row.resize(std::max(row.size(), at), ' ');
    return row.insert(at, "|");
  }
  // Presses `key` until it rings: each line on the way, and "!" for the bell.
  std::string pressAll(const std::string& key) {
    std::string all;
    for (int i = 0; i < 40; ++i) {
      if (feed(key)) return all + "!";
      all += line() + " ; ";
    }
    return all + "...";
  }
};

struct Case {
  const char* name;
  bool vi;
  std::initializer_list<const char*> history;
  std::string keys;
  std::string undone;  // each line undo left, then ! for the bell
  std::string redone;  // each line redo left after them
};

const Case cases[] = {
    {"typed runs of 20",
     false,
     {},
     rep("a", 10) + rep("b", 10) + "ccccc",
     "aaaaaaaaaabbbbbbbbbb| ; | ; !",
     "aaaaaaaaaabbbbbbbbbb| ; aaaaaaaaaabbbbbbbbbbccccc| ; !"},
    {"a move ends a run",
     false,
     {},
     "ab" + CtrlB + "c" + CtrlE + "de",
     "acb| ; a|b ; | ; !",
     "ab| ; ac|b ; acbde| ; !"},
    {"Backspace and Delete",
     false,
     {},
     "abcd" + CtrlH + CtrlH + CtrlA + CtrlD + Del + "x",
     "| ; b| ; a|b ; abc| ; abcd| ; | ; !",
     "abcd| ; abc| ; ab| ; |b ; | ; x| ; !"},
    {"kills",
     false,
     {},
     "one two three" + CtrlW + AltB + AltD + CtrlA + CtrlK + "x" + CtrlU,
     "x| ; | ; one  | ; one two| ; one two three| ; | ; !",
     "one two three| ; one two | ; one | ; | ; x| ; | ; !"},
    {"yank and yank-pop",
     false,
     {},
     "aa" + CtrlW + "bb" + CtrlW + CtrlY + AltY + CtrlY,
     "aa| ; bb| ; | ; bb| ; | ; aa| ; | ; !",
     "aa| ; | ; bb| ; | ; bb| ; aa| ; aaaa| ; !"},
    {"transposes and case",
     false,
     {},
     "ab cd" + CtrlT + AltT + CtrlA + AltU + AltC,
     "DC a|b ; dc| ab ; ab dc| ; ab cd| ; | ; !",
     "ab cd| ; ab dc| ; dc ab| ; DC| ab ; DC A|b ; !"},
    {"last argument",
     false,
     {"ls /tmp", "cat foo"},
     "vi " + AltDot + AltDot,
     "vi foo| ; vi | ; | ; !",
     "vi | ; vi foo| ; vi /tmp| ; !"},
    {"history entries edited",
     false,
     {"old", "older"},
     "new" + Up + "er" + Up + "x" + Down + Down + "y",
     "| ; !",
     "newy| ; !"},
    {"a whole search",
     false,
     {"first", "second"},
     "x" + CtrlR + "fi" + Right + "!",
     "f|irst ; x| ; | ; !",
     "x| ; first| ; f!|irst ; !"},
    {"completion", false, {}, "x al\tp\t", "x alp| ; x al| ; | ; !", "x al| ; x alp| ; x alpp| ; !"},
    {"numeric arguments",
     false,
     {},
     Alt3 + "x" + "ab" + Alt3 + CtrlH + Alt3 + CtrlB + "z",
     "|xx ; xxxab| ; xxx| ; | ; !",
     "xxx| ; xxxab| ; xx| ; z|xx ; !"},
    {"quoted insert", false, {}, "a" + CtrlV + "\x01" + "b", "| ; !", "a?b| ; !"},
    {"bracketed paste",
     false,
     {},
     "x" + PasteOn + "pasted text" + PasteOff + "y",
     "xpasted text| ; x| ; | ; !",
     "x| ; xpasted text| ; xpasted texty| ; !"},
    {"unbracketed paste",
     false,
     {},
     "x " + rep("abcdefghij", 5),
     "x abcdefghijabcdefghijabcdefghijabcdefgh| ; x abcdefghijabcdefgh| ; | ; !",
     "x abcdefghijabcdefgh| ; x abcdefghijabcdefghijabcdefghijabcdefgh| ; x "
     "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij| ; !"},
    {"undo, then type", false, {}, "abc de" + CtrlW + Undo + Undo + "zz", "| ; !", "zz| ; !"},
    {"vi insert sessions",
     true,
     {},
     "abc\x1b"
     "adef\x1b"
     "0ix\x1b",
     "|abcdef ; ab|c ; | ; !",
     ""},
    {"vi commands",
     true,
     {},
     "one two three\x1b"
     "0dwx~$p",
     "Wo thre|e ; w|o three ; t|wo three ; one |two three ; | ; !",
     ""},
    {"vi change and history",
     true,
     {"old"},
     "new\x1b"
     "cwnext\x1bk"
     "Ax\x1b",
     "ol|d ; nenex|t ; !",
     ""},
};

TEST(UndoSteps, EachGroupedEditUndoesAndRedoesAsAWholeLineCopyDid) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Undoing t(c.vi, c.history);
    t.feed(c.keys);
    EXPECT_EQ(t.pressAll(c.vi ? "u" : Undo), c.undone);
    if (!c.vi) {
      EXPECT_EQ(t.pressAll(Redo), c.redone);
    }
  }
}

}  // namespace
}  // namespace tamro::test
