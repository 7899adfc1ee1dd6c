// EditBuffer: the storage behind a ReadLineBuffer, the line being edited,
// and the library's way into it. A key function reaches it, and through it
// its read and editor, from the buffer it is given: `EditBuffer& b =
// edit(line);` (read.h). The methods that need the read are defined in
// read.h and read.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "stops.h"
#include "tamro/types.h"
#include "text.h"

namespace tamro::detail {

struct Read;
struct EditorCore;
class Output;

struct EditBuffer {
  // The cells of a line of the default capacity (ReadLineBuffer::Cells).
  static constexpr std::size_t DefaultCells = 256;
  // The cells: the line's characters, then room to grow into. The storage
  // grows as the line does (makeRoom), up to the capacity and one, so a
  // short line costs the same whatever the capacity; `cells` follows it.
  // Cells past the line hold what they last held, or 0.
  std::vector<Char> storage = std::vector<Char>(DefaultCells, 0);
  Char* cells = storage.data();
  std::ptrdiff_t maxLength = DefaultCells - 1;  // the capacity
  std::ptrdiff_t length = 0;
  std::ptrdiff_t cursor = 0;  // 0 <= cursor <= length
  // The key being handled: its character (0 for keys without one), key
  // code and modifiers.
  Char unicode = 0;
  KeyCode keycode = 0;
  Modifiers modifiers = Modifiers::None;
  std::ptrdiff_t viewstart = 0;  // the first character shown at the view's left edge
  std::ptrdiff_t viewwidth = 0;  // console columns of the view
  Read* owner = nullptr;         // the read it belongs to: its settings and features
  Output* output = nullptr;      // where it draws: its editor's

  // The storage behind a buffer.
  static EditBuffer& of(const ReadLineBuffer& b);

  // The read this buffer belongs to, and its editor.
  Read& read() const { return *owner; }
  EditorCore& editor() const;
  Output& out() const { return *output; }

  // The line's characters.
  std::span<const Char> text() const { return {cells, static_cast<std::size_t>(length)}; }
  // Makes the line empty, with room for `characters` (a read starting).
  void setCapacity(std::ptrdiff_t characters);
  // The most characters the line holds.
  std::ptrdiff_t capacity() const { return maxLength; }
  // Grows the storage to hold `characters` (<= capacity()), moving `cells`;
  // `chars`, when it lies in the storage, is copied to `kept` first and
  // then points there.
  void makeRoom(std::ptrdiff_t characters, std::span<const Char>& chars, Text& kept);

  // The line changed at `pos`: `removed` went and the `inserted` characters
  // now there came in; the read's undo takes note.
  void changed(std::ptrdiff_t pos, std::span<const Char> removed, std::ptrdiff_t inserted);

  // ReadLineBuffer's Insert, Delete, Repaint and String.
  bool insert(std::ptrdiff_t pos, std::span<const Char> c);
  std::ptrdiff_t erase(std::ptrdiff_t pos, std::ptrdiff_t n);
  void repaint(std::ptrdiff_t pos, std::ptrdiff_t del);

  // Writes `ch` n times to the console.
  void put(Char ch, std::ptrdiff_t n = 1) const;
  // What a cell holding `c` is drawn as: drawable's, or LineEndMark for a
  // line end while continuation rows are on.
  Char shown(Char c) const;
  // Draws the cell at `i` as it is shown.
  void putCell(std::ptrdiff_t i) const;
  // Display columns of the cells [from, to), by the read's measure.
  std::ptrdiff_t widthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const;
  // A character did not fit in the line: the bell, once for a run of them,
  // when the read's settings ask for it.
  void ringWhenFull() const;
  // Display columns of `ch` as a cell drawn alone.
  int width(Char ch) const;
  // Columns of a text drawn as the line is: a prompt, a candidate.
  std::ptrdiff_t widthOfText(std::span<const Char> t) const;

  // Under the terminal rule the line is cut into clusters (see Measure);
  // under the fixed rule every character is on its own.
  bool clusters() const;
  std::ptrdiff_t nextStop(std::ptrdiff_t i) const;
  std::ptrdiff_t prevStop(std::ptrdiff_t i) const;
  bool isStop(std::ptrdiff_t i) const;
  std::ptrdiff_t stopAtOrAfter(std::ptrdiff_t i) const;
  std::ptrdiff_t stopAtOrBefore(std::ptrdiff_t i) const;
  // The cluster that starts at `i` (< length): where it ends and its columns.
  ClusterSpan clusterAt(std::ptrdiff_t i) const;
  // The character at `i` and those beside it are printable ASCII (or the
  // line's ends): a cluster of its own, one column under every profile.
  bool plainAsciiAt(std::ptrdiff_t i) const {
    auto plain = [this](std::ptrdiff_t j) { return j < 0 || j >= length || (cells[j] >= 0x20 && cells[j] < 0x7F); };
    return i >= 0 && i < length && plain(i - 1) && plain(i) && plain(i + 1);
  }
};

}  // namespace tamro::detail
