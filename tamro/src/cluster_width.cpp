// Cluster widths by width profile.
#include "cluster_width.h"

#include "grapheme.h"
#include "width.h"

namespace tamro::detail {
namespace {

constexpr Char ZeroWidthJoiner = 0x200D;
constexpr Char VariationSelector16 = 0xFE0F;

// What drawable() shows as a placeholder, and NUL.
constexpr bool isControl(Char c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F); }

bool isRegional(Char c) { return graphemeBreak(c) == GraphemeBreak::RegionalIndicator; }

// The columns of `c` on its own: the terminal rule's, but a column for a
// Hangul V or T jamo under spacingJamo.
int codePointWidth(Char c, const WidthProfile& profile) {
  int w = getTerminalCharWidth(c);
  if (w == 0 && profile.spacingJamo) {
    GraphemeBreak g = graphemeBreak(c);
    if (g == GraphemeBreak::V || g == GraphemeBreak::T) return 1;
  }
  return w;
}

// The width of a cell whose base has `width` by the terminal rule and
// properties `p`, with `after` the code point after it in the cell (0 for none).
int baseWidth(int width, CharProperties p, Char after, const WidthProfile& profile) {
  if (profile.vs16Widens && p.emoji() && after == VariationSelector16) return 2;
  if (profile.joinModifiers && p.emojiModifierBase() && isEmojiModifier(after)) return 2;
  if (p.graphemeBreak() == GraphemeBreak::RegionalIndicator) {
    return profile.joinRegionalPairs && isRegional(after) ? 2 : profile.regionalIndicatorWidth;
  }
  if (width == 1 && p.eastAsianAmbiguous()) return profile.ambiguousWidth;
  return width;
}

}  // namespace

Cell nextCell(std::span<const Char> cluster, std::ptrdiff_t pos, const WidthProfile& profile) {
  const auto size = static_cast<std::ptrdiff_t>(cluster.size());
  if (pos < 0) pos = 0;
  if (pos >= size) return {size, 0};
  auto at = [&cluster](std::ptrdiff_t i) { return cluster[static_cast<std::size_t>(i)]; };
  // The base: its position (-1 until there is one), width and properties.
  std::ptrdiff_t base = -1;
  int width = codePointWidth(at(pos), profile);
  CharProperties props(0);
  if (width != 0) {
    base = pos;
    props = charProperties(at(pos));
  }
  int spacing = width != 0 ? 1 : 0;  // code points of non-zero width so far
  std::ptrdiff_t i = pos + 1;
  for (; i < size; ++i) {
    Char c = at(i);
    if (isControl(c)) break;
    if (base >= 0 && profile.oneCellPerCluster) continue;
    int w = codePointWidth(c, profile);
    if (w == 0) continue;
    bool joins = profile.oneCellPerCluster || (profile.joinZwj && at(i - 1) == ZeroWidthJoiner) ||
                 (profile.joinRegionalPairs && spacing == 1 &&
                  props.graphemeBreak() == GraphemeBreak::RegionalIndicator && isRegional(c)) ||
                 (profile.joinModifiers && isEmojiModifier(c));
    if (!joins) break;
    if (spacing++ == 0) {
      base = i;
      width = w;
      props = charProperties(c);
    }
  }
  if (base < 0) return {i, 0};
  return {i, baseWidth(width, props, base + 1 < i ? at(base + 1) : 0, profile)};
}

int clusterWidth(std::span<const Char> cluster, const WidthProfile& profile) {
  // An ASCII letter, digit or sign is one cell of one column under every profile.
  if (cluster.size() == 1 && cluster[0] >= 0x20 && cluster[0] < 0x7F) return 1;
  int width = 0;
  const auto size = static_cast<std::ptrdiff_t>(cluster.size());
  for (std::ptrdiff_t pos = 0; pos < size;) {
    Cell cell = nextCell(cluster, pos, profile);
    width += cell.width;
    pos = cell.end;
  }
  return width;
}

}  // namespace tamro::detail
