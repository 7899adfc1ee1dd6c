// How many columns a terminal draws a grapheme cluster (grapheme.h) in, by a
// width profile. Terminals differ here, and a library that sends no escape
// sequence cannot ask, so the program picks the profile that fits its
// terminal.
//
// A profile splits a cluster into cells, each with a width of its own, and
// the cluster's width is the sum of its cells'. The cursor still moves over
// the whole cluster; the cells say where its columns split (tmux draws 👍🏽
// as 👍 and 🏽 side by side, 2 + 2 columns, and กำ as 1 + 1).
//
// Cells. The first starts the cluster. A later code point c that is a
// control (C0, DEL, C1: drawn as a placeholder of its own) starts a new
// cell. Any other later c starts a new cell, unless
//   - oneCellPerCluster is set,
//   - c takes no column by the terminal rule (getTerminalCharWidth(c) == 0:
//     marks, ZWJ, variation selectors, Hangul V and T jamo),
//   - joinZwj is set and the code point before c is U+200D ZERO WIDTH JOINER,
//   - joinRegionalPairs is set, c is a regional indicator, and so is the
//     cell's only code point of non-zero width so far,
//   - joinModifiers is set and c is a skin tone modifier (U+1F3FB..U+1F3FF).
// With spacingJamo a Hangul V or T jamo counts as a code point of width 1.
// A cell's base is its first code point of non-zero width; a cell without
// one takes no column (a lone mark, a zero-width Prepend before a letter).
//
// A cell's width. 2 if it is drawn as emoji:
//   - vs16Widens is set, the base is an emoji (Emoji) and U+FE0F follows it,
//   - joinModifiers is set, the base takes a modifier (Emoji_Modifier_Base)
//     and a skin tone modifier follows it,
//   - joinRegionalPairs is set and a second regional indicator follows the
//     base,
// each directly after the base. Else the base's width by the terminal rule,
// where an ambiguous-width character of width 1 takes ambiguousWidth and a
// regional indicator regionalIndicatorWidth.
//
// What the presets were checked against (tools/measure_cluster_widths.py,
// the cases in tests/unit/cluster_width_test.cpp):
//   - PerCodePointProfile, every code point on its own as xterm and pyte
//     draw: the terminal rule's sum. pyte 0.8.0 with wcwidth 0.2.5 agrees but
//     for lone regional indicators and Hangul V and T jamo (a column each
//     there), and the end of a ZWJ sequence sent in one write, which it drops.
//   - TmuxProfile, tmux 3.3a: a ZWJ sequence is one cell as wide as its
//     first code point (👨‍👩‍👧 2, ❤️‍🔥 1), a regional indicator pair one
//     2-column cell and a lone one 1 column, U+FE0F widens nothing (❤️ 1),
//     a skin tone modifier is a cell of its own (👍🏽 2 + 2). tmux also
//     joins the code point after a ZWJ when the rules break there, unless
//     it is ASCII (a ZWJ 🔥 draws 1 column, 中 ZWJ 中 2): a profile, which
//     measures one cluster at a time, cannot follow that.
//   - UnicodeProfile, one cluster one cell, as kitty, Ghostty and Windows
//     Terminal describe their drawing (not measured here): 2 columns for
//     emoji (by default, after U+FE0F, with a skin tone), else as wide as the
//     cluster's first code point of non-zero width (กำ 1).
// tmux and pyte both give the zero-width Prepend U+0600 a column, which the
// terminal rule, and so every profile, does not.
#pragma once

#include <cstddef>
#include <span>

#include "tamro/types.h"

namespace tamro::detail {

// The profile and its presets are public (tamro/types.h); the names here
// are theirs.
using tamro::PerCodePointProfile;
using tamro::TmuxProfile;
using tamro::UnicodeProfile;
using tamro::WidthProfile;

// One cell of a cluster: where it ends, and its columns.
struct Cell {
  std::ptrdiff_t end;
  int width;
};

// The cell that starts at `pos` of `cluster` (clamped to 0..size); at the
// end, {size, 0}.
Cell nextCell(std::span<const Char> cluster, std::ptrdiff_t pos, const WidthProfile& profile);

// The columns of a cluster: the sum of its cells'.
int clusterWidth(std::span<const Char> cluster, const WidthProfile& profile);

}  // namespace tamro::detail
