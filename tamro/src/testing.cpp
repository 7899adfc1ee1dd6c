// The testing kit (tamro/testing.h): key names to key presses, the screen
// model, and an Editor over functions that write to it. The editor is driven
// through StartLine and Feed with key presses, so each key's drawing is
// written before the next key is handed in, and nothing depends on time.
#include "tamro/testing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include "console.h"
#include "editor.h"
#include "key_decoder.h"
#include "text.h"
#include "utf.h"
#include "width.h"

namespace tamro::testing {

KeyPress Press(Key key, Modifiers modifiers) {
  KeyPress k{0, 0, modifiers};
  switch (key) {
    case Key::Enter:
      k.unicode = 0x0D;
      k.keycode = vk::Return;
      break;
    case Key::Tab:
      k.unicode = 0x09;
      k.keycode = vk::Tab;
      break;
    case Key::Backspace:
      k.unicode = 0x08;
      k.keycode = vk::Back;
      break;
    case Key::Escape:
      k.unicode = 0x1B;
      k.keycode = vk::Escape;
      break;
    case Key::Delete:
      k.keycode = vk::Delete;
      break;
    case Key::Insert:
      k.keycode = vk::Insert;
      break;
    case Key::Home:
      k.keycode = vk::Home;
      break;
    case Key::End:
      k.keycode = vk::End;
      break;
    case Key::PageUp:
      k.keycode = vk::Prior;
      break;
    case Key::PageDown:
      k.keycode = vk::Next;
      break;
    case Key::Left:
      k.keycode = vk::Left;
      break;
    case Key::Right:
      k.keycode = vk::Right;
      break;
    case Key::Up:
      k.keycode = vk::Up;
      break;
    case Key::Down:
      k.keycode = vk::Down;
      break;
    default:  // F1 to F12
      k.keycode = static_cast<KeyCode>(vk::F1 + (static_cast<int>(key) - static_cast<int>(Key::F1)));
      break;
  }
  return k;
}

KeyPress Alt(Char c) {
  std::vector<KeyPress> keys = KeysOf(detail::utf8Of(std::span(&c, 1)));
  KeyPress k = keys.empty() ? KeyPress{c, 0} : keys.front();
  k.modifiers |= Modifiers::Alt;
  return k;
}

std::vector<KeyPress> KeysOf(std::string_view text) {
  detail::KeyDecoder decoder;
  std::vector<KeyPress> keys;
  decoder.feed(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), keys);
  decoder.finish(keys);  // a lone ESC at the end is the Escape key
  return keys;
}

Stroke::Stroke(Char c) : keys_(KeysOf(detail::utf8Of(std::span(&c, 1)))) {}

// ---- Screen ----

Screen::Screen(int columns, WidthRule rule) : columns_(std::max(columns, 2)), rule_(rule) {}

Screen::Cell& Screen::at(int row, int column) {
  if (static_cast<int>(rows_.size()) <= row) rows_.resize(static_cast<std::size_t>(row) + 1);
  std::vector<Cell>& r = rows_[static_cast<std::size_t>(row)];
  if (static_cast<int>(r.size()) <= column) r.resize(static_cast<std::size_t>(column) + 1);
  return r[static_cast<std::size_t>(column)];
}

// Writing over half of a wide character blanks its other half.
void Screen::clear(int column) {
  if (at(row_, column).tail && column > 0) at(row_, column - 1) = {};
  if (column + 1 < columns_ && at(row_, column + 1).tail) at(row_, column + 1) = {};
  at(row_, column) = {};
}

void Screen::put(Char c) {
  switch (c) {
    case detail::BEL:
      ++bells_;
      return;
    case detail::BS:
      if (column_ > 0) --column_;
      wrapPending_ = false;
      return;
    case detail::CR:
      column_ = 0;
      wrapPending_ = false;
      return;
    case detail::LF:
      ++row_;
      column_ = 0;
      wrapPending_ = false;
      return;
    case detail::Tab:
      if (!wrapPending_) column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
      return;
    default:
      break;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return;
  int width = detail::charWidth(rule_, c);
  if (width == 0) {
    // A mark joins the character before it: the one in the cursor's cell
    // when that was the last column written, else the one left of it.
    int column = wrapPending_ ? column_ : column_ - 1;
    if (column < 0) return;
    if (at(row_, column).tail && column > 0) --column;
    detail::appendUtf8(at(row_, column).text, c);
    return;
  }
  if (wrapPending_ || column_ + width > columns_) {
    ++row_;
    column_ = 0;
    wrapPending_ = false;
  }
  for (int k = 0; k < width; ++k) clear(column_ + k);
  Cell& cell = at(row_, column_);
  cell.text.clear();
  detail::appendUtf8(cell.text, c);
  if (width == 2) at(row_, column_ + 1).tail = true;
  column_ += width;
  if (column_ >= columns_) {
    column_ = columns_ - 1;
    wrapPending_ = true;
  }
}

void Screen::Feed(std::string_view bytes) {
  std::string text = std::exchange(partial_, {});
  text.append(bytes);
  // A character whose last bytes have not come yet waits for them.
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    auto b = static_cast<unsigned char>(text[text.size() - back]);
    if (b < 0x80) break;
    int tail = detail::utf8Tail(b);
    if (tail < 0) continue;  // a continuation byte: look further back for its lead
    if (static_cast<std::size_t>(tail) >= back) end = text.size() - back;
    break;
  }
  partial_ = text.substr(end);
  for (Char c : detail::decodeUtf8(std::string_view(text).substr(0, end))) put(c);
}

std::string Screen::Row(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  std::string s;
  for (const Cell& cell : rows_[static_cast<std::size_t>(row)]) {
    if (cell.tail) continue;
    s += cell.text.empty() ? std::string(" ") : cell.text;
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::vector<std::string> Screen::Rows() const {
  int count = std::max(static_cast<int>(rows_.size()), row_ + 1);
  std::vector<std::string> rows;
  for (int r = 0; r < count; ++r) rows.push_back(Row(r));
  return rows;
}

Position Screen::Cursor() const { return {row_, column_}; }

// ---- Terminal ----

struct Terminal::State {
  explicit State(int columns, WidthRule shown) : screen(columns, shown) {}

  mutable std::mutex mutex;  // the editor writes from whichever thread draws
  Screen screen;
  std::string bytes;
  std::vector<std::string> writes;
  std::atomic<bool> ended{false};    // EndInput was called, or a read found no key
  std::optional<LineResult> result;  // of the last line Start started

  // Last, so that it goes first: its last drawing is written to the above.
  std::unique_ptr<Editor> editor;
};

Terminal::Terminal(int columns, WidthRule shown) : state_(std::make_unique<State>(columns, shown)) {
  State* s = state_.get();
  // A read that does not wait finds nothing; one that would wait finds
  // input ended, since no key will come while it waits.
  auto read = [s](std::span<char>, std::chrono::milliseconds timeout) -> std::ptrdiff_t {
    if (timeout.count() == 0 && !s->ended) return 0;
    s->ended = true;
    return -1;
  };
  auto write = [s](std::string_view bytes) {
    std::lock_guard hold(s->mutex);
    s->bytes.append(bytes);
    s->writes.emplace_back(bytes);
    s->screen.Feed(bytes);
  };
  int width = s->screen.Columns();
  // Its input ends as a closed terminal's does: the line typed is entered.
  s->editor =
      detail::EditorAccess::over(std::make_unique<detail::EditorCore>(detail::makeFunctionConsole(
                                                                          read, write, [width] { return width; }, true),
                                                                      detail::Tables::Own));
}

Terminal::~Terminal() = default;

Editor& Terminal::editor() { return *state_->editor; }

bool Terminal::Start(std::string_view prompt, const LineStart& start) {
  if (!state_->editor->StartLine(prompt, start)) return false;
  state_->result.reset();
  feed();  // the keys typed ahead, or the end of input
  return true;
}

std::optional<LineResult> Terminal::feed(std::span<const KeyPress> keys) {
  std::optional<LineResult> r = state_->editor->Feed(keys);
  if (r) state_->result = r;
  return r;
}

std::optional<LineResult> Terminal::feed() {
  std::optional<LineResult> r = state_->editor->Feed();
  if (r) state_->result = r;
  return r;
}

std::optional<LineResult> Terminal::Result() const { return state_->result; }

std::optional<LineResult> Terminal::Type(std::initializer_list<Stroke> strokes) {
  std::optional<LineResult> result;
  for (const Stroke& s : strokes) {
    for (const KeyPress& k : s.Keys()) {
      std::optional<LineResult> r = feed(std::span(&k, 1));
      if (r && !result) result = std::move(r);
    }
  }
  return result;
}

std::optional<LineResult> Terminal::Paste(std::initializer_list<Stroke> strokes) {
  std::vector<KeyPress> keys;
  for (const Stroke& s : strokes) keys.insert(keys.end(), s.Keys().begin(), s.Keys().end());
  return feed(keys);
}

std::optional<LineResult> Terminal::EndInput() {
  state_->ended = true;
  if (!state_->editor->Reading()) return std::nullopt;
  return feed();
}

std::vector<std::string> Terminal::Rows() const {
  std::lock_guard hold(state_->mutex);
  return state_->screen.Rows();
}
std::string Terminal::Row(int row) const {
  std::lock_guard hold(state_->mutex);
  return state_->screen.Row(row);
}
Position Terminal::Cursor() const {
  std::lock_guard hold(state_->mutex);
  return state_->screen.Cursor();
}
int Terminal::Bells() const {
  std::lock_guard hold(state_->mutex);
  return state_->screen.Bells();
}
Screen Terminal::Shown() const {
  std::lock_guard hold(state_->mutex);
  return state_->screen;
}
std::string Terminal::Bytes() const {
  std::lock_guard hold(state_->mutex);
  return state_->bytes;
}
std::vector<std::string> Terminal::Writes() const {
  std::lock_guard hold(state_->mutex);
  return state_->writes;
}

}  // namespace tamro::testing
