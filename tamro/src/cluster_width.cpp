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

}  // namespace

std::ptrdiff_t nextCellEnd(std::span<const Char> cluster, std::ptrdiff_t pos, const WidthProfile& profile) {
  const auto size = static_cast<std::ptrdiff_t>(cluster.size());
  if (pos < 0) pos = 0;
  if (pos >= size) return size;
  auto at = [&cluster](std::ptrdiff_t i) { return cluster[static_cast<std::size_t>(i)]; };
  int spacing = getTerminalCharWidth(at(pos)) != 0 ? 1 : 0;  // code points of non-zero width so far
  bool regionalBase = spacing == 1 && isRegional(at(pos));
  for (std::ptrdiff_t i = pos + 1; i < size; ++i) {
    Char c = at(i);
    if (isControl(c)) return i;
    if (profile.oneCellPerCluster) continue;
    if (getTerminalCharWidth(c) == 0) continue;
    bool joins = (profile.joinZwj && at(i - 1) == ZeroWidthJoiner) ||
                 (profile.joinRegionalPairs && spacing == 1 && regionalBase && isRegional(c)) ||
                 (profile.joinModifiers && isEmojiModifier(c));
    if (!joins) return i;
    if (spacing++ == 0) regionalBase = isRegional(c);
  }
  return size;
}

int cellWidth(std::span<const Char> cell, const WidthProfile& profile) {
  std::size_t base = 0;
  int width = 0;
  while (base < cell.size() && (width = getTerminalCharWidth(cell[base])) == 0) ++base;
  if (width == 0) return 0;
  Char after = base + 1 < cell.size() ? cell[base + 1] : 0;
  CharProperties p = charProperties(cell[base]);
  if (profile.vs16Widens && p.emoji() && after == VariationSelector16) return 2;
  if (profile.joinModifiers && p.emojiModifierBase() && isEmojiModifier(after)) return 2;
  if (p.graphemeBreak() == GraphemeBreak::RegionalIndicator) {
    return profile.joinRegionalPairs && isRegional(after) ? 2 : profile.regionalIndicatorWidth;
  }
  if (width == 1 && p.eastAsianAmbiguous()) return profile.ambiguousWidth;
  return width;
}

int clusterWidth(std::span<const Char> cluster, const WidthProfile& profile) {
  // An ASCII letter, digit or sign is one cell of one column under every profile.
  if (cluster.size() == 1 && cluster[0] >= 0x20 && cluster[0] < 0x7F) return 1;
  int width = 0;
  const auto size = static_cast<std::ptrdiff_t>(cluster.size());
  for (std::ptrdiff_t pos = 0; pos < size;) {
    std::ptrdiff_t end = nextCellEnd(cluster, pos, profile);
    width += cellWidth(cluster.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)), profile);
    pos = end;
  }
  return width;
}

}  // namespace tamro::detail
