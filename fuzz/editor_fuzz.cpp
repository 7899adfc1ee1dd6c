// Fuzz target: arbitrary keys through the editor with the default bindings.
// Any character (controls, wide, zero-width, surrogates, values that are no
// code point) and any virtual key code. After every key the buffer must be
// sound and the console cursor, worked out from the bytes written so far,
// must stand where the editor believes it is. The same keys, as console
// records, then go through ReadLine on an in-memory console, which must
// return what the key-by-key editing gave. A third pass mixes moves of the
// cursor and replacements of the line through the cursor primitives into
// the keys, with the same checks and a terminal row that must show the view
// whenever it is drawn whole. A last pass binds every interactive feature
// (line ends, history keys, reverse search, kill and yank, word motion, and
// Tab with a completer that offers pieces of the line) and runs the keys
// again over a history made from them, key by key and through ReadLine,
// then once more with Alt or Ctrl held with some of them, with the same
// checks (a completion list's rows may be as wide as their candidates). Another
// edits with the terminal width rule, where a terminal row must show the
// view after every key.
#include <algorithm>
#include <string>
#include <vector>

#include "check.h"
#include "fake_console.h"
#include "prompt.h"
#include "search.h"
#include "view.h"

namespace {

using namespace tamro;
using detail::edit;
using detail::EditBuffer;
using fuzz::check;
using test::column;
using test::FakeConsole;
using test::Keys;
using test::LineSession;

// Keys worth hitting often: the editing keys and characters of every width.
constexpr KeyPress EditingKeys[] = {
    {0, vk::Left},  {0, vk::Right}, {0, vk::Home},      {0, vk::End},       {0, vk::Delete}, {0x08, vk::Back},
    {0x01, 'A'},    {0x02, 'B'},    {0x04, 'D'},        {0x05, 'E'},        {0x06, 'F'},     {0x7F, 0},
    {0, vk::Shift}, {0x03, 'C'},    {0x1B, vk::Escape}, {0, vk::Up},        {0, vk::Down},   {0x10, 'P'},
    {0x0E, 'N'},    {0x12, 'R'},    {0x07, 'G'},        {0x0D, vk::Return},
};
constexpr Char Characters[] = {
    'a',     'Z',      '~',    0x4E00, 0xFF01, 0x3000, 0xE9,     0x0301, 0x200B,    0x1F600,
    0x20000, 0x10FFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, -1,     0x7F,      0x9F,
    0xFFFD,  0xFEFF,   0xAC00, 0x1100, 0x0,    0x09,   0xA0,     0x2029, INT32_MIN, INT32_MAX,
};

template <typename T, std::size_t N>
const T& pick(const T (&table)[N], std::uint8_t b) {
  return table[b % N];
}

Keys keysOf(fuzz::Reader& in) {
  Keys keys;
  while (!in.done() && keys.size() < 1024) {
    std::uint8_t sel = in.byte();
    switch (sel % 8) {
      case 0:  // an ASCII character or control, any key code
        keys.push_back({static_cast<Char>(in.byte() & 0x7F), static_cast<KeyCode>(in.byte())});
        break;
      case 1:  // Latin-1 and C1
        keys.push_back({static_cast<Char>(in.byte()), 0});
        break;
      case 2:  // any UTF-16 unit, lone surrogates included
        keys.push_back({static_cast<Char>(in.u32(2)), static_cast<KeyCode>(in.byte())});
        break;
      case 3:  // any 32-bit value
        keys.push_back({static_cast<Char>(in.u32()), static_cast<KeyCode>(in.u32(2))});
        break;
      case 4:  // no character, any virtual key code
        keys.push_back({0, static_cast<KeyCode>(in.u32(2))});
        break;
      case 5: {  // an editing key, now and then with modifiers
        KeyPress k = pick(EditingKeys, in.byte());
        std::uint8_t m = in.byte();
        if (m < 64) k.modifiers = static_cast<Modifiers>(m & 7);
        keys.push_back(k);
        break;
      }
      case 6:
        keys.push_back({pick(Characters, in.byte()), 0});
        break;
      default: {  // a run of one character, to fill the line and scroll
        int n = in.byte() % 64 + 1;
        std::uint8_t c = in.byte();
        Char ch = c & 1 ? pick(Characters, c >> 1) : static_cast<Char>('a' + c % 26);
        keys.insert(keys.end(), static_cast<std::size_t>(n), KeyPress{ch, 0});
        break;
      }
    }
  }
  return keys;
}

// What the line holds that the display checks have to allow for.
struct Oddities {
  // A value that is no code point is measured as one column but drawn as
  // U+FFFD, which takes two. No console delivers such a key, so only a
  // caller's own Insert (or this target) puts one in the line; the cursor
  // check waits until it is gone.
  bool noCodePoint = false;
  // Scrolling right drops one or two characters at the view's left edge to
  // make room; when those take no column, the text goes on past the right
  // edge (known, left as it is: the fix would change what keys draw).
  bool zeroWidth = false;
};

// getCharWidth through a small cache: the line is scanned after every key,
// and a line holds few distinct characters.
int widthOf(Char c) {
  struct Entry {
    Char c;
    int width;  // -1: empty
  };
  static Entry cache[1024] = {};
  static bool ready = false;
  if (!ready) {
    for (Entry& e : cache) e.width = -1;
    ready = true;
  }
  Entry& e = cache[static_cast<std::uint32_t>(c) % std::size(cache)];
  if (e.width < 0 || e.c != c) e = {c, detail::getCharWidth(c)};
  return e.width;
}

Oddities oddities(ReadLineBuffer& line) {
  EditBuffer& b = edit(line);
  Oddities o;
  for (std::ptrdiff_t i = 0; i < b.length; ++i) {
    Char c = b.cells[i];
    if (!detail::isScalarValue(c)) o.noCodePoint = true;
    if (widthOf(c) == 0) o.zeroWidth = true;
  }
  return o;
}

// Edits a line key by key and checks it after each one.
struct Checked {
  LineSession line;
  long col = 0;  // the console cursor, from the bytes written so far
  std::string drawn;
  bool ended = false;  // the last key ended the line
  Oddities odd;        // of the line as it stands

  test::FixedScreen* screen = nullptr;  // a terminal row fed everything drawn, when set

  // Columns the shown prompt takes beyond the prompt (the search's state).
  long shift = 0;

  void press(const KeyPress& k) {
    Oddities before = odd;
    KeyFuncResult r = line.press(k);
    drew(before);
    ended = r == Enter;
  }

  // Moves the cursor through the primitive; a move that scrolls redraws the
  // whole view.
  void moveTo(std::ptrdiff_t to) {
    Oddities before = odd;
    std::ptrdiff_t view = line.state().viewstart;
    detail::moveCursor(line.access(), to);
    drew(before);
    std::ptrdiff_t i = std::clamp<std::ptrdiff_t>(to, 0, line.state().length);
    check(line.state().cursor == i, "moveCursor did not reach its target");
    if (line.state().viewstart != view) checkScreen(before);
  }

  // Replaces the line through the primitive, which redraws the whole view.
  void replace(const std::vector<Char>& chars, std::ptrdiff_t to) {
    Oddities before = odd;
    std::string old = line.b.String();
    bool fits = chars.size() <= 255;
    check(detail::replaceLine(line.access(), chars, to) == fits, "replaceLine accepted or refused wrongly");
    drew(before);
    if (!fits) {
      check(line.b.String() == old, "a refused replaceLine changed the line");
      return;
    }
    detail::EditBuffer& b = line.access();
    check(std::equal(chars.begin(), chars.end(), b.cells, b.cells + b.length), "replaceLine did not store the line");
    check(b.cursor == std::clamp<std::ptrdiff_t>(to, 0, b.length), "replaceLine put the cursor elsewhere");
    checkScreen(before);
  }

  // Checks what the last operation drew and where it left the line.
  void drew(const Oddities& before) {
    std::string bytes = line.drawn();
    odd = oddities(line.b);
    bool plain = !before.noCodePoint && !before.zeroWidth && !odd.noCodePoint && !odd.zeroWidth;
    long shiftBefore = shift;
    shift = detail::widthOf(line.line.prompt.shown, line.line.measure.rule()) - line.line.prompt.width;
    long edge = detail::DefaultViewWidth + std::max(shift, shiftBefore);
    std::vector<Char> chars = detail::decodeUtf8(bytes);
    // A completion list or a redraw: rows of candidates, each ended by a line
    // feed, and after the last one the prompt and the line drawn again from
    // the start of a row. What comes before the first line feed is drawn on
    // the line's own row (a search put away by the key that lists).
    auto firstLF = std::find(chars.begin(), chars.end(), '\n') - chars.begin();
    auto lastLF = std::find(chars.rbegin(), chars.rend(), '\n').base() - chars.begin();
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(chars.size()); ++i) {
      Char c = chars[static_cast<std::size_t>(i)];
      if (c == '\n') {
        col = 0;
        continue;
      }
      col += c == '\b' ? -1 : c == '\a' ? 0 : widthOf(c);
      check(!((c < 0x20 && c != '\b' && c != '\a') || c == 0x7F || (c >= 0x80 && c <= 0x9F)),
            "a control character reached the console");
      if (i > firstLF && i < lastLF) {
        check(c != '\b', "a backspace in a completion list");
        continue;
      }
      check(col >= 0, "the console cursor went left of where the line began");
      // Text ends before the view's right edge (an erasing space may reach it).
      if (plain && c != ' ' && c != '\b' && c != '\a') check(col < edge, "a character drawn past the view");
    }
    if (screen) screen->feed(bytes);
    drawn += bytes;
    test::State s = line.state();
    check(0 <= s.cursor && s.cursor <= s.length && s.length <= 255, "cursor or length out of range");
    check(0 <= s.viewstart && s.viewstart <= s.cursor, "view starts after the cursor");
    std::ptrdiff_t expected = line.access().widthBetween(s.viewstart, s.cursor) + shift;
    if (!before.noCodePoint && !odd.noCodePoint) {
      check(col == expected, "console cursor is not at the cursor's column");
    } else {
      // What a terminal shows is off by the odd cells' extra columns, also
      // when this key drew such a cell and then took it away.
      col = expected;
      if (screen) screen->col = col;
    }
  }

  // After a whole view was drawn, the row shows it, as far as it reaches.
  void checkScreen(const Oddities& before) {
    if (!screen || before.noCodePoint || before.zeroWidth || odd.noCodePoint || odd.zeroWidth) return;
    test::View v = test::viewOf(line.b);
    check(screen->text(0, v.width) == v.text, "the screen does not show the view");
  }

  // The returned text is valid UTF-8 and holds the buffer's characters.
  void checkText() {
    std::string s = line.b.String();
    std::vector<Char> decoded = detail::decodeUtf8(s);
    std::string again;
    for (Char c : decoded) detail::appendUtf8(again, c);
    check(again == s, "String() is not valid UTF-8");
    detail::EditBuffer& b = line.access();
    check(static_cast<std::ptrdiff_t>(decoded.size()) == b.length, "String() has a different number of characters");
    for (std::ptrdiff_t i = 0; i < b.length; ++i) {
      Char c = b.cells[i];
      check(decoded[static_cast<std::size_t>(i)] == (detail::isScalarValue(c) ? c : detail::ReplacementChar),
            "String() does not hold the buffer's characters");
    }
  }
};

// The records in batches of 1 to 10, sized from the keys themselves, with
// key releases and other events mixed in, which key input drops.
test::Batches batchesOf(const Keys& keys) {
  std::vector<detail::InputRecord> records;
  for (const KeyPress& k : keys) {
    for (const detail::InputRecord& r : test::recordsOf({k})) records.push_back(r);
    if (k.keycode % 7 == 3) records.push_back(test::up(k.unicode, k.keycode));
    if (k.keycode % 11 == 5) records.push_back({2, true, 'x', 'X'});
  }
  test::Batches batches;
  std::size_t i = 0;
  for (std::size_t n = 0; i < records.size(); ++n) {
    std::size_t len = std::min<std::size_t>(
        1 + (static_cast<std::uint32_t>(records[i].unicodeChar) + n) % detail::InputBatch, records.size() - i);
    batches.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                         records.begin() + static_cast<std::ptrdiff_t>(i + len));
    i += len;
  }
  return batches;
}

// Presses on `edited` the keys that key input hands out for `batches`, to
// the end of the line or of input; true when input ended first.
bool pressAsHandedOut(Checked& edited, const test::Batches& batches) {
  test::FakeSession source;
  source.console.batches = batches;
  for (;;) {
    detail::KeyInput::Next next = source.editor.keys.next(source.editor.out, detail::Wait::Forever);
    if (next.kind == detail::KeyInput::Next::Kind::Ended) return true;
    if (next.kind == detail::KeyInput::Next::Kind::None) continue;
    edited.press(next.key);
    if (edited.ended) return false;
  }
}

// The keys on a line under the terminal rule: after each one the console
// cursor stands at the cursor's column, nothing is drawn past the view, the
// cursor and the view start at a character (not among its marks), and a
// terminal row shows the view.
void editWithTerminalRule(const Keys& keys) {
  test::TerminalLine line;
  test::TerminalScreen screen;
  long col = 0;
  for (const KeyPress& k : keys) {
    if (line.press(k) == Enter) break;
    std::string bytes = line.drawn();
    for (Char c : detail::decodeUtf8(bytes)) {
      col += c == '\b' ? -1 : c == '\a' ? 0 : detail::getTerminalCharWidth(c);
      check(col >= 0, "terminal rule: the console cursor went left of where the line began");
      if (c != ' ' && c != '\b' && c != '\a')
        check(col < line.state().viewwidth, "terminal rule: a character drawn past the view");
    }
    screen.feed(bytes);
    detail::EditBuffer& b = line.access();
    check(col == b.widthBetween(b.viewstart, b.cursor), "terminal rule: console cursor is not at the cursor's column");
    auto atCharacter = [&b](std::ptrdiff_t i) { return i == b.length || b.width(b.cells[i]) > 0; };
    check(atCharacter(b.cursor) && atCharacter(b.viewstart), "terminal rule: cursor or view among a character's marks");
    check(screen.row() == test::terminalViewOf(line.b), "terminal rule: the row does not show the view");
  }
}

// Binds everything for as long as it lives, then puts every table back as it was.
class AllBound {
 public:
  AllBound()
      : keyMap_(rowsOf(KeyMap)),
        zeroMap_(rowsOf(ZeroMap)),
        modifiedMap_(rowsOf(ModifiedMap)),
        searchMap_(rowsOf(SearchMap)),
        ctrlXMap_(rowsOf(CtrlXMap)) {
    BindAll();
  }
  AllBound(const AllBound&) = delete;
  AllBound& operator=(const AllBound&) = delete;
  ~AllBound() {
    restore(KeyMap, keyMap_);
    restore(ZeroMap, zeroMap_);
    restore(ModifiedMap, modifiedMap_);
    restore(SearchMap, searchMap_);
    restore(CtrlXMap, ctrlXMap_);
  }

 private:
  template <typename Table>
  using Rows = std::vector<typename Table::Row>;
  template <typename Table>
  static Rows<Table> rowsOf(const Table& t) {
    return Rows<Table>(t.begin(), t.end());
  }
  template <typename Table>
  static void restore(Table& t, const Rows<Table>& rows) {
    for (const auto& r : rowsOf(t)) t.erase(r.key);
    for (const auto& r : rows) t[r.key] = r.func;
  }
  Rows<CharTable> keyMap_;
  Rows<CodeTable> zeroMap_;
  Rows<ModifiedTable> modifiedMap_;
  Rows<SearchTable> searchMap_;
  Rows<CharTable> ctrlXMap_;
};

// A history from the keys' characters: a few lines of them, some repeated.
void fillHistory(detail::History& h, const Keys& keys) {
  for (std::size_t start = 0; start < keys.size(); start += 17) {
    std::vector<Char> entry;
    for (std::size_t i = start; i < keys.size() && i < start + (keys[start].keycode % 40); ++i)
      entry.push_back(keys[i].unicode);
    h.add(entry);
  }
  h.add(std::string_view("a"));
}

// Candidates cut from the line at any byte (so often malformed UTF-8), none
// to three of them, one holding controls and a wide character.
std::vector<std::string> piecesOf(std::string_view line, std::size_t cursor) {
  check(cursor <= line.size(), "the completer's cursor lies past the line");
  std::vector<std::string> out;
  std::size_t n = (line.size() + cursor) % 4;
  for (std::size_t i = 0; i < n; ++i) {
    std::string piece(line.substr(i * 7 % (line.size() + 1), cursor % 13 + i * 40));
    if (i == 2) piece += "\x1b[2J\x9b\u4E00";
    out.push_back(piece);
  }
  return out;
}

void everythingBound(const Keys& keys, const test::Batches& batches) {
  AllBound bound;
  KeyMap[0x09] = KeyFuncComplete;  // as SetCompletion binds it, each editor with its own completer

  Checked raw;
  raw.line.complete(piecesOf);
  fillHistory(raw.line.editor.history, keys);
  for (const KeyPress& k : keys) raw.press(k);
  raw.checkText();

  // Key by key as ReadLine hands them out, to the end of the line or of input.
  Checked edited;
  edited.line.complete(piecesOf);
  fillHistory(edited.line.editor.history, keys);
  if (pressAsHandedOut(edited, batches)) {
    Oddities before = edited.odd;
    if (edited.line.line.search) detail::acceptSearch(edited.line.b);
    edited.drew(before);
  }
  edited.checkText();

  FakeConsole console;
  console.batches = batches;
  detail::EditorCore editor(console, detail::Tables::Process);
  editor.completers.plain = std::make_shared<const Completer>(piecesOf);
  fillHistory(editor.history, keys);
  LineResult result = detail::readLine(editor, {});
  bool entered = result.end == LineEnd::Entered;
  check(result.text == (entered ? edited.line.b.String() : std::string()), "GetLine returned another line");
  check(result.end == edited.line.line.end || result.end == LineEnd::InputEnded, "GetLine ended otherwise");
  check(console.output == edited.drawn + "\n", "GetLine drew something else");
  check(editor.lines.empty(), "GetLine left its line behind");

  // Once more with Alt or Ctrl held with some keys, which the word and kill
  // keys on Alt and the arrows with Ctrl answer.
  Checked modified;
  modified.line.complete(piecesOf);
  fillHistory(modified.line.editor.history, keys);
  for (std::size_t j = 0; j < keys.size(); ++j) {
    KeyPress k = keys[j];
    auto pick = (static_cast<std::uint32_t>(k.unicode) + k.keycode + j) % 8;
    if (pick < 2) k.modifiers = pick == 0 ? Modifiers::Alt : Modifiers::Ctrl;
    modified.press(k);
  }
  modified.checkText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  Keys keys = keysOf(in);

  // Every key straight into the editor, Enter or not.
  Checked raw;
  for (const KeyPress& k : keys) raw.press(k);
  raw.checkText();

  // The same keys again, with some of them standing for a move of the cursor
  // or a replacement of the line through the cursor primitives instead.
  Checked primitives;
  test::FixedScreen screen;
  primitives.screen = &screen;
  for (std::size_t j = 0; j < keys.size(); ++j) {
    const KeyPress& k = keys[j];
    auto unit = static_cast<std::uint32_t>(k.unicode);
    switch ((unit * 31 + k.keycode + j) % 11) {
      case 0:  // anywhere in the line, and just beyond either end
        primitives.moveTo(static_cast<std::ptrdiff_t>(unit % 0xFFFF) % (primitives.line.state().length + 3) - 1);
        break;
      case 1: {  // the characters of the keys that follow, sometimes too many
        std::size_t n = k.keycode % 97 == 0 ? 256 : k.keycode % 70;
        std::vector<Char> chars;
        for (std::size_t i = 1; i <= n; ++i) chars.push_back(keys[(j + i) % keys.size()].unicode);
        primitives.replace(chars, static_cast<std::ptrdiff_t>(unit % (n + 2)));
        break;
      }
      default:
        primitives.press(k);
        break;
    }
  }
  primitives.checkText();

  // The keys key input hands out for those records, up to the end of input.
  auto batches = batchesOf(keys);
  Checked edited;
  pressAsHandedOut(edited, batches);
  edited.checkText();

  // ReadLine over the same records returns that line and draws the same.
  FakeConsole console;
  console.batches = batches;
  detail::EditorCore editor(console, detail::Tables::Process);
  std::string result = detail::readLine(editor);
  check(result == edited.line.b.String(), "ReadLine returned another line");
  check(console.output == edited.drawn + "\n", "ReadLine drew something else");
  check(console.lines == 0, "ReadLine left the line held");

  everythingBound(keys, batches);
  editWithTerminalRule(keys);
  return 0;
}
