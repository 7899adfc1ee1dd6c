// Stops: where the cursor may stand in a line measured by the terminal rule,
// and the columns between two of them by a width profile.
//
// The stops are the boundaries of extended grapheme clusters (grapheme.h),
// but for one before a code point the terminal rule gives no column (a
// mark, a zero-width joiner, a variation selector, U+200B, NUL): that code
// point stays with the cluster before it even where the cluster rules break
// there, as a terminal draws it on the cell left of its cursor. The start
// and the end of a line are stops. The text between two stops next to each
// other is what the cursor moves, deletes and draws as one: a cluster, here.
#pragma once

#include <cstddef>
#include <span>

#include "cluster_width.h"
#include "tamro/types.h"
#include "width.h"

namespace tamro::detail {

// Positions are clamped to 0..text.size().

// True when `pos` is a stop.
bool isStop(std::span<const Char> text, std::ptrdiff_t pos);
// The first stop after `pos`; the size at the end.
std::ptrdiff_t stopAfter(std::span<const Char> text, std::ptrdiff_t pos);
// The last stop before `pos`; 0 at the start.
std::ptrdiff_t stopBefore(std::span<const Char> text, std::ptrdiff_t pos);
// `pos` when it is a stop, else the stop after or before it: the end or the
// start of the cluster it lies in.
std::ptrdiff_t stopAtOrAfter(std::span<const Char> text, std::ptrdiff_t pos);
std::ptrdiff_t stopAtOrBefore(std::span<const Char> text, std::ptrdiff_t pos);

// The cluster that starts at `pos` (< text.size()): where it ends, and its
// columns.
struct ClusterSpan {
  std::ptrdiff_t end;
  int width;
};
ClusterSpan clusterAt(std::span<const Char> text, std::ptrdiff_t pos, const WidthProfile& profile);

// The columns of [from, to) cluster by cluster from `from` on, the last one
// cut at `to`: from a stop to a stop, the width the clusters are drawn in;
// to a position inside a cluster, that of its part before `to`, which is
// where the part drawn alone would leave the cursor.
std::ptrdiff_t columnsBetween(std::span<const Char> text, std::ptrdiff_t from, std::ptrdiff_t to,
                              const WidthProfile& profile);

// The columns of a whole text (a prompt, a candidate), cluster by cluster.
inline std::ptrdiff_t columnsOf(std::span<const Char> text, const WidthProfile& profile) {
  return columnsBetween(text, 0, static_cast<std::ptrdiff_t>(text.size()), profile);
}

}  // namespace tamro::detail
