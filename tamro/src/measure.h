// Measure: every width question a read asks, answered by its width rule and,
// under the terminal rule, its width profile. Built once when a read starts;
// the one place the two rules part ways.
//
// Under the fixed rule every character is a cell of its own, as wide as the
// fixed rule says; under the terminal rule the text is cut into clusters
// (stops.h), each moved over, deleted and drawn as one, and as wide as the
// profile says.
#pragma once

#include <cstddef>
#include <span>

#include "stops.h"
#include "tamro/types.h"
#include "width.h"

namespace tamro::detail {

class Measure {
 public:
  Measure() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a rule alone measures as it always has
  Measure(WidthRule rule, const WidthProfile& profile = PerCodePointProfile) : rule_(rule), profile_(profile) {}

  WidthRule rule() const { return rule_; }
  const WidthProfile& profile() const { return profile_; }
  // The text is cut into clusters (the terminal rule).
  bool clusters() const { return rule_ == WidthRule::Terminal; }

  // Columns of one code point by the rule, as a cell drawn alone.
  int width(Char c) const { return charWidth(rule_, c); }
  // Columns of a text drawn as a line is: a prompt, a candidate, a row of
  // printed text.
  std::ptrdiff_t columns(std::span<const Char> text) const {
    return clusters() ? columnsOf(text, profile_) : widthOf(text, rule_);
  }
  // Columns of [from, to) of a line's `text` (clamped to it): see
  // columnsBetween for a position inside a cluster.
  std::ptrdiff_t between(std::span<const Char> text, std::ptrdiff_t from, std::ptrdiff_t to) const;
  // The cluster that starts at `i` (< text.size()): where it ends and its columns.
  ClusterSpan clusterAt(std::span<const Char> text, std::ptrdiff_t i) const {
    if (!clusters()) return {i + 1, width(text[static_cast<std::size_t>(i)])};
    return detail::clusterAt(text, i, profile_);
  }

  // Where the cursor may stand: whether at `i`, where the cluster at `i`
  // ends, where the one that ends at `i` starts, and the stop at or after,
  // or at or before, `i`.
  bool isStop(std::span<const Char> text, std::ptrdiff_t i) const { return !clusters() || detail::isStop(text, i); }
  std::ptrdiff_t nextStop(std::span<const Char> text, std::ptrdiff_t i) const {
    return clusters() ? stopAfter(text, i) : i + 1;
  }
  std::ptrdiff_t prevStop(std::span<const Char> text, std::ptrdiff_t i) const {
    return clusters() ? stopBefore(text, i) : i - 1;
  }
  std::ptrdiff_t stopAtOrAfter(std::span<const Char> text, std::ptrdiff_t i) const {
    return clusters() ? detail::stopAtOrAfter(text, i) : i;
  }
  std::ptrdiff_t stopAtOrBefore(std::span<const Char> text, std::ptrdiff_t i) const {
    return clusters() ? detail::stopAtOrBefore(text, i) : i;
  }

 private:
  WidthRule rule_ = WidthRule::Fixed;
  WidthProfile profile_ = PerCodePointProfile;
};

inline std::ptrdiff_t Measure::between(std::span<const Char> text, std::ptrdiff_t from, std::ptrdiff_t to) const {
  auto size = static_cast<std::ptrdiff_t>(text.size());
  from = from < 0 ? 0 : from;
  if (clusters()) return columnsBetween(text, from, to, profile_);
  to = to > size ? size : to;
  std::ptrdiff_t w = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) w += width(text[static_cast<std::size_t>(i)]);
  return w;
}

}  // namespace tamro::detail
