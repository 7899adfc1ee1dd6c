// The value types every part of tamro speaks in. Plain values: safe to copy
// and use on any thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamro {

// A Unicode code point, signed 32-bit as a key event record holds it.
using Char = std::int32_t;

// A Windows virtual key code (vk::Left and friends).
using KeyCode = std::uint16_t;

// The character a terminal sends for Ctrl and a key: Ctrl('K') is 0x0B,
// Ctrl('@') is 0, Ctrl('?') is DEL. For binding control keys by name:
// KeyMap[tamro::Ctrl('O')] = ...
constexpr Char Ctrl(char key) {
  if (key == '?') return 0x7F;
  return static_cast<Char>(static_cast<unsigned char>(key) & 0x1F);
}

// The modifier keys held with a key, as a bitmask: Modifiers::Alt |
// Modifiers::Ctrl. The values are those a terminal's key sequences use.
enum class Modifiers : std::uint8_t { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };

constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Modifiers operator&(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr Modifiers& operator|=(Modifiers& a, Modifiers b) { return a = a | b; }
// True when `set` holds every modifier in `m` (and `m` is not None).
constexpr bool HasModifiers(Modifiers set, Modifiers m) { return m != Modifiers::None && (set & m) == m; }

// What a key function tells the read loop: keep reading, or the line is done.
// Any value other than Enter keeps the loop going.
using KeyFuncResult = std::intptr_t;
inline constexpr KeyFuncResult Continue = 0;
inline constexpr KeyFuncResult Enter = 1;

class ReadLineBuffer;

// One key press. Keys with a character carry it whatever their key code;
// ReadLine dispatches them by character, the others by key code.
// `modifiers` says which of Shift, Alt and Ctrl were held: on Windows from
// the key event; on a terminal Alt for a key sent after ESC, and whatever
// an escape sequence's modifier parameter says (Ctrl+Left as "ESC [1;5D").
// A terminal's control character (Ctrl+A as 0x01) carries no modifier.
struct KeyPress {
  Char unicode;     // the character; 0 for keys without one (arrows, F1, Shift)
  KeyCode keycode;  // the Windows virtual key code
  Modifiers modifiers = Modifiers::None;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// A key function as a plain function: edits the buffer, draws, and says
// whether the line is done.
using KeyFunc = KeyFuncResult (*)(ReadLineBuffer&);

// What a key is bound to: a key function, or any callable with the same
// shape (a lambda with captures, say). Empty means unbound. A key function
// reaches its editor and line through the buffer (ReadLineBuffer::GetEditor).
class KeyBinding {
 public:
  KeyBinding() = default;
  KeyBinding(std::nullptr_t) {}        // NOLINT(google-explicit-constructor): unbinds, as a null function does
  KeyBinding(KeyFunc f) : func_(f) {}  // NOLINT(google-explicit-constructor)
  template <typename F>
  requires(std::is_invocable_r_v<KeyFuncResult, F&, ReadLineBuffer&> &&
           !std::is_same_v<std::remove_cvref_t<F>, KeyBinding>)
      KeyBinding(F f) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_convertible_v<F, KeyFunc>) {
      func_ = f;  // a lambda without captures is a plain function
    } else {
      callable_ = std::make_shared<const std::function<KeyFuncResult(ReadLineBuffer&)>>(std::move(f));
    }
  }

  // Runs the binding. A callable stays alive while it runs, even if it
  // rebinds its own key.
  KeyFuncResult operator()(ReadLineBuffer& line) const {
    if (func_) return func_(line);
    std::shared_ptr<const std::function<KeyFuncResult(ReadLineBuffer&)>> keep = callable_;
    return (*keep)(line);
  }
  explicit operator bool() const { return func_ != nullptr || callable_ != nullptr; }
  // The key function when the binding is a plain function; nullptr otherwise.
  KeyFunc Function() const { return func_; }

  friend bool operator==(const KeyBinding& a, KeyFunc f) { return a.callable_ == nullptr && a.func_ == f; }
  friend bool operator==(const KeyBinding& a, std::nullptr_t) { return !a; }

 private:
  KeyFunc func_ = nullptr;
  std::shared_ptr<const std::function<KeyFuncResult(ReadLineBuffer&)>> callable_;
};

// A small map from a key to what it is bound to. It is constant-initialised
// from a static array of seed rows, so a table is usable from any static
// initialiser; the rows are copied in on first use.
template <typename Key, typename Func, typename Seed = Func>
class KeyTable {
 public:
  // One binding; an empty `func` (Func{}) means unbound.
  struct Row {
    Key key;
    Func func;
  };
  struct SeedRow {
    Key key;
    Seed func;
  };

  // The table starts with `defaults`, which must outlive it (a static array).
  constexpr explicit KeyTable(std::span<const SeedRow> defaults) noexcept : defaults_(defaults) {}
  KeyTable(const KeyTable& other) : defaults_(other.defaults_), rows_(other.rows()), ready_(true) {}
  KeyTable& operator=(const KeyTable& other) {
    if (this != &other) {
      rows_ = other.rows();
      ready_ = true;
    }
    return *this;
  }

  // What `key` is bound to, or Func{} when it has no binding.
  Func lookup(Key key) const {
    const auto& r = rows();
    auto it = find(r, key);
    return it != r.end() && it->key == key ? it->func : Func{};
  }

  // True when `key` has a row, even one bound to nothing.
  bool contains(Key key) const {
    const auto& r = rows();
    auto it = find(r, key);
    return it != r.end() && it->key == key;
  }

  // The binding of `key`, created unbound when absent. The reference stays
  // valid until the next insertion or erasure.
  Func& operator[](Key key) {
    auto& r = rows();
    auto it = find(r, key);
    if (it == r.end() || it->key != key) it = r.insert(it, Row{key, Func{}});
    return it->func;
  }

  // Removes the binding of `key`; false when it had none.
  bool erase(Key key) {
    auto& r = rows();
    auto it = find(r, key);
    if (it == r.end() || it->key != key) return false;
    r.erase(it);
    return true;
  }

  // Back to the rows it started with.
  void reset() { ready_ = false; }

  // The number of rows, unbound ones included.
  std::size_t size() const { return rows().size(); }

  // The bindings in ascending key order.
  auto begin() const { return rows().begin(); }
  auto end() const { return rows().end(); }

 private:
  std::vector<Row>& rows() const {
    if (!ready_) {
      rows_.clear();
      for (const SeedRow& s : defaults_) rows_.push_back(Row{s.key, Func(s.func)});
      std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
      ready_ = true;
    }
    return rows_;
  }

  template <typename Rows>
  static auto find(Rows& r, Key key) {
    return std::lower_bound(r.begin(), r.end(), key, [](const Row& row, Key k) { return row.key < k; });
  }

  std::span<const SeedRow> defaults_;
  mutable std::vector<Row> rows_;
  mutable bool ready_ = false;
};

// A key with Alt or Ctrl held, as ModifiedMap is keyed: a key with a
// character by the character (Shift is part of it), any other by its key
// code (Shift counts).
struct ModifiedKey {
  Modifiers modifiers;
  Char unicode;     // the character; 0 for a key named by its key code
  KeyCode keycode;  // 0 for a key named by its character

  static constexpr ModifiedKey Character(Modifiers m, Char c) { return {m, c, 0}; }
  static constexpr ModifiedKey Code(Modifiers m, KeyCode k) { return {m, 0, k}; }
  // The row a key press looks up. A control character (Ctrl+A as 0x01)
  // holds its Ctrl already, so Ctrl does not count for it.
  static constexpr ModifiedKey Of(const KeyPress& k) {
    if (k.unicode == 0) return Code(k.modifiers, k.keycode);
    Modifiers counted = k.unicode < 0x20 ? Modifiers::Alt : Modifiers::Alt | Modifiers::Ctrl;
    return Character(k.modifiers & counted, k.unicode);
  }
  friend constexpr bool operator==(const ModifiedKey&, const ModifiedKey&) = default;
  friend constexpr bool operator<(const ModifiedKey& a, const ModifiedKey& b) { return a.order() < b.order(); }

 private:
  constexpr std::uint64_t order() const {
    return std::uint64_t{static_cast<std::uint8_t>(modifiers)} << 48 |
           std::uint64_t{static_cast<std::uint32_t>(unicode)} << 16 | keycode;
  }
};

// What a key does while a history search is on (SearchMap). A key the
// table does not list, and is not a character the search can hold, ends the
// search keeping the entry found and then does what its binding does.
enum class SearchAction : std::uint8_t {
  None = 0,  // not listed: a character narrows, anything else accepts
  Again,     // the next older match
  Widen,     // undoes the last character or Again
  Restore,   // ends the search, putting the line back as it was
  Accept,    // ends the search keeping the entry found, then the key's binding runs
  Forward,   // the next newer match; turns a reverse search forward (Again turns it back)
  Keep,      // ends the search keeping the entry found, for editing; the key does nothing more
};

using CharTable = KeyTable<Char, KeyBinding, KeyFunc>;
using CodeTable = KeyTable<KeyCode, KeyBinding, KeyFunc>;
using ModifiedTable = KeyTable<ModifiedKey, KeyBinding, KeyFunc>;
// Keyed by ModifiedKey::Of the key press: a plain key with Modifiers::None.
using SearchTable = KeyTable<ModifiedKey, SearchAction>;

// The virtual key codes the default bindings and the terminal decoder use.
namespace vk {
inline constexpr KeyCode Back = 0x08;
// The start and end of a bracketed paste (SetBracketedPaste): codes no key has.
inline constexpr KeyCode PasteStart = 0x0A;
inline constexpr KeyCode PasteEnd = 0x0B;
inline constexpr KeyCode Tab = 0x09;
inline constexpr KeyCode Return = 0x0D;
inline constexpr KeyCode Shift = 0x10;
inline constexpr KeyCode Control = 0x11;
inline constexpr KeyCode Menu = 0x12;  // Alt
inline constexpr KeyCode Escape = 0x1B;
inline constexpr KeyCode Space = 0x20;
inline constexpr KeyCode Prior = 0x21;  // Page Up
inline constexpr KeyCode Next = 0x22;   // Page Down
inline constexpr KeyCode End = 0x23;
inline constexpr KeyCode Home = 0x24;
inline constexpr KeyCode Left = 0x25;
inline constexpr KeyCode Up = 0x26;
inline constexpr KeyCode Right = 0x27;
inline constexpr KeyCode Down = 0x28;
inline constexpr KeyCode Insert = 0x2D;
inline constexpr KeyCode Delete = 0x2E;
inline constexpr KeyCode F1 = 0x70;
inline constexpr KeyCode F12 = 0x7B;
}  // namespace vk

// How a line ended.
enum class LineEnd {
  // Enter; or, on the process's own console, input ended after some text
  // (a last line without its line end).
  Entered,
  Cancelled,  // KeyFuncCancel (Ctrl+C when bound): the text is dropped
  // Input ended on an empty line, or KeyFuncEndOfInput (Ctrl+D) there; or,
  // on an editor over descriptors, handles or functions, input ended (end
  // of file, a hang-up, an error) or the output went, with or without text
  // on the line: never entered there.
  InputEnded,
  Stopped,  // Editor::Stop, from any thread: the text is dropped
};

// A line read, and how it ended.
struct LineResult {
  // UTF-8, without a line end: the line when Entered, the text typed so far
  // when InputEnded (empty on an empty line), else empty.
  std::string text;
  LineEnd end;
  friend bool operator==(const LineResult&, const LineResult&) = default;
};

// How a line starts: with `text` (UTF-8) already in it and the cursor at
// byte offset `cursor` of it (at the end by default; an offset inside a
// character counts as that character's start).
struct LineStart {
  std::string_view text;
  std::size_t cursor = std::string_view::npos;
};

// How a line's characters are measured (SetWidthRule, tamro/settings.h).
enum class WidthRule {
  // The default. East Asian wide and fullwidth characters 2 columns, marks
  // and format characters 0, ambiguous-width characters (é, Greek, Cyrillic,
  // box drawing, ...) always 2, everything else (emoji too) 1.
  Fixed,
  // As current terminals draw: wide and fullwidth characters and emoji 2,
  // ambiguous-width characters 1, marks, format characters and zero-width
  // joiners 0, from the Unicode data. A character and the zero-width marks
  // after it move and delete as one, and a mark is drawn with its character.
  // A line is cut into extended grapheme clusters (Unicode's, a code point
  // of no width kept with the one before it), which the cursor moves,
  // deletes, kills and completes over as one, and a cluster is as wide as
  // the width profile says (WidthProfile, SetWidthProfile).
  Terminal,
};

// Which keys a read edits with (SetEditingMode, tamro/settings.h).
enum class EditingMode {
  Emacs,  // the editor's tables, as they are (the default)
  // vi's two modes: a read starts in insert mode, where keys go by the
  // editor's tables but Esc (and an Alt key, as Esc and the key) goes to
  // command mode, whose keys go by ViCommandMap (tamro/keys.h).
  Vi,
};

// The line end the editor writes for each line feed it draws (SetNewline,
// tamro/settings.h): at the end of a line, between a listing's rows, in and
// after PrintAbove's text, before a line drawn again on a row of its own,
// and for a line feed in a prompt. Print's text is written as it stands.
enum class Newline {
  LF,    // a line feed alone: a terminal whose output processing adds the CR
  CRLF,  // a carriage return and a line feed: a raw peer (a socket, a serial line)
  // CRLF where the output is a socket or a terminal that does not turn a
  // line feed into CR LF (output processing or ONLCR off), LF elsewhere:
  // asked of the output each time a line starts.
  Automatic,
};

// What a terminal's bracketed paste does (SetBracketedPaste, tamro/settings.h).
enum class BracketedPaste {
  // The default: pasted text comes as typed keys (a line end in it is Enter,
  // a Tab completes), and nothing more is written.
  Off,
  // Each read writes the terminal's bracketed-paste on and off sequences
  // (ESC [?2004h before, ESC [?2004l after), the only escape sequences the
  // library ever writes, and a paste goes into the line as text: a line
  // end as a space (CR LF as one), a Tab and other controls as they are.
  // The paste is one undo step.
  LineEndsAsSpaces,
  // The same, with each line end kept in the line as LF (drawn as the
  // placeholder).
  LineEndsKept,
};

// What the bell does (SetBellStyle, tamro/settings.h; an inputrc's
// bell-style). Every BEL the editor writes goes by it.
enum class BellStyle {
  Audible,  // the default: a BEL is written
  None,     // nothing is written
  // A screen flash would need an escape sequence, which the library never
  // writes; as a terminal without a flash does, it rings: a BEL is written.
  Visible,
};

// How wide a terminal draws a grapheme cluster, under the terminal rule: the
// cells it splits a cluster into and the columns of each. Terminals differ,
// and a library that sends no escape sequence cannot ask, so the program
// picks the profile that fits its terminal (SetWidthProfile,
// tamro/settings.h). All switches off is every code point on its own, with
// the terminal rule's widths.
//
// A cluster's first code point starts a cell; a later one that takes a column
// starts another unless a switch joins it. A cell is as wide as its first
// code point that takes a column (2 where a switch says it is drawn as emoji).
struct WidthProfile {
  bool oneCellPerCluster = false;  // the whole cluster is one cell
  bool joinZwj = false;            // what follows a zero-width joiner joins the cell before it
  bool joinRegionalPairs = false;  // two regional indicators (a flag): one cell of 2 columns
  bool joinModifiers = false;      // a skin tone joins the cell before it, 2 columns after an emoji
  bool vs16Widens = false;         // an emoji followed by U+FE0F takes 2 columns
  // An editor takes any other value than these as the first.
  int ambiguousWidth = 1;          // East Asian ambiguous-width characters (é, α, ①): 1 or 2
  int regionalIndicatorWidth = 2;  // a regional indicator not joined to a second: 2 or 1
  // Hangul medial vowel and final consonant jamo (U+1160..U+11FF) take a
  // column each, as cells of their own, rather than none in the syllable's
  // cell: pyte 0.8.0 with wcwidth 0.2.5 draws them so.
  bool spacingJamo = false;

  friend bool operator==(const WidthProfile&, const WidthProfile&) = default;
};

// Every code point on its own, by the terminal rule's widths, as xterm and
// pyte draw (the default): 👨‍👩‍👧 6 columns, 🇫🇷 4, ❤️ 1, 👍🏽 4.
inline constexpr WidthProfile PerCodePointProfile{};

// tmux 3.3a, as measured: a zero-width-joiner sequence is one cell as wide
// as its first code point (👨‍👩‍👧 2), a flag one cell of 2 and a lone
// regional indicator 1, U+FE0F widens nothing (❤️ 1), a skin tone is a cell
// of its own (👍🏽 2 + 2).
inline constexpr WidthProfile TmuxProfile{
    .oneCellPerCluster = false,
    .joinZwj = true,
    .joinRegionalPairs = true,
    .joinModifiers = false,
    .vs16Widens = false,
    .ambiguousWidth = 1,
    .regionalIndicatorWidth = 1,
};

// One cluster one cell, as Unicode describes the drawing and kitty, Ghostty
// and Windows Terminal say they follow: emoji 2 columns (by default, after
// U+FE0F, with a skin tone), anything else as wide as its first code point
// that takes a column (กำ 1).
inline constexpr WidthProfile UnicodeProfile{
    .oneCellPerCluster = true,
    .joinZwj = true,
    .joinRegionalPairs = true,
    .joinModifiers = true,
    .vs16Widens = true,
    .ambiguousWidth = 1,
    .regionalIndicatorWidth = 2,
};

// The characters a line holds unless SetLineCapacity says otherwise, and the
// most it may be set to.
inline constexpr std::size_t DefaultLineCapacity = 255;
inline constexpr std::size_t MaxLineCapacity = 65535;

// SetViewWidth(FitTerminal): each line's view is as wide as the terminal (or
// the Windows console's window) is when the line starts, less the prompt's
// width less one column, and at least MinViewWidth. Where the width cannot
// be known (input or output not a terminal) the view is 60.
inline constexpr int FitTerminal = 0;
// The narrowest view: a wide character and the cursor after it.
inline constexpr int MinViewWidth = 3;

// Returns the candidates for the word before the cursor (SetCompletion):
// `line` is the whole line as UTF-8 and `cursor` the cursor's byte offset in
// it. The word is the run of non-whitespace characters that ends at the
// cursor; each candidate replaces all of it. Candidates may come in any
// order and hold duplicates; empty ones are ignored.
using Completer = std::function<std::vector<std::string>(std::string_view line, std::size_t cursor)>;

// What a completer that returns Completions is asked about: the whole line
// as UTF-8, and byte offsets in it of the cursor and of the word around it
// (the run of non-whitespace characters that holds the cursor or ends at
// it: wordStart <= cursor <= wordEnd). A candidate replaces the word's part
// before the cursor, line[wordStart, cursor); the rest stays after it.
struct CompletionRequest {
  std::string_view line;
  std::size_t cursor;
  std::size_t wordStart;
  std::size_t wordEnd;
};

// One candidate: `text` goes into the line; `display` is what the listing
// shows for it (the text when empty) and `description` a note shown beside
// it, as "display  -- description". All UTF-8.
struct Candidate {
  std::string text;
  std::string display;
  std::string description;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// A completer's answer. Candidates may come in any order; one whose text
// repeats an earlier one's, or is empty, is ignored. `noSpace` keeps the
// space out after this answer's one candidate (SetCompletionSpace).
struct Completions {
  std::vector<Candidate> candidates;
  bool noSpace = false;
};

// A completer told the word's bounds, whose candidates may carry a display
// text and a description (SetCompletion).
using CandidateCompleter = std::function<Completions(const CompletionRequest& request)>;

// Returns the hint for the line being read (SetHinter): `line` is the whole
// line as UTF-8 and `cursor` the cursor's byte offset in it; the text is
// shown after the line's end, as if typed but not part of the line, until
// it is accepted or the line no longer has it. Empty: no hint.
using Hinter = std::function<std::string(std::string_view line, std::size_t cursor)>;
// The colours a Style draws in: the terminal's (or the console's) own, the
// eight colours, and their eight bright forms.
enum class Colour : std::uint8_t {
  Default,
  Black,
  Red,
  Green,
  Yellow,
  Blue,
  Magenta,
  Cyan,
  White,
  BrightBlack,
  BrightRed,
  BrightGreen,
  BrightYellow,
  BrightBlue,
  BrightMagenta,
  BrightCyan,
  BrightWhite,
};

// How text is drawn when colour is on (SetColour): attributes, and a
// foreground and a background colour. The default Style is plain text.
// On a terminal it is written as SGR; on the Windows console as the
// console's attributes (bold as the bright foreground, dim as the plain one,
// underline and reverse as its own).
struct Style {
  bool bold = false;
  bool dim = false;
  bool underline = false;
  bool reverse = false;
  Colour foreground = Colour::Default;
  Colour background = Colour::Default;
  bool plain() const { return *this == Style{}; }
  friend bool operator==(const Style&, const Style&) = default;
};

// Part of a line drawn in a style: the bytes [begin, end) of the line's
// UTF-8 as a highlighter was given it. A character is drawn in the style of
// the last span that holds its first byte, plain in none.
struct StyledSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  Style style;
  friend bool operator==(const StyledSpan&, const StyledSpan&) = default;
};

// Gives the spans of `line` (UTF-8) to draw in a style (SetHighlighter).
// Called when the line has changed, once the keys that are there have been
// handled, outside the editor's drawing lock; only with colour on.
using Highlighter = std::function<std::vector<StyledSpan>(std::string_view line)>;

// Whether lines are drawn in colour (SetColour): never, always, or where the
// output is a terminal (TERM set and not "dumb") or a Windows console, and
// NO_COLOR is not set to anything.
enum class ColourMode {
  Off,
  On,
  Auto,
};
// What a line end in the line is drawn as while the editor has a validator
// (SetValidator): U+23CE RETURN SYMBOL, one column under both width rules
// and every width profile, as the line end's cell counts. Without a
// validator a line end is drawn as any control character is, '?'.
inline constexpr Char LineEndMark = 0x23CE;

// Says whether the input typed so far is complete (SetValidator): `input`
// is every row of it as UTF-8, joined by "\n". True ends the read with it;
// false makes Enter start a continuation row below. Runs outside the
// editor's lock, on the reading thread.
using Validator = std::function<bool(std::string_view input)>;

// What an editor's input and output are where they are not the process's
// console: a descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;

// An editor's input as a function of the program's (Editor's constructor):
// stores up to bytes.size() bytes of input in `bytes`, waiting at most
// `timeout` (forever when it is negative), and returns how many; 0 when the
// time ran out first; -1 once input has ended.
using ReadFunction = std::function<std::ptrdiff_t(std::span<char> bytes, std::chrono::milliseconds timeout)>;
// An editor's output as a function of the program's: writes all of `bytes`.
using WriteFunction = std::function<void(std::string_view bytes)>;
// The columns of the terminal an editor over functions draws on, asked as
// each line starts (a view set to FitTerminal fits it); 0 when unknown.
using ColumnsFunction = std::function<int()>;

}  // namespace tamro
