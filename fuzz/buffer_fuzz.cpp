// Fuzz target: the buffer's public methods called directly with any
// positions and counts, out-of-range and negative ones included, against a
// plain model of the line. AddressSanitizer watches that nothing outside the
// 256 cells is touched; the model checks that a refused call changes
// nothing and that the line never holds more than 255 characters.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "check.h"
#include "fake_console.h"

namespace {

using namespace tamro;
using detail::edit;
using detail::EditBuffer;
using fuzz::check;

constexpr std::ptrdiff_t Max = std::numeric_limits<std::ptrdiff_t>::max();
constexpr std::ptrdiff_t Min = std::numeric_limits<std::ptrdiff_t>::min();
constexpr std::ptrdiff_t Extremes[] = {Min, Min + 1, -256, -1, 0, 1, 254, 255, 256, 257, Max - 1, Max};
constexpr Char Characters[] = {'a', 0x4E00, 0x0301, 0xE9, 0x1F600, 0xD800, 0x110000, -1, 0x08, 0};

using Cells = std::array<Char, ReadLineBuffer::Cells>;

Cells cellsOf(ReadLineBuffer& b) {
  Cells c;
  std::copy_n(edit(b).cells, c.size(), c.begin());
  return c;
}

std::ptrdiff_t widthOf(const std::vector<Char>& chars, std::ptrdiff_t from, std::ptrdiff_t to) {
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += detail::getCharWidth(chars[static_cast<std::size_t>(i)]);
  return w;
}

// A position or count: near the line, anywhere in 64 bits, or an extreme.
std::ptrdiff_t numberOf(fuzz::Reader& in, std::ptrdiff_t length) {
  switch (in.byte() % 4) {
    case 0:
      return static_cast<std::ptrdiff_t>(in.u32(2) % 280) - 12;
    case 1:
      return length + in.byte() % 7 - 3;
    case 2:
      return static_cast<std::ptrdiff_t>(in.u64());
    default:
      return Extremes[in.byte() % std::size(Extremes)];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  test::LineSession line;
  ReadLineBuffer& b = line.b;
  std::vector<Char> model;  // what the line should hold

  for (int ops = 0; !in.done() && ops < 2000; ++ops) {
    auto length = static_cast<std::ptrdiff_t>(model.size());
    Cells before = cellsOf(b);
    test::State stateBefore = test::stateOf(b);
    bool changed = false;
    switch (in.byte() % 6) {
      case 0: {
        std::ptrdiff_t pos = numberOf(in, length);
        std::vector<Char> chars(in.u32(2) % 600);
        for (Char& c : chars) {
          std::uint8_t k = in.byte();
          c = k < 128 ? static_cast<Char>(k) : Characters[k % std::size(Characters)];
        }
        auto n = static_cast<std::ptrdiff_t>(chars.size());
        bool fits = pos >= 0 && pos <= length && length + n <= 255;
        check(b.Insert(pos, chars) == fits, "Insert accepted or refused wrongly");
        if (fits) model.insert(model.begin() + pos, chars.begin(), chars.end());
        changed = fits && n > 0;
        break;
      }
      case 1: {
        std::ptrdiff_t pos = numberOf(in, length);
        std::string s;
        for (std::size_t n = in.byte() % 80; n > 0; --n) s.push_back(static_cast<char>(in.byte()));
        std::vector<Char> chars = detail::decodeUtf8(s);
        auto n = static_cast<std::ptrdiff_t>(chars.size());
        bool fits = pos >= 0 && pos <= length && length + n <= 255;
        check(b.InsertString(pos, s) == (fits ? n : -1), "InsertString gave the wrong count");
        if (fits) model.insert(model.begin() + pos, chars.begin(), chars.end());
        changed = fits && n > 0;
        break;
      }
      case 2: {
        std::ptrdiff_t pos = numberOf(in, length);
        std::ptrdiff_t n = numberOf(in, length);
        bool inside = pos >= 0 && n >= 0 && pos <= length && n <= length - pos;
        std::ptrdiff_t w = inside ? widthOf(model, pos, pos + n) : 0;
        check(b.Delete(pos, n) == w, "Delete returned the wrong width");
        if (inside) model.erase(model.begin() + pos, model.begin() + pos + n);
        changed = inside && n > 0;
        break;
      }
      case 3: {
        std::ptrdiff_t pos = numberOf(in, length);
        std::ptrdiff_t del = numberOf(in, length);
        b.Repaint(pos, del);
        std::string drawn = line.drawn();
        // Only cells drawn as they are measured keep the console cursor in
        // step: not values that are no code point (drawn as U+FFFD). A
        // control is drawn as a one-column placeholder, never itself.
        bool plain = std::all_of(model.begin(), model.end(), [](Char c) { return detail::isScalarValue(c); });
        if (del >= 0 && plain) check(test::column(drawn) == 0, "Repaint did not bring the cursor back");
        for (Char c : detail::decodeUtf8(drawn)) {
          check(!((c < 0x20 && c != '\b') || c == 0x7F || (c >= 0x80 && c <= 0x9F)), "Repaint drew a control");
        }
        break;
      }
      case 4: {
        std::string expected;
        for (Char c : model) detail::appendUtf8(expected, c);
        check(b.String() == expected, "String() does not hold the line");
        break;
      }
      default: {  // a cursor and view the editor could have left
        std::ptrdiff_t view = length ? in.byte() % (length + 1) : 0;
        std::ptrdiff_t cursor = view + (length - view ? in.byte() % (length - view + 1) : 0);
        edit(b).cursor = cursor;
        edit(b).viewstart = view;
        stateBefore = test::stateOf(b);
        break;
      }
    }
    test::State s = test::stateOf(b);
    check(s.length == static_cast<std::ptrdiff_t>(model.size()), "length differs from the model");
    check(s.length >= 0 && s.length <= 255, "length out of range");
    check(s.cursor == stateBefore.cursor && s.viewstart == stateBefore.viewstart, "a buffer method moved the cursor");
    Cells after = cellsOf(b);
    if (!changed) check(after == before, "a refused or empty operation changed the cells");
    for (std::ptrdiff_t i = 0; i < s.length; ++i)
      check(after[static_cast<std::size_t>(i)] == model[static_cast<std::size_t>(i)], "cells differ from the model");
  }
  return 0;
}
