// Extended grapheme clusters (Unicode Standard Annex #29, the rules of the
// Unicode version in grapheme_tables.h: GB1 to GB13 and GB999, with GB11 on
// Extended_Pictographic), and the per-code-point properties they and the
// cluster width profiles (cluster_width.h) are made of.
//
// A cluster is what a user sees as one character: e + U+0301, a Hangul
// syllable spelled in jamo, a flag of two regional indicators, an emoji ZWJ
// sequence. Boundaries are positions in a span of code points: 0 and the
// span's size always are, and a position is one when the rules break between
// the code points on either side of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tamro/types.h"

namespace tamro::detail {

// The Grapheme_Cluster_Break property, with Extended_Pictographic as one
// more value (no Extended_Pictographic code point has another break value).
// The numbers are those of the generated table.
enum class GraphemeBreak : std::uint8_t {
  Other,
  CarriageReturn,
  LineFeed,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
  ExtendedPictographic,
};

// A code point's properties, as one byte of the generated table.
class CharProperties {
 public:
  constexpr explicit CharProperties(std::uint8_t bits) : bits_(bits) {}

  constexpr GraphemeBreak graphemeBreak() const { return static_cast<GraphemeBreak>(bits_ & 0x0F); }
  // Drawn as emoji by default.
  constexpr bool emojiPresentation() const { return (bits_ & 0x10) != 0; }
  // An emoji at all, maybe drawn as text by default (U+2764, the digits).
  constexpr bool emoji() const { return (bits_ & 0x20) != 0; }
  // Takes a skin tone modifier.
  constexpr bool emojiModifierBase() const { return (bits_ & 0x40) != 0; }
  // East Asian Width Ambiguous: one column or two, by the terminal's setting.
  constexpr bool eastAsianAmbiguous() const { return (bits_ & 0x80) != 0; }

  constexpr std::uint8_t bits() const { return bits_; }

 private:
  std::uint8_t bits_;
};

// The properties of `c`: two array reads, no search. Values that are not
// code points (negative, past U+10FFFF) have those of an unassigned one:
// Other, no flag. Surrogates are Other too, as the data files list them.
CharProperties charProperties(Char c);

inline GraphemeBreak graphemeBreak(Char c) { return charProperties(c).graphemeBreak(); }

// U+1F3FB..U+1F3FF, the skin tone modifiers (Emoji_Modifier).
bool isEmojiModifier(Char c);

// Finds boundaries one code point at a time, scanning forward: feed it the
// code points from a boundary on (the start of a text is one), and it says
// for each whether a boundary lies before it. It keeps what the rules look
// back at: the previous code point's break value, whether the run of
// regional indicators so far is odd, and whether the text ends in
// Extended_Pictographic Extend* (ZWJ).
class GraphemeBreaker {
 public:
  // True if a cluster boundary lies before `c`, which is always so for the
  // first code point fed; then takes `c` in.
  bool next(Char c);

  // Back to the start of a text.
  void reset() { *this = GraphemeBreaker(); }

 private:
  enum class Pictographic : std::uint8_t { None, Seen, SeenZwj };

  GraphemeBreak prev_ = GraphemeBreak::Other;
  bool started_ = false;
  bool oddRegional_ = false;
  Pictographic pictographic_ = Pictographic::None;
};

// The first boundary after `pos` (clamped to 0..size); the size at the end.
// `pos` need not be a boundary.
std::ptrdiff_t nextClusterEnd(std::span<const Char> text, std::ptrdiff_t pos);

// The last boundary before `pos` (clamped to 0..size); 0 at the start.
// `pos` need not be a boundary. It scans back to a position where the rules
// break whatever came before (not between two regional indicators, nor
// between a ZWJ and a pictographic) and forward from there, so that a run of
// regional indicators pairs from its start.
std::ptrdiff_t prevClusterStart(std::span<const Char> text, std::ptrdiff_t pos);

}  // namespace tamro::detail
