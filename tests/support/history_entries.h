// The history store as the history tests look at it: its entries as UTF-8,
// a store holding given lines, and a match as a failed check prints it.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "history_store.h"
#include "utf.h"

namespace tamro::detail {
inline void PrintTo(const History::Match& m, std::ostream* os) {
  *os << "{entry " << m.entry << ", pos " << m.pos << "}";
}
}  // namespace tamro::detail

namespace tamro::test {

inline std::string utf8(const detail::Text& t) {
  std::string s;
  for (Char c : t) detail::appendUtf8(s, c);
  return s;
}

inline std::string utf8(const std::optional<detail::Text>& t) { return t ? utf8(*t) : "(none)"; }

inline std::vector<std::string> entries(const detail::History& h) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < h.size(); ++i) v.emplace_back(h.utf8(i));
  return v;
}

inline detail::History with(std::initializer_list<std::string_view> lines) {
  detail::History h;
  for (std::string_view l : lines) h.add(l);
  return h;
}

}  // namespace tamro::test
