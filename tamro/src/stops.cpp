// Cursor stops: cluster boundaries, less those before a code point of no width.
#include "stops.h"

#include <algorithm>

#include "grapheme.h"
#include "width.h"

namespace tamro::detail {
namespace {

std::ptrdiff_t sizeOf(std::span<const Char> text) { return static_cast<std::ptrdiff_t>(text.size()); }

Char at(std::span<const Char> text, std::ptrdiff_t i) { return text[static_cast<std::size_t>(i)]; }

// A code point that keeps to the cluster before it.
bool noColumn(Char c) { return getTerminalCharWidth(c) == 0; }

// A printable ASCII character at `i` with ASCII after it (or nothing): a
// cluster of its own, one column under every profile. Typing and moving over
// ASCII go no further than this.
bool plainAscii(std::span<const Char> text, std::ptrdiff_t i) {
  Char c = at(text, i);
  if (c < 0x20 || c >= 0x7F) return false;
  if (i + 1 == sizeOf(text)) return true;
  Char next = at(text, i + 1);
  return next > 0 && next < 0x80;
}

}  // namespace

bool isStop(std::span<const Char> text, std::ptrdiff_t pos) {
  if (pos <= 0 || pos >= sizeOf(text)) return true;
  if (plainAscii(text, pos - 1)) return true;
  if (noColumn(at(text, pos))) return false;
  return prevClusterStart(text, pos + 1) == pos;
}

std::ptrdiff_t stopAfter(std::span<const Char> text, std::ptrdiff_t pos) {
  const std::ptrdiff_t size = sizeOf(text);
  pos = std::max<std::ptrdiff_t>(pos, 0);
  if (pos < size && plainAscii(text, pos)) return pos + 1;
  std::ptrdiff_t end = nextClusterEnd(text, pos);
  while (end < size && noColumn(at(text, end))) end = nextClusterEnd(text, end);
  return end;
}

std::ptrdiff_t stopBefore(std::span<const Char> text, std::ptrdiff_t pos) {
  pos = std::min(pos, sizeOf(text));
  // After ASCII too, nothing joins what follows it (as a Prepend would).
  if (pos > 0 && plainAscii(text, pos - 1) && (pos == 1 || (at(text, pos - 2) >= 0 && at(text, pos - 2) < 0x80)))
    return pos - 1;
  std::ptrdiff_t start = prevClusterStart(text, pos);
  while (start > 0 && noColumn(at(text, start))) start = prevClusterStart(text, start);
  return start;
}

std::ptrdiff_t stopAtOrAfter(std::span<const Char> text, std::ptrdiff_t pos) {
  pos = std::clamp<std::ptrdiff_t>(pos, 0, sizeOf(text));
  return isStop(text, pos) ? pos : stopAfter(text, pos);
}

std::ptrdiff_t stopAtOrBefore(std::span<const Char> text, std::ptrdiff_t pos) {
  pos = std::clamp<std::ptrdiff_t>(pos, 0, sizeOf(text));
  return isStop(text, pos) ? pos : stopBefore(text, pos);
}

ClusterSpan clusterAt(std::span<const Char> text, std::ptrdiff_t pos, const WidthProfile& profile) {
  if (plainAscii(text, pos)) return {pos + 1, 1};
  std::ptrdiff_t end = stopAfter(text, pos);
  return {end, clusterWidth(text.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)), profile)};
}

std::ptrdiff_t columnsBetween(std::span<const Char> text, std::ptrdiff_t from, std::ptrdiff_t to,
                              const WidthProfile& profile) {
  from = std::clamp<std::ptrdiff_t>(from, 0, sizeOf(text));
  to = std::clamp<std::ptrdiff_t>(to, from, sizeOf(text));
  std::ptrdiff_t columns = 0;
  for (std::ptrdiff_t i = from; i < to;) {
    if (plainAscii(text, i)) {  // the common case, one column
      ++columns;
      ++i;
      continue;
    }
    ClusterSpan c = clusterAt(text, i, profile);
    if (c.end > to) {  // cut: the part before `to`
      c.end = to;
      c.width = clusterWidth(text.subspan(static_cast<std::size_t>(i), static_cast<std::size_t>(to - i)), profile);
    }
    columns += c.width;
    i = c.end;
  }
  return columns;
}

}  // namespace tamro::detail
