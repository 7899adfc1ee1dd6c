// A testing kit for programs that embed the editor: an Editor over an
// in-memory terminal of a chosen width, keys typed into it by name or as
// text, and what a person at that terminal would see read back. It needs no
// test framework; everything is exact and deterministic (nothing waits or
// sleeps).
//
//   tamro::testing::Terminal term(40);      // a terminal 40 columns wide
//   term.editor().SetCompletion(complete);  // the program's own setup
//   tamro::BindAll(term.editor());
//   term.Start("> ");
//   term.Type("gi", Key::Tab, Key::Tab);    // keys one at a time, as typed
//   assert(term.Row(0) == "> gi");
//   assert(term.Row(1) == "gist  git");  // listed in order
//   assert(term.Bells() == 1);
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tamro/export.h"
#include "tamro/readline.h"
#include "tamro/types.h"

namespace tamro::testing {

// Keys by name.
enum class Key : std::uint8_t {
  Enter,
  Tab,
  Backspace,
  Escape,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// The key press a console gives for `key` with `modifiers` held
// (Press(Key::Left, Modifiers::Ctrl)).
TAMRO_API KeyPress Press(Key key, Modifiers modifiers = Modifiers::None);
// A character typed with Alt held (Alt('b')): one key press, as the Windows
// console reports it, so ModifiedMap's binding for it runs (there is no ESC
// before it, as a terminal would send).
TAMRO_API KeyPress Alt(Char c);

// The key presses a terminal's bytes `text` decode to, as the editor reads
// them: each UTF-8 character one key, a control character its Ctrl key (CR
// and LF Enter, DEL Backspace), an escape sequence its key ("\x1b[D" Left).
TAMRO_API std::vector<KeyPress> KeysOf(std::string_view text);

// One thing typed: text (see KeysOf), a key by name, a character
// (tamro::Ctrl('R'), 'x') or a key press of one's own.
class Stroke {
 public:
  Stroke(std::string_view text) : keys_(KeysOf(text)) {}               // NOLINT(google-explicit-constructor)
  Stroke(const char* text) : Stroke(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
  Stroke(const std::string& text) : Stroke(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  Stroke(Key key) : keys_{Press(key)} {}                               // NOLINT(google-explicit-constructor)
  TAMRO_API Stroke(Char c);                                            // NOLINT(google-explicit-constructor)
  Stroke(KeyPress key) : keys_{key} {}                                 // NOLINT(google-explicit-constructor)

  std::span<const KeyPress> Keys() const { return keys_; }

 private:
  std::vector<KeyPress> keys_;
};

// A place on the screen: the row from the top (0 is the first) and the column.
struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
  // As "(row, column)", for a test framework's messages.
  friend std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << '(' << p.row << ", " << p.column << ')';
  }
};

// A screen as a terminal keeps one, fed the bytes written to it. A
// character is written at the cursor and moves it right by its width: a
// wide one takes two cells, a zero-width one (a combining mark) joins the
// character before it. BS moves the cursor back one column (not past the
// first), CR to the first column, LF to the first column of the next row
// (as a terminal's output processing shows a line feed), TAB to the next
// multiple of 8; BEL is counted, not shown; other control characters do
// nothing. A character written past the last column starts the next row
// (a wide one that does not fit in the last column leaves it blank); one
// written into the last column leaves the cursor there until the next
// character. Rows are never scrolled off: the screen grows downwards.
class TAMRO_API Screen {
 public:
  // A screen `columns` wide (at least 2) whose characters take the columns
  // `rule` gives them: by default as current terminals draw.
  explicit Screen(int columns = 80, WidthRule rule = WidthRule::Terminal);

  // Writes `bytes` (UTF-8; a character split across two calls is joined,
  // a malformed byte shows as U+FFFD).
  void Feed(std::string_view bytes);

  // Every row down to the lowest one written to or holding the cursor, each
  // as UTF-8 without trailing blanks; a blank cell is a space.
  std::vector<std::string> Rows() const;
  // Row `row` as Rows() gives it; "" for a row never written to.
  std::string Row(int row) const;
  // The cursor.
  Position Cursor() const;
  // The BEL characters written.
  int Bells() const { return bells_; }
  int Columns() const { return columns_; }

 private:
  struct Cell {
    std::string text;   // the character and its marks as UTF-8; empty when blank
    bool tail = false;  // the right cell of a wide character
  };
  int columns_;
  WidthRule rule_;
  std::vector<std::vector<Cell>> rows_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;  // the last column was written: the next character starts a row
  int bells_ = 0;
  std::string partial_;  // the start of a character whose rest has not come yet

  void put(Char c);
  Cell& at(int row, int column);
  void clear(int column);
};

// An Editor over an in-memory terminal: the editor as a program makes it
// (with tables, history and settings of its own, the defaults until the
// program's setup changes them) and a Screen it draws on.
//
// A line is started with Start and read by the keys typed into it. Type
// hands each key to the editor on its own, handled and drawn before the
// next, as a person types; Paste hands them in as one batch, as a paste
// arrives, drawn in one write. Both return the line's result once a key
// ends it. Keys typed while no line is being read (after the one that ended
// a line, say) wait for the next line, as keys typed ahead do: Start
// handles them, and a read that waits (GetLine, in the program's own loop)
// takes them. A read that would have to wait finds input ended instead:
// nothing ever blocks.
//
// Safe to read back from one thread while another prints on the editor.
class TAMRO_API Terminal {
 public:
  // A terminal `columns` wide (at least 2); its screen measures characters
  // by `shown` (see Screen), while the editor measures them by its own rule.
  explicit Terminal(int columns = 80, WidthRule shown = WidthRule::Terminal);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The editor, for the program to set up and to read lines on as it would
  // on a real terminal: SetCompletion, BindAll, AddHistory, key tables,
  // settings, Print, PrintAbove, GetLine.
  Editor& editor();

  // Writes `prompt` and starts a line (Editor::StartLine), then handles the
  // keys that were waiting for it (when they end the line, Result() has
  // it). False, and nothing happens, while a line is already being read.
  bool Start(std::string_view prompt = {}, const LineStart& start = {});

  // Types keys, one at a time. The line's result once one of them ends it.
  std::optional<LineResult> Type(std::initializer_list<Stroke> strokes);
  // Pastes keys: hands them in as one batch.
  std::optional<LineResult> Paste(std::initializer_list<Stroke> strokes);
  // term.Type("abc", Key::Left, Ctrl('R')), term.Paste("text"), without braces.
  template <typename... S>
  requires(sizeof...(S) > 0 &&
           (std::is_convertible_v<const S&, Stroke> && ...)) std::optional<LineResult> Type(const S&... strokes) {
    return Type({Stroke(strokes)...});
  }
  template <typename... S>
  requires(sizeof...(S) > 0 &&
           (std::is_convertible_v<const S&, Stroke> && ...)) std::optional<LineResult> Paste(const S&... strokes) {
    return Paste({Stroke(strokes)...});
  }

  // Input ends, as when the terminal is closed: the keys waiting are
  // handled, then the line being read ends as it does at the end of input
  // (its text as Entered, or InputEnded when it is empty), and every read
  // after it finds input ended. The line's result when one was being read.
  std::optional<LineResult> EndInput();

  // The result of the last line started with Start that has ended; nothing
  // while it is being read.
  std::optional<LineResult> Result() const;

  // What a person sees: the screen's rows (see Screen::Rows), one row, the
  // cursor, and the BEL characters written.
  std::vector<std::string> Rows() const;
  std::string Row(int row) const;
  Position Cursor() const;
  int Bells() const;
  // A copy of the screen as it is.
  Screen Shown() const;

  // The exact bytes written, all of them and one string a write.
  std::string Bytes() const;
  std::vector<std::string> Writes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;

  // Feeds `keys` (all the keys there are, with none), keeping a result.
  std::optional<LineResult> feed(std::span<const KeyPress> keys);
  std::optional<LineResult> feed();
};

}  // namespace tamro::testing
