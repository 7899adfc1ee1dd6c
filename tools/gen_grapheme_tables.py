#!/usr/bin/env python3
"""Writes tamro/src/grapheme_tables.h, the per-code-point property table that
grapheme cluster segmentation (grapheme.cpp) and the cluster width profiles
(cluster_width.cpp) look up, from the Unicode Character Database as Debian's
unicode-data package installs it.

Each code point gets one byte:
  bits 0-3  its Grapheme_Cluster_Break value (auxiliary/GraphemeBreakProperty.txt),
            or Extended_Pictographic (emoji/emoji-data.txt), which no code point
            with another break value has (the script checks it); the numbers
            are those of GraphemeBreak in grapheme.h
  bit 4     Emoji_Presentation (emoji/emoji-data.txt)
  bit 5     Emoji
  bit 6     Emoji_Modifier_Base
  bit 7     East Asian Width Ambiguous (EastAsianWidth.txt)
The bytes form a two-stage table over 0..0x10FFFF: the code point's high bits
index a table of block numbers, its low bits the block, and identical blocks
are stored once. The block size is the one that makes the two tables smallest.
Emoji_Modifier, one run of five code points, is written as its first and last.

usage: gen_grapheme_tables.py [--data DIR] [--out FILE]
  DIR defaults to /usr/share/unicode, FILE to tamro/src/grapheme_tables.h
  beside this script's directory.
"""
import argparse
import os
import re
import sys

# The UCD file reading the width tables' generator does too.
from gen_width_tables import MAX_CP, entries, version_of

# GraphemeBreak's order in grapheme.h.
BREAK_VALUES = ["Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator", "Prepend", "SpacingMark",
                "L", "V", "T", "LV", "LVT", "Extended_Pictographic"]
EMOJI_FLAGS = {"Emoji_Presentation": 0x10, "Emoji": 0x20, "Emoji_Modifier_Base": 0x40}
AMBIGUOUS = 0x80


def emoji_version_of(path):
    """The emoji version emoji-data.txt's header gives, e.g. '15.0'."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#.*Emoji Version (\d+\.\d+)", line)
            if m:
                return m.group(1)
            if not line.startswith("#"):
                break
    sys.exit(f"{path}: no emoji version in its header")


def properties(data):
    """A bytearray of 0x110000 property bytes, and Emoji_Modifier's (first, last)."""
    p = bytearray(MAX_CP + 1)  # Other, no flag: the files' default
    for first, last, value in entries(os.path.join(data, "auxiliary", "GraphemeBreakProperty.txt")):
        if value not in BREAK_VALUES:
            sys.exit(f"GraphemeBreakProperty.txt: unknown value {value}")
        p[first:last + 1] = bytes([BREAK_VALUES.index(value)]) * (last - first + 1)
    pictographic = BREAK_VALUES.index("Extended_Pictographic")
    modifiers = []
    for first, last, value in entries(os.path.join(data, "emoji", "emoji-data.txt")):
        for cp in range(first, last + 1):
            if value == "Extended_Pictographic":
                if p[cp] & 0x0F:
                    sys.exit(f"U+{cp:04X} is Extended_Pictographic and has a grapheme break value")
                p[cp] |= pictographic
            elif value in EMOJI_FLAGS:
                p[cp] |= EMOJI_FLAGS[value]
            elif value == "Emoji_Modifier":
                modifiers.append(cp)
    if not modifiers or modifiers != list(range(modifiers[0], modifiers[-1] + 1)):
        sys.exit("Emoji_Modifier is not one run of code points")
    for first, last, value in entries(os.path.join(data, "EastAsianWidth.txt")):
        if value == "A":
            for cp in range(first, last + 1):
                p[cp] |= AMBIGUOUS
    return p, (modifiers[0], modifiers[-1])


def two_stage(p):
    """(shift, block index list, blocks list) of the smallest two-stage table of `p`."""
    best = None
    for shift in range(4, 13):
        size = 1 << shift
        numbers, blocks, index = {}, [], []
        for start in range(0, MAX_CP + 1, size):
            block = bytes(p[start:start + size])
            if block not in numbers:
                numbers[block] = len(blocks)
                blocks.append(block)
            index.append(numbers[block])
        cost = len(index) * (1 if len(blocks) <= 256 else 2) + len(blocks) * size
        if best is None or cost < best[0]:
            best = (cost, shift, index, blocks)
    return best[1], best[2], best[3]


def array(name, element, values, per_row, width):
    rows = []
    for i in range(0, len(values), per_row):
        rows.append("    " + ", ".join(f"0x{v:0{width}X}" for v in values[i:i + per_row]) + ",")
    return (f"inline constexpr std::array<{element}, {len(values)}> {name}{{{{\n" + "\n".join(rows) + "\n}};\n")


def render(data):
    version = version_of(os.path.join(data, "auxiliary", "GraphemeBreakProperty.txt"))
    if version_of(os.path.join(data, "EastAsianWidth.txt")) != version:
        sys.exit(f"EastAsianWidth.txt is not Unicode {version}")
    emoji = emoji_version_of(os.path.join(data, "emoji", "emoji-data.txt"))
    if not version.startswith(emoji + "."):
        sys.exit(f"emoji-data.txt is emoji {emoji}, not Unicode {version}")
    p, (mod_first, mod_last) = properties(data)
    shift, index, blocks = two_stage(p)
    index_type = "std::uint8_t" if len(blocks) <= 256 else "std::uint16_t"
    flat = [b for block in blocks for b in block]
    return f"""// Generated by tools/gen_grapheme_tables.py from Unicode {version} (Debian's
// unicode-data: auxiliary/GraphemeBreakProperty.txt, emoji/emoji-data.txt,
// EastAsianWidth.txt). Do not edit: run the script.
//
// One byte per code point: the low four bits its grapheme break value in the
// order of GraphemeBreak (grapheme.h), Extended_Pictographic among them; bit 4
// Emoji_Presentation, bit 5 Emoji, bit 6 Emoji_Modifier_Base, bit 7 East
// Asian Width Ambiguous. The byte of code point c is
// kCharPropertyBlocks[kCharPropertyBlockIndex[c >> CharPropertyBlockShift]
// * CharPropertyBlockSize + (c & (CharPropertyBlockSize - 1))].
#pragma once

#include <array>
#include <cstdint>

#include "tamro/types.h"

namespace tamro::detail {{

inline constexpr const char* GraphemeUnicodeVersion = "{version}";

inline constexpr int CharPropertyBlockShift = {shift};
inline constexpr Char CharPropertyBlockSize = Char{{1}} << CharPropertyBlockShift;

// Emoji_Modifier: the skin tone modifiers.
inline constexpr Char EmojiModifierFirst = 0x{mod_first:04X};
inline constexpr Char EmojiModifierLast = 0x{mod_last:04X};

// clang-format off
// The block number of each run of CharPropertyBlockSize code points.
{array("kCharPropertyBlockIndex", index_type, index, 16, 2 if len(blocks) <= 256 else 4)}
// The {len(blocks)} distinct blocks.
{array("kCharPropertyBlocks", "std::uint8_t", flat, 16, 2)}// clang-format on

}}  // namespace tamro::detail
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--data", default="/usr/share/unicode")
    parser.add_argument("--out", default=os.path.join(here, "..", "tamro", "src", "grapheme_tables.h"))
    args = parser.parse_args()
    text = render(args.data)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
