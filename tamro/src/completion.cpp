/*
 * Finds the word at the cursor, tidies the completer's candidates, picks what a Tab does with them
 * and lays a list out as rows of characters. The functions keep no state and draw nothing: the key
 * handlers in completion_key.cpp pass in the line and act on what comes back. On a Tab the
 * candidates go through listedCandidates, and their texts then go to planTab, which asks
 * commonPrefix what several of them share. When a list is to be shown, columnRows or describedRows
 * builds its rows.
 */
#include "completion.h"

#include <algorithm>
#include <utility>

#include "stops.h"
#include "utf.h"
#include "width.h"
#include "words.h"

namespace tamro::detail {

std::ptrdiff_t completionStart(std::span<const Char> line, std::ptrdiff_t cursor) {
  auto pos = std::clamp<std::ptrdiff_t>(cursor, 0, static_cast<std::ptrdiff_t>(line.size()));
  while (pos > 0 && !isSpace(line[pos - 1])) --pos;
  return pos;
}

// The Tab handlers replace only up to the cursor; this end goes to the completer in its request.
// In "cat foo" with the cursor at 5 the word runs from 4 to 7.
std::ptrdiff_t completionEnd(std::span<const Char> line, std::ptrdiff_t cursor) {
  auto size = static_cast<std::ptrdiff_t>(line.size());
  auto pos = std::clamp<std::ptrdiff_t>(cursor, 0, size);
  while (pos < size && !isSpace(line[pos])) ++pos;
  return pos;
}

std::vector<Listed> listedCandidates(const std::vector<Candidate>& candidates) {
  std::vector<Listed> out;
  out.reserve(candidates.size());
  for (const Candidate& c : candidates) {
    if (c.text.empty()) continue;
    Text text = decodeUtf8(c.text);
    // Copies `text` when there is no display, so this has to come before the move below.
    Text display = c.display.empty() ? text : decodeUtf8(c.display);
    out.push_back({std::move(text), std::move(display), decodeUtf8(c.description)});
  }
  auto byText = [](const Listed& a, const Listed& b) { return a.text < b.text; };
  // Stable, because unique keeps the first of equal texts: the candidate the completer gave first
  // keeps its display and description.
  std::stable_sort(out.begin(), out.end(), byText);
  out.erase(std::unique(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.text == b.text; }),
            out.end());
  return out;
}

std::vector<Text> sortedCandidates(const std::vector<std::string>& candidates) {
  std::vector<Text> out;
  out.reserve(candidates.size());
  for (const std::string& c : candidates) {
    if (!c.empty()) out.push_back(decodeUtf8(c));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

Char foldedCase(Char c) {
  // U+00D7, the multiplication sign, sits among the Latin-1 capitals but has no lower case.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  // These Cyrillic capitals lie 0x50 below their small letters, not 0x20: U+0401 becomes U+0451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

namespace {
bool sameFolded(Char a, Char b) { return foldedCase(a) == foldedCase(b); }
}  // namespace

Text commonPrefix(std::span<const Text> candidates, bool ignoreCase, std::span<const Char> word) {
  if (candidates.empty()) return {};
  if (!ignoreCase) {
    Text prefix = candidates.front();
    for (const Text& c : candidates.subspan(1)) {
      auto end = std::mismatch(prefix.begin(), prefix.end(), c.begin(), c.end()).first;
      prefix.erase(end, prefix.end());
    }
    return prefix;
  }
  const Text& first = candidates.front();
  std::size_t length = first.size();
  for (const Text& c : candidates.subspan(1)) {
    auto end = std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(length), c.begin(), c.end(),
                             sameFolded)
                   .first;
    // Only ever shrinks, so it stays within every candidate compared so far.
    length = static_cast<std::size_t>(end - first.begin());
  }
  if (word.size() > length) return Text(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(length));
  // The word is no longer than `length` here, so every candidate has enough characters to compare.
  // For "re" with "README" and "readme", the run is 6 long and comes from "readme".
  auto typedCase = std::find_if(candidates.begin(), candidates.end(), [&](const Text& c) {
    return std::equal(word.begin(), word.end(), c.begin(), c.begin() + static_cast<std::ptrdiff_t>(word.size()));
  });
  const Text& from = typedCase != candidates.end() ? *typedCase : first;
  return Text(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(length));
}

TabAction planTab(std::span<const Char> word, std::span<const Text> candidates, bool again, bool ignoreCase) {
  if (candidates.empty()) return {TabAction::Bell, {}};
  if (candidates.size() == 1) {
    const Text& only = candidates.front();
    // Compared exactly even with `ignoreCase`, so a word that differs only in case is replaced by
    // the candidate's spelling.
    if (std::equal(only.begin(), only.end(), word.begin(), word.end())) return {TabAction::Nothing, {}};
    return {TabAction::Replace, only};
  }
  // Comes before the prefix is tried, so a repeated Tab lists even where the prefix could still
  // grow.
  if (again) return {TabAction::List, {}};
  Text prefix = commonPrefix(candidates, ignoreCase, word);
  if (prefix.size() > word.size()) return {TabAction::Replace, std::move(prefix)};
  return {TabAction::Bell, {}};
}

std::vector<Text> columnRows(std::span<const Text> items, std::ptrdiff_t width, const Measure& measure) {
  if (items.empty()) return {};
  std::vector<std::ptrdiff_t> widths;
  widths.reserve(items.size());
  for (const Text& t : items) widths.push_back(measure.columns(t));
  std::ptrdiff_t widest = *std::max_element(widths.begin(), widths.end());
  std::ptrdiff_t pitch = widest + 2;
  auto n = static_cast<std::ptrdiff_t>(items.size());

  // As many columns as keep the row narrower than the console; then as few
  // as the rows need, so no column stands empty.
  std::ptrdiff_t columns = 1;
  while (columns < n && columns * pitch + widest < width) ++columns;
  std::ptrdiff_t rows = (n + columns - 1) / columns;
  // With 5 items, widest 4 and width 23, four columns fit, which makes 2 rows; 2 rows need only 3
  // columns.
  columns = (n + rows - 1) / rows;

  std::vector<Text> out(static_cast<std::size_t>(rows));
  for (std::ptrdiff_t r = 0; r < rows; ++r) {
    Text& row = out[static_cast<std::size_t>(r)];
    for (std::ptrdiff_t c = 0; c < columns; ++c) {
      std::ptrdiff_t i = c * rows + r;
      if (i >= n) break;
      const Text& item = items[static_cast<std::size_t>(i)];
      row.insert(row.end(), item.begin(), item.end());
      // Also true when the next column has no item on this row, so short rows get no trailing
      // padding either.
      bool last = c + 1 == columns || i + rows >= n;
      if (!last) row.insert(row.end(), static_cast<std::size_t>(pitch - widths[static_cast<std::size_t>(i)]), ' ');
    }
  }
  return out;
}

std::vector<Text> describedRows(std::span<const Listed> items, std::ptrdiff_t width, const Measure& measure) {
  std::ptrdiff_t widest = 0;
  for (const Listed& item : items) widest = std::max(widest, measure.columns(item.display));
  static constexpr Char Dashes[] = {' ', ' ', '-', '-', ' '};
  // descriptionStarts in completion_key.cpp counts the same 5 characters of dashes; the two must
  // change together.
  const std::ptrdiff_t lead = widest + std::ssize(Dashes);

  std::vector<Text> out;
  out.reserve(items.size());
  for (const Listed& item : items) {
    Text row = item.display;
    // The description's characters that keep the row narrower than `width`.
    auto fits = item.description.begin();
    for (std::ptrdiff_t used = lead; fits != item.description.end(); ++fits) {
      used += measure.width(*fits);
      // With `lead` 11 and width 20, eight one-column characters reach 19 and the ninth is left
      // out.
      if (used >= width) break;
    }
    while (fits != item.description.begin() && isSpace(*(fits - 1))) --fits;
    if (fits != item.description.begin()) {
      row.insert(row.end(), static_cast<std::size_t>(widest - measure.columns(item.display)), ' ');
      row.insert(row.end(), std::begin(Dashes), std::end(Dashes));
      row.insert(row.end(), item.description.begin(), fits);
    }
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace tamro::detail
