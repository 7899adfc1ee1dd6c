// Extended grapheme cluster boundaries.
#include "grapheme.h"

#include <array>
#include <cstdint>

#include "grapheme_tables.h"

namespace tamro::detail {
namespace {

constexpr Char LastCodePoint = 0x10FFFF;

constexpr std::uint8_t propertyByte(Char c) {
  if (c < 0 || c > LastCodePoint) return 0;  // Other, no flag
  auto block = static_cast<std::size_t>(kCharPropertyBlockIndex[static_cast<std::size_t>(c >> CharPropertyBlockShift)]);
  return kCharPropertyBlocks[block * CharPropertyBlockSize + static_cast<std::size_t>(c & (CharPropertyBlockSize - 1))];
}

constexpr GraphemeBreak breakOf(Char c) { return static_cast<GraphemeBreak>(propertyByte(c) & 0x0F); }

constexpr bool isAscii(Char c) { return c >= 0 && c < 0x80; }

// The break value of an ASCII code point without the table: CR, LF, the other
// controls, and Other for the rest.
constexpr GraphemeBreak asciiBreak(Char c) {
  if (c == '\r') return GraphemeBreak::CarriageReturn;
  if (c == '\n') return GraphemeBreak::LineFeed;
  if (c < 0x20 || c == 0x7F) return GraphemeBreak::Control;
  return GraphemeBreak::Other;
}

constexpr bool asciiMatchesTable() {
  for (Char c = 0; c < 0x80; ++c) {
    if (asciiBreak(c) != breakOf(c)) return false;
  }
  return true;
}
static_assert(asciiMatchesTable());

// What the rules say between two code points by their break values alone,
// or that they need what came before: GB11 for ZWJ then a pictographic,
// GB12 and GB13 for two regional indicators.
enum class Pair : std::uint8_t { Break, Join, AfterPictographicZwj, RegionalPairs };

constexpr Pair pairRule(GraphemeBreak a, GraphemeBreak b) {
  using enum GraphemeBreak;
  auto control = [](GraphemeBreak x) { return x == Control || x == CarriageReturn || x == LineFeed; };
  if (a == CarriageReturn && b == LineFeed) return Pair::Join;                       // GB3
  if (control(a) || control(b)) return Pair::Break;                                  // GB4, GB5
  if (a == L && (b == L || b == V || b == LV || b == LVT)) return Pair::Join;        // GB6
  if ((a == LV || a == V) && (b == V || b == T)) return Pair::Join;                  // GB7
  if ((a == LVT || a == T) && b == T) return Pair::Join;                             // GB8
  if (b == Extend || b == ZWJ) return Pair::Join;                                    // GB9
  if (b == SpacingMark) return Pair::Join;                                           // GB9a
  if (a == Prepend) return Pair::Join;                                               // GB9b
  if (a == ZWJ && b == ExtendedPictographic) return Pair::AfterPictographicZwj;      // GB11
  if (a == RegionalIndicator && b == RegionalIndicator) return Pair::RegionalPairs;  // GB12, GB13
  return Pair::Break;                                                                // GB999
}

constexpr int BreakValues = static_cast<int>(GraphemeBreak::ExtendedPictographic) + 1;

constexpr auto kPairRules = [] {
  std::array<std::array<Pair, BreakValues>, BreakValues> t{};
  for (int a = 0; a < BreakValues; ++a) {
    for (int b = 0; b < BreakValues; ++b) {
      t[a][b] = pairRule(static_cast<GraphemeBreak>(a), static_cast<GraphemeBreak>(b));
    }
  }
  return t;
}();

constexpr Pair rule(GraphemeBreak a, GraphemeBreak b) {
  return kPairRules[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

// True if the rules break between `a` and `b` whatever came before them, so
// that a scan can start afresh at `b`. Two ASCII code points always break
// but for CR LF.
bool breaksRegardless(Char a, Char b) {
  if (isAscii(a) && isAscii(b)) return !(a == '\r' && b == '\n');
  return rule(breakOf(a), breakOf(b)) == Pair::Break;
}

// The last position at or before `pos` (0 <= pos < size) where a scan can
// start afresh: a boundary.
std::ptrdiff_t freshStart(std::span<const Char> text, std::ptrdiff_t pos) {
  while (pos > 0 && !breaksRegardless(text[static_cast<std::size_t>(pos - 1)], text[static_cast<std::size_t>(pos)])) {
    --pos;
  }
  return pos;
}

}  // namespace

CharProperties charProperties(Char c) { return CharProperties(propertyByte(c)); }

bool isEmojiModifier(Char c) { return c >= EmojiModifierFirst && c <= EmojiModifierLast; }

bool GraphemeBreaker::next(Char c) {
  GraphemeBreak b = isAscii(c) ? asciiBreak(c) : breakOf(c);
  bool boundary = true;  // GB1 for the first
  if (started_) {
    Pair r = rule(prev_, b);
    boundary = r == Pair::Break || (r == Pair::AfterPictographicZwj && pictographic_ != Pictographic::SeenZwj) ||
               (r == Pair::RegionalPairs && !oddRegional_);
  }
  started_ = true;
  prev_ = b;
  oddRegional_ = b == GraphemeBreak::RegionalIndicator && !oddRegional_;
  if (b == GraphemeBreak::ExtendedPictographic) {
    pictographic_ = Pictographic::Seen;
  } else if (b == GraphemeBreak::ZWJ && pictographic_ == Pictographic::Seen) {
    pictographic_ = Pictographic::SeenZwj;
  } else if (b != GraphemeBreak::Extend || pictographic_ != Pictographic::Seen) {
    pictographic_ = Pictographic::None;
  }
  return boundary;
}

std::ptrdiff_t nextClusterEnd(std::span<const Char> text, std::ptrdiff_t pos) {
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  if (pos < 0) pos = 0;
  if (pos >= size) return size;
  auto at = [&text](std::ptrdiff_t i) { return text[static_cast<std::size_t>(i)]; };
  // Typing and moving over ASCII: the next code point is a cluster of its own.
  if (pos + 1 == size) return size;
  if (isAscii(at(pos)) && isAscii(at(pos + 1)) && !(at(pos) == '\r' && at(pos + 1) == '\n')) return pos + 1;
  std::ptrdiff_t i = freshStart(text, pos);
  GraphemeBreaker breaker;
  breaker.next(at(i));
  for (++i; i < size; ++i) {
    if (breaker.next(at(i)) && i > pos) return i;
  }
  return size;
}

std::ptrdiff_t prevClusterStart(std::span<const Char> text, std::ptrdiff_t pos) {
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  if (pos > size) pos = size;
  if (pos <= 1) return 0;
  auto at = [&text](std::ptrdiff_t i) { return text[static_cast<std::size_t>(i)]; };
  if (isAscii(at(pos - 2)) && isAscii(at(pos - 1)) && !(at(pos - 2) == '\r' && at(pos - 1) == '\n')) return pos - 1;
  std::ptrdiff_t i = freshStart(text, pos - 1);
  std::ptrdiff_t last = i;
  GraphemeBreaker breaker;
  breaker.next(at(i));
  for (++i; i < pos; ++i) {
    if (breaker.next(at(i))) last = i;
  }
  return last;
}

}  // namespace tamro::detail
