// Reading the Unicode Character Database files the tables are generated
// from, for the tests that check the tables against them.
#pragma once

#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "tamro/types.h"

namespace tamro::test {

// Where the Unicode data files are (tests/CMakeLists.txt sets it).
inline constexpr const char* UnicodeDataDir = TAMRO_UNICODE_DATA;

inline std::string unicodeDataPath(const std::string& name) { return std::string(UnicodeDataDir) + "/" + name; }

// Calls `each(first, last, value)` for every data line of a property file.
// False when the file cannot be read.
inline bool readUnicodeProperty(const std::string& name,
                                const std::function<void(Char, Char, const std::string&)>& each) {
  std::ifstream in(unicodeDataPath(name));
  if (!in) return false;
  static const std::regex line(R"(^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*([A-Za-z_]+))");
  std::string s;
  std::smatch m;
  while (std::getline(in, s)) {
    if (!std::regex_search(s, m, line)) continue;
    Char first = std::stoi(m[1].str(), nullptr, 16);
    Char last = m[2].matched ? std::stoi(m[2].str(), nullptr, 16) : first;
    each(first, last, m[3].str());
  }
  return true;
}

// The file's first line, which names its version.
inline std::string firstLineOf(const std::string& name) {
  std::ifstream in(unicodeDataPath(name));
  std::string s;
  std::getline(in, s);
  return s;
}

}  // namespace tamro::test
